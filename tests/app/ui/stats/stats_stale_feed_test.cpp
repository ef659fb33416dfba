// The 统计 page's note that the report and the figures belong to the
// previous draws, driven by the real draw feed against a draw service on
// 127.0.0.1: a switch of lottery and an import show it until the next run; a
// reload that brings the same draws does not.
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <chrono>
#include <memory>
#include <string>

#include "app/ui/feed/draw_import_export.h"
#include "app/ui/main/main_window.h"
#include "app/ui/stats/stats_panel.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/history_status_line.h"
#include "app/ui/widgets/link_label.h"
#include "base/gbk.h"
#include "main_window_fixture.h"
#include "support/feed_fakes.h"
#include "ui_test_support.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;
using lt::test::MakeDraws;
using lt::test::ServiceReply;
using namespace std::chrono_literals;

namespace {

const std::string kStartCode = "BABTCFFC";  // the initial settings' lottery

}  // namespace

class StatsStaleFeedTest : public QObject, private FeedWindowFixture {
  Q_OBJECT

 private slots:
  void init() { MakeFeedServices(); }
  void cleanup() { DestroyFeed(); }

  void theNoteFollowsTheFeed_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stale");
    QTest::newRow("another lottery") << QStringLiteral("switch") << true;
    QTest::newRow("an import") << QStringLiteral("import") << true;
    QTest::newRow("a reload of the same draws") << QStringLiteral("reload") << false;
  }
  void theNoteFollowsTheFeed() {
    QFETCH(QString, change);
    QFETCH(bool, stale);
    service_->SetReply(kStartCode, ServiceReply(MakeDraws(80, 800)));
    service_->SetReply("HASH3FC", ServiceReply(MakeDraws(30, 400, "20240202-")));
    window_ = std::make_unique<MainWindow>(services_.get());
    const MainControls& c = StartFeedWindow(*window_, service_->BaseUrl(), [] { return 0; });
    QTRY_COMPARE_WITH_TIMEOUT(c.grid->RowCount(), 81, 15000);
    c.tabs->setCurrentIndex(2);
    const QLabel* note = Find<QLabel>(window_.get(), u8"统计过期提示标签");

    window_->RunPlan();
    const std::string report = Text(c.report_box);
    QVERIFY(!Find<QLabel>(window_.get(), u8"统计计划数标签")->text().endsWith(U(u8"—")));
    QCOMPARE(Find<QLabel>(window_.get(), u8"统计彩种标签")->text(), U(u8"彩种：币安比特币分分彩"));
    QVERIFY(!note->isVisible());

    if (change == QLatin1String("switch")) {
      QTest::mouseClick(c.switch_link, Qt::LeftButton);
      const QList<QListWidgetItem*> found = c.lottery_list->findItems(U(u8"哈希三分彩"), Qt::MatchExactly);
      QCOMPARE(found.size(), 1);
      QTest::mouseClick(c.lottery_list->viewport(), Qt::LeftButton, {},
                        c.lottery_list->visualItemRect(found[0]).center());
      QTRY_COMPARE_WITH_TIMEOUT(c.grid->Cell(1, 1), std::optional<std::string>("20240202-0400"), 15000);
    } else if (change == QLatin1String("import")) {
      QFile file(dir_->File(QStringLiteral("draws.txt")));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("20240301-001 01234 08:00\n20240301-002 55555 08:01\n20240301-003 98765 08:02\n");
      file.close();
      services_->open_answer = file.fileName();
      std::unique_ptr<QMenu> menu(window_->findChild<DrawImportExport*>()->MakeMenu(c.grid));
      for (QAction* action : menu->actions()) {
        if (action->text() == U(u8"导入开奖记录…")) action->trigger();
      }
      QTRY_COMPARE_WITH_TIMEOUT(c.grid->RowCount(), 4, 15000);
    } else {
      window_->OnReloadLinkPressed();
      QVERIFY(service_->WaitForRequests(2));
      QVERIFY(window_->Feed().workers()->WaitIdle(15s));
      RunQueuedCalls();
      QCOMPARE(c.grid->RowCount(), 81);
    }
    QCOMPARE(note->isVisible(), stale);
    // The status line over the grid carries the same note.
    QCOMPARE(c.status_line->PartText(HistoryStatusLine::Kind::kFigures),
             stale ? StatsPanel::StaleNote() : QString());
    // The report stays as the run wrote it, and so do the figures beside the
    // note.
    QCOMPARE(Text(c.report_box), report);
    QCOMPARE(Find<QLabel>(window_.get(), u8"统计彩种标签")->text(), U(u8"彩种：币安比特币分分彩"));

    window_->RunPlan();
    QVERIFY(!note->isVisible());
    QVERIFY(c.status_line->PartText(HistoryStatusLine::Kind::kFigures).isEmpty());
  }
};

QTEST_MAIN(StatsStaleFeedTest)
#include "stats_stale_feed_test.moc"
