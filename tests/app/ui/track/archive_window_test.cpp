// The local draw archive in the main window, against a draw service on
// 127.0.0.1: turning it on (command line, grid menu) and off, the history
// shown as the union of the archive and the reply, a failed load showing the
// archived draws, gaps and conflicts on the status line and the grid's
// tooltip, an import stored under the lottery the user names, the formulas
// put in use or pinned and their forward records on the 跟踪 page, across a
// restart. And with the archive off: no file, no page, no entry.
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/feed/draw_import_export.h"
#include "app/ui/main/main_window.h"
#include "app/ui/main/report_export.h"
#include "app/ui/track/archive_binding.h"
#include "app/ui/track/track_panel.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/history_status_line.h"
#include "app/ui/widgets/qt_text.h"
#include "archive/draw_archive.h"
#include "archive/tracked_formulas.h"
#include "base/conversions.h"
#include "feed/lottery_catalogue.h"
#include "main_window_fixture.h"
#include "support/feed_fakes.h"
#include "ui_test_support.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;
using namespace std::chrono_literals;
using lt::test::MakeDraws;
using lt::test::ServiceDraw;
using lt::test::ServiceReply;

namespace {

const std::string kStartCode = "BABTCFFC";

// Draws `first` (newest) down to `first - count + 1` of one day.
std::vector<ServiceDraw> DrawsFrom(int newest, int count) { return MakeDraws(count, newest, "20180407-"); }

std::vector<std::string> IssuesBetween(int newest, int oldest) {
  std::vector<std::string> issues;
  for (int n = newest; n >= oldest; --n) {
    char issue[16];
    std::snprintf(issue, sizeof issue, "20180407-%04d", n);
    issues.push_back(issue);
  }
  return issues;
}

QStringList Entries(QMenu* menu) {
  std::unique_ptr<QMenu> owned(menu);
  QStringList texts;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) texts << action->text();
  }
  return texts;
}

void Choose(QMenu* menu, std::u8string_view text) {
  std::unique_ptr<QMenu> owned(menu);
  QVERIFY(menu != nullptr);
  for (QAction* action : menu->actions()) {
    if (action->text() == Utf8Text(text)) {
      QVERIFY2(action->isEnabled(), qPrintable(action->text()));
      action->trigger();
      return;
    }
  }
  QFAIL(qPrintable(QStringLiteral("no menu entry ") + Utf8Text(text)));
}

QStringList TabTexts(const QTabWidget* tabs) {
  QStringList texts;
  for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
  return texts;
}

// Files of the working directory whose names start with `prefix`.
QStringList FilesStarting(const QString& prefix) {
  return QDir().entryList({prefix + QLatin1Char('*')}, QDir::Files, QDir::Name);
}

// The right and wrong plans the report names ("计划条数：N，正确R，错误W").
PlanCounts ReportCounts(const MainControls& c) {
  const QRegularExpression counts(U(u8"正确(\\d+)，错误(\\d+)"));
  const QRegularExpressionMatch match = counts.match(FromGbk(Text(c.report_box)));
  if (!match.hasMatch()) return {-1, -1};
  return {match.captured(1).toInt(), match.captured(2).toInt()};
}

}  // namespace

class ArchiveWindowTest : public QObject, private FeedWindowFixture {
  Q_OBJECT

 private slots:
  void init() { MakeFeedServices(); }
  void cleanup() { DestroyFeed(); }

  // Off: everything as the program was without an archive.
  void archiveOffLeavesNoTrace() {
    service_->SetReply(kStartCode, ServiceReply(DrawsFrom(1256, 120)));
    const MainControls& c = Start(std::string());
    SetText(c.formula_edit, "A+B");
    c.run_button->click();
    QVERIFY(!window_->Archive()->IsOn());
    QCOMPARE(TabTexts(c.tabs), (QStringList{U(u8"选择方案"), U(u8"关于软件"), U(u8"统计")}));
    QVERIFY(window_->Tracking() == nullptr);
    auto* item = new QTreeWidgetItem(c.result_list, {QStringLiteral("A+C")});
    c.result_list->setCurrentItem(item);
    QVERIFY(!Entries(Exporter()->MakeResultMenu(c.result_list)).contains(U(u8"跟踪此公式")));
    const QStringList grid_menu = Entries(Importer()->MakeMenu(c.grid));
    QVERIFY(grid_menu.contains(U(u8"开启本地存档")));
    QVERIFY(!grid_menu.contains(U(u8"关闭本地存档")));
    window_->OnReloadLinkPressed();
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    QCOMPARE(FilesStarting(QStringLiteral("draws")), QStringList());
    QCOMPARE(c.status_line->PartText(HistoryStatusLine::Kind::kArchive), QString());
  }

  // The history shown is the union of the archive and each reply; a failed
  // load shows what the archive holds and says so.
  void historyIsTheUnionAndSurvivesAFailedLoad() {
    service_->SetReply(kStartCode, ServiceReply(DrawsFrom(1200, 60)));
    const MainControls& c = Start("run.db");
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    QCOMPARE(GridIssues(c.grid), IssuesBetween(1200, 1141));
    QVERIFY(QFile::exists(QStringLiteral("run.db")));
    QCOMPARE(TabTexts(c.tabs).last(), U(u8"跟踪"));
    // Named for this run: no entry turns it on or off.
    const QStringList grid_menu = Entries(Importer()->MakeMenu(c.grid));
    QVERIFY(!grid_menu.contains(U(u8"开启本地存档")) && !grid_menu.contains(U(u8"关闭本地存档")));

    service_->SetReply(kStartCode, ServiceReply(DrawsFrom(1230, 60)));
    Reload(c);
    QCOMPARE(GridIssues(c.grid), IssuesBetween(1230, 1141));
    QCOMPARE(Caption(c.record_count_label), std::string("90"));

    service_->SetReply(kStartCode, "<html>down</html>", 502);
    Reload(c);
    QCOMPARE(GridIssues(c.grid), IssuesBetween(1230, 1141));
    const QString feed_line = c.status_line->PartText(HistoryStatusLine::Kind::kFeed);
    QVERIFY2(feed_line.contains(U(u8"HTTP 502")) && feed_line.contains(U(u8"本地存档中的90期")),
             qPrintable(feed_line));

    // A second window on the same file, the service still down: the archive
    // alone fills the grid.
    window_.reset();
    const MainControls& again = Start("run.db");
    QTRY_VERIFY_WITH_TIMEOUT(again.loading_label->isHidden(), 15000);
    SettleArchive();
    QCOMPARE(GridIssues(again.grid), IssuesBetween(1230, 1141));
    QVERIFY(again.status_line->isVisible());
  }

  // Gaps are counted and named; a draw that comes again with another code
  // keeps the first and is shown on the line and as the row's tooltip.
  void gapsAndConflictsAreShown() {
    std::vector<ServiceDraw> first = DrawsFrom(1200, 20);
    first.erase(first.begin() + 5, first.begin() + 8);  // 1195..1193 missing
    service_->SetReply(kStartCode, ServiceReply(first));
    const MainControls& c = Start("run.db");
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    SettleArchive();
    QString line = c.status_line->PartText(HistoryStatusLine::Kind::kArchive);
    QVERIFY2(line.contains(U(u8"1处缺期，共缺3期")) && line.contains(QStringLiteral("20180407-1192")),
             qPrintable(line));

    std::vector<ServiceDraw> second = first;
    const std::string archived_code = ReplaceAll(second[1].code, ",", "");
    second[1].code = second[1].code == "0,0,0,0,0" ? "1,1,1,1,1" : "0,0,0,0,0";
    service_->SetReply(kStartCode, ServiceReply(second));
    Reload(c);
    line = c.status_line->PartText(HistoryStatusLine::Kind::kArchive);
    QVERIFY2(line.contains(U(u8"1期开奖号与存档不一致")) && line.contains(QString::fromStdString(second[1].issue)),
             qPrintable(line));
    QCOMPARE(c.grid->Cell(2, 2), std::optional<std::string>(archived_code));
    const QString tip = c.grid->model()->index(1, 1).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains(QString::fromStdString(archived_code)) &&
                 tip.contains(QString::fromStdString(ReplaceAll(second[1].code, ",", ""))),
             qPrintable(tip));
    QVERIFY(!c.grid->model()->index(0, 1).data(Qt::ToolTipRole).isValid());
  }

  // A file that is not an archive is refused and left as it was; the
  // window goes on with the reply and says why on the status line.
  void foreignFileIsRefusedAndLeftAlone() {
    const QByteArray bytes("issue,code\n20180407-0001,12345\n");
    {
      QFile file(QStringLiteral("notes.db"));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    }
    service_->SetReply(kStartCode, ServiceReply(DrawsFrom(1200, 20)));
    const MainControls& c = Start("notes.db");
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    SettleArchive();
    QCOMPARE(GridIssues(c.grid), IssuesBetween(1200, 1181));
    const QString line = c.status_line->PartText(HistoryStatusLine::Kind::kArchive);
    QVERIFY2(line.contains(U(u8"不是本程序的存档")), qPrintable(line));
    window_.reset();
    QFile file(QStringLiteral("notes.db"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(FilesStarting(QStringLiteral("notes.db")), QStringList{QStringLiteral("notes.db")});
  }

  // A damaged archive is kept aside byte for byte, the user is told where,
  // and a new one takes the load.
  void damagedFileIsKeptAsideAndTheUserTold() {
    {
      DrawArchive archive;
      QVERIFY(archive.Open("run.db").ok());
      DrawList many;
      for (const ServiceDraw& draw : MakeDraws(1400, 1400, "20180407-")) {
        many.push_back({draw.issue, ReplaceAll(draw.code, ",", ""), ""});
      }
      archive.Store(kStartCode, many, DrawSource::kLoad);
    }
    QByteArray bytes;
    {
      QFile file(QStringLiteral("run.db"));
      QVERIFY(file.open(QIODevice::ReadWrite));
      bytes = file.readAll();
      // Every page from the third on overwritten (the page size is in the
      // file's header, big-endian at offset 16).
      const qsizetype page = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
      QVERIFY(page >= 512 && bytes.size() > 4 * page);
      for (qsizetype at = 2 * page; at < bytes.size(); ++at) bytes[at] = static_cast<char>(0xA5);
      file.seek(0);
      file.write(bytes);
    }
    service_->SetReply(kStartCode, ServiceReply(DrawsFrom(1200, 20)));
    const MainControls& c = Start("run.db");
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    SettleArchive();
    QCOMPARE(services_->messages.size(), 1);
    QVERIFY2(services_->messages[0].contains(U(u8"已损坏")), qPrintable(services_->messages[0]));
    QCOMPARE(GridIssues(c.grid), IssuesBetween(1200, 1181));
    const QStringList kept = FilesStarting(QStringLiteral("run.db.damaged-"));
    QCOMPARE(kept.size(), 1);
    QVERIFY(services_->messages[0].contains(kept[0]));
    QFile copy(kept[0]);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll() == bytes);
  }

  // 开启本地存档 makes draws.db beside the settings file and keeps the archive
  // on in the next run; 关闭本地存档 renames it and the page goes.
  void menuTurnsTheArchiveOnAndOff() {
    service_->SetReply(kStartCode, ServiceReply(DrawsFrom(1256, 30)));
    const MainControls& c = Start(std::string());
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    Choose(Importer()->MakeMenu(c.grid), u8"开启本地存档");
    QVERIFY(window_->Archive()->IsOn());
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    SettleArchive();
    QVERIFY(QFile::exists(QStringLiteral("draws.db")));
    QCOMPARE(TabTexts(c.tabs).size(), 4);
    {
      DrawArchive archive;
      QVERIFY(archive.Open("draws.db").ok());
      QCOMPARE(archive.Newest(kStartCode).size(), std::size_t{30});
    }

    window_.reset();
    const MainControls& next = Start(std::string());
    QTRY_VERIFY_WITH_TIMEOUT(next.loading_label->isHidden(), 15000);
    QVERIFY(window_->Archive()->IsOn());
    QCOMPARE(TabTexts(next.tabs).last(), U(u8"跟踪"));
    SettleArchive();
    // Turned off while a load's draws are with the archive: the load still
    // ends, with the draws shown.
    service_->SetReply(kStartCode, ServiceReply(DrawsFrom(1260, 30)));
    window_->OnReloadLinkPressed();
    QVERIFY(window_->Feed().workers()->WaitIdle(15s));
    RunQueuedCalls();  // the reply goes to the archive
    Choose(Importer()->MakeMenu(next.grid), u8"关闭本地存档");
    QTRY_VERIFY_WITH_TIMEOUT(next.loading_label->isHidden(), 15000);
    QCOMPARE(Caption(next.record_count_label), std::string("34"));
    QCOMPARE(next.status_line->PartText(HistoryStatusLine::Kind::kArchive), QString());
    QVERIFY(!window_->Archive()->IsOn());
    QCOMPARE(TabTexts(next.tabs).size(), 3);
    QVERIFY(!QFile::exists(QStringLiteral("draws.db")));
    QCOMPARE(FilesStarting(QStringLiteral("draws.db.off-")).size(), 1);

    window_.reset();
    const MainControls& off = Start(std::string());
    QTRY_VERIFY_WITH_TIMEOUT(off.loading_label->isHidden(), 15000);
    QVERIFY(!window_->Archive()->IsOn());
    QCOMPARE(TabTexts(off.tabs).size(), 3);
  }

  // An import asks for its lottery first; cancelled, nothing is imported.
  void importIsStoredUnderTheLotteryNamed() {
    service_->SetReply(kStartCode, ServiceReply(DrawsFrom(1256, 10)));
    const MainControls& c = Start("run.db");
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    QFile file(QStringLiteral("import.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("20240301-001,01234,08:00\r\n20240301-002,55555,08:01\r\n");
    file.close();
    services_->open_answer = QStringLiteral("import.csv");

    Importer()->ImportFile();  // the lottery question cancelled
    QCOMPARE(services_->item_lists.size(), 1);
    QCOMPARE(services_->item_lists[0].first(), U(u8"币安比特币分分彩"));
    QVERIFY(window_->Feed().workers()->WaitIdle(15s));
    RunQueuedCalls();
    QCOMPARE(Caption(c.record_count_label), std::string("10"));

    services_->item_answer = 2;
    Importer()->ImportFile();
    QTRY_COMPARE_WITH_TIMEOUT(Caption(c.record_count_label), std::string("2"), 15000);
    SettleArchive();
    DrawArchive archive;
    QVERIFY(archive.Open("run.db").ok());
    const std::string code = LotteryCatalogueCode(2);
    const std::optional<ArchivedDraw> stored = archive.Find(code, "20240301-002");
    QVERIFY(stored.has_value());
    QCOMPARE(stored->source, DrawSource::kImport);
    QVERIFY(!archive.Find(kStartCode, "20240301-002").has_value());
  }

  // The formula put in use and the one pinned are tracked once each; live
  // draws and the draws of the next run bring their records up to date;
  // the page's menu puts one in use and stops tracking the other.
  void trackedFormulasAndTheirForwardRecords() {
    service_->SetReply(kStartCode, ServiceReply(DrawsFrom(1200, 120)));
    const MainControls& c = Start("run.db");
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    c.draw_timer->stop();
    SetText(c.periods_edit, "1");
    SetText(c.digits_edit, "5");
    SetText(c.formula_edit, "A+B");
    c.run_button->click();
    c.run_button->click();  // the same formula again: still one record
    auto* item = new QTreeWidgetItem(c.result_list, {QStringLiteral("C*D+E")});
    c.result_list->setCurrentItem(item);
    Choose(Exporter()->MakeResultMenu(c.result_list), u8"跟踪此公式");
    // A double-click puts a found formula in use: tracked as well.
    auto* chosen = new QTreeWidgetItem(c.result_list, {QStringLiteral("A-E")});
    c.result_list->setCurrentItem(chosen);
    window_->OnResultDoubleClicked();
    QCOMPARE(Text(c.formula_edit), std::string("A-E"));
    SettleArchive();
    TrackPanel* page = window_->Tracking();
    QVERIFY(page != nullptr);
    QCOMPARE(page->List()->topLevelItemCount(), 3);
    QCOMPARE(page->Rows().size(), std::size_t{3});
    for (const TrackedRow& row : page->Rows()) {
      QCOMPARE(row.tracked.since_issue, std::string("20180407-1200"));
      QCOMPARE(row.forward.finished(), 0);
      QVERIFY(!row.tracked.state.pending.empty());
    }
    // Each with the backtest the plan run gives it at that moment.
    for (const TrackedRow& row : page->Rows()) {
      SetText(c.formula_edit, row.tracked.key.formula);
      window_->RunPlan();
      QVERIFY(row.tracked.backtest.has_value());
      QCOMPARE(*row.tracked.backtest, ReportCounts(c));
    }
    QVERIFY(!page->List()->accessibleName().isEmpty());

    // Two live draws: one plan of one period each judged.
    service_->SetReply(kStartCode, ServiceReply(DrawsFrom(1202, 122)));
    for (int tick = 0; tick < 3; ++tick) window_->OnDrawTimerTick();
    QTRY_COMPARE_WITH_TIMEOUT(Caption(c.record_count_label), std::string("122"), 15000);
    SettleArchive();
    for (const TrackedRow& row : page->Rows()) QCOMPARE(row.forward.finished(), 2);

    // Closed while the service goes on: the next run takes the draws in.
    window_.reset();
    service_->SetReply(kStartCode, ServiceReply(DrawsFrom(1210, 120)));
    const MainControls& next = Start("run.db");
    QTRY_VERIFY_WITH_TIMEOUT(next.loading_label->isHidden(), 15000);
    SettleArchive();
    QCOMPARE(GridIssues(next.grid), IssuesBetween(1210, 1081));
    page = window_->Tracking();
    QCOMPARE(page->Rows().size(), std::size_t{3});
    for (const TrackedRow& row : page->Rows()) QCOMPARE(row.forward.finished(), 10);

    // The forward record is the plan run's walk from the tracking issue.
    SetText(next.formula_edit, "");
    page->List()->setCurrentItem(page->List()->findItems(QStringLiteral("C*D+E"), Qt::MatchExactly, 1).first());
    Choose(page->MakeRowMenu(page->List()), u8"使用此公式");
    QCOMPARE(Text(next.formula_edit), std::string("C*D+E"));
    page->List()->setCurrentItem(page->List()->findItems(QStringLiteral("A+B"), Qt::MatchExactly, 1).first());
    Choose(page->MakeRowMenu(page->List()), u8"停止跟踪");
    SettleArchive();
    QCOMPARE(page->List()->topLevelItemCount(), 2);
    QCOMPARE(page->Rows().front().tracked.key.formula, std::string("C*D+E"));
    QCOMPARE(page->Rows().back().tracked.key.formula, std::string("A-E"));
  }

 private:
  const MainControls& Start(const std::string& archive_file) {
    window_ = std::make_unique<MainWindow>(services_.get());
    StartSetup setup;
    setup.archive_file = archive_file;
    window_->SetStartSetup(setup);
    return StartFeedWindow(*window_, service_->BaseUrl(), [] { return 0; });
  }
  void Reload(const MainControls& c) {
    const std::size_t before = service_->Requests().size();
    window_->OnReloadLinkPressed();
    QVERIFY(service_->WaitForRequests(before + 1));
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    SettleArchive();
  }
  // Lets the archive's jobs and the calls they post (which may ask for more)
  // run out.
  void SettleArchive() {
    for (int round = 0; round < 4; ++round) {
      QVERIFY(window_->Archive()->WaitIdle(15s));
      RunQueuedCalls();
    }
  }
  DrawImportExport* Importer() const { return window_->findChild<DrawImportExport*>(); }
  ReportExport* Exporter() const { return window_->findChild<ReportExport*>(); }
  static std::string LotteryCatalogueCode(std::size_t index) { return std::string(lt::LotteryCatalogue()[index].code); }
};

QTEST_MAIN(ArchiveWindowTest)
#include "archive_window_test.moc"
