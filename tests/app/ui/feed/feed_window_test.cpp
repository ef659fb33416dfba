// The draw feed in the main window, against draw services on 127.0.0.1: what a
// load shows in the grid, the labels and the verification-start list; lottery
// switching and reloading through the controls; the live monitor's new draws;
// and the shutdown while a fetch is still running.
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/core/settings_store.h"
#include "app/ui/main/main_window.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/history_status_line.h"
#include "app/ui/widgets/link_label.h"
#include "base/conversions.h"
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

// The lottery the initial bz.ini selects at start-up, and its code.
constexpr char8_t kStartLottery[] = u8"币安比特币分分彩";
const std::string kStartCode = "BABTCFFC";

// 120 draws, newest first; the three newest have codes whose colours the grid
// shows differently.
std::vector<ServiceDraw> Draws120() {
  std::vector<ServiceDraw> draws = MakeDraws(120, 1256, "20180407-");
  draws[0].code = "1,2,3,3,3";  // last three equal: red; last digit odd
  draws[1].code = "2,0,3,7,4";  // all different: light green; even
  draws[2].code = "9,9,4,5,4";  // two equal: yellow; even
  return draws;
}

std::string Digits(const std::string& service_code) { return ReplaceAll(service_code, ",", ""); }

std::vector<std::string> Issues(const std::vector<ServiceDraw>& draws) {
  std::vector<std::string> issues;
  for (const ServiceDraw& draw : draws) issues.push_back(draw.issue);
  return issues;
}

std::vector<std::string> Captions(const std::array<QLabel*, 5>& labels) {
  std::vector<std::string> captions;
  for (const QLabel* label : labels) captions.push_back(Caption(label));
  return captions;
}

std::vector<std::string> CharactersOf(const std::string& digits) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < 5; ++i) characters.push_back(i < digits.size() ? digits.substr(i, 1) : "");
  return characters;
}

QColor Background(const HistoryGrid* grid, int model_row, int model_column) {
  return grid->model()->index(model_row, model_column).data(Qt::BackgroundRole).value<QColor>();
}

void ClickItem(QListWidget* list, const QString& text) {
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  QVERIFY2(found.size() == 1, qPrintable(text));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
}

}  // namespace

class FeedWindowTest : public QObject, private FeedWindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    MakeFeedServices();
    second_ = 0;
  }
  void cleanup() { DestroyFeed(); }

  void loadShowsTheReply_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");  // what the status line names; empty: hidden
    QTest::newRow("120 records") << 120 << QByteArray() << false << 200 << QString();
    QTest::newRow("empty reply") << 0 << QByteArray() << false << 200 << U(u8"回复中没有开奖记录");
    QTest::newRow("error page") << 0 << QByteArray("<html><h1>502 Bad Gateway</h1></html>") << false << 502
                                << U(u8"HTTP 502");
    QTest::newRow("server down") << 0 << QByteArray() << true << 200 << U(u8"无法连接服务器");
  }
  void loadShowsTheReply() {
    QFETCH(int, records);
    QFETCH(QByteArray, body);
    QFETCH(bool, serverDown);
    QFETCH(int, status);
    QFETCH(QString, reason);
    const std::vector<ServiceDraw> draws = records > 0 ? Draws120() : std::vector<ServiceDraw>{};
    service_->SetReply(kStartCode, records > 0 ? ServiceReply(draws) : body.toStdString(), status);
    const std::string url = serverDown ? "http://127.0.0.1:" + std::to_string(lt::test::UnusedPort())
                                       : service_->BaseUrl();
    const WindowControls& c = StartWindow(url);
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);

    QVERIFY(c.grid->isVisible());
    QCOMPARE(Caption(c.lottery_label), G(kStartLottery));
    QCOMPARE(Caption(c.lottery_code_label), kStartCode);
    QCOMPARE(Caption(c.switch_link), G(u8"切换彩种"));
    QCOMPARE(Period(c.draw_timer), 1000);
    if (!serverDown) QCOMPARE(service_->Requests(), std::vector<std::string>{kStartCode});

    QCOMPARE(Caption(c.record_count_label), std::to_string(records));
    QCOMPARE(c.grid->RowCount(), records + 1);
    QCOMPARE(ItemCount(c.verify_start_combo), records + 3);
    QCOMPARE(Selection(c.verify_start_combo), 1);
    QCOMPARE(EditText(c.verify_start_combo), G(u8"最近40期"));
    QCOMPARE(ItemText(c.verify_start_combo, 0), G(u8"最近20期"));
    QCOMPARE(ItemText(c.verify_start_combo, 2), G(u8"最近60期"));
    // The status line over the grid's foot says why the grid is empty.
    QCOMPARE(c.status_line->isVisible(), !reason.isEmpty());
    QVERIFY2(c.status_line->toolTip().contains(reason), qPrintable(c.status_line->toolTip()));
    if (records == 0) {
      QCOMPARE(Caption(c.issue_label), std::string());
      QCOMPARE(Captions(c.digit_labels), CharactersOf(""));
      return;
    }
    QCOMPARE(GridIssues(c.grid), Issues(draws));
    QCOMPARE(ItemText(c.verify_start_combo, 3), draws.front().issue);
    QCOMPARE(ItemText(c.verify_start_combo, 122), draws.back().issue);
    QCOMPARE(Caption(c.issue_label), draws.front().issue);
    QCOMPARE(Captions(c.digit_labels), CharactersOf("12333"));
    QCOMPARE(c.grid->Cell(1, 2), std::optional<std::string>("12333"));
    QCOMPARE(c.grid->Cell(1, 3), std::optional<std::string>(draws.front().time.substr(11, 5)));
    QCOMPARE(c.grid->Cell(120, 2), std::optional<std::string>(Digits(draws.back().code)));
    // The draw-code column by its last three digits, the time column by the
    // parity of the last digit.
    QCOMPARE(Background(c.grid, 0, 1), ColourFromValue(0x0000FF));
    QCOMPARE(Background(c.grid, 0, 2), ColourFromValue(0xFF8080));
    QCOMPARE(Background(c.grid, 1, 1), ColourFromValue(0xB9FFA2));
    QCOMPARE(Background(c.grid, 1, 2), ColourFromValue(0x80A080));
    QCOMPARE(Background(c.grid, 2, 1), ColourFromValue(0x00FFFF));
    // The grid shows the feed's own history, not a copy of it.
    QCOMPARE(c.grid->Model()->Snapshot(), window_->Panels().feed->Feed().History());
  }

  // 120 draws, then an error page and 重新载入记录: the rows stay and the line
  // over the grid's foot names the failure; the next good reload clears it.
  void aFailedReloadKeepsTheRowsAndTheLineSaysWhy() {
    const std::vector<ServiceDraw> draws = Draws120();
    service_->SetReply(kStartCode, ServiceReply(draws));
    const WindowControls& c = StartWindow(service_->BaseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    QVERIFY(c.status_line->isHidden());
    const QRect grid_place = c.grid->geometry();
    const QRect footer_place = c.grid_footer->geometry();

    service_->SetReply(kStartCode, "<html><body>Internal Server Error</body></html>", 500);
    QTest::mouseClick(c.reload_link, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(service_->Requests().size() == 2 && c.loading_label->isHidden(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(c.status_line->isVisible(), 15000);
    QCOMPARE(GridIssues(c.grid), Issues(draws));
    QCOMPARE(Caption(c.record_count_label), std::string("120"));
    QCOMPARE(Caption(c.issue_label), draws.front().issue);
    QCOMPARE(ItemCount(c.verify_start_combo), 123);
    QVERIFY(c.grid->isVisible());
    const QString line = c.status_line->toolTip();
    QVERIFY2(line.contains(U(u8"HTTP 500")) && line.contains(U(u8"显示的仍是之前的记录")), qPrintable(line));
    QCOMPARE(c.status_line->accessibleName(), line);
    // It lies over the grid's foot, inside the group; nothing moved.
    QVERIFY(c.status_line->parentWidget() == c.history_group);
    QVERIFY(c.grid->geometry().contains(c.status_line->geometry()));
    QCOMPARE(c.grid->geometry(), grid_place);
    QCOMPARE(c.grid_footer->geometry(), footer_place);

    service_->SetReply(kStartCode, ServiceReply(draws));
    QTest::mouseClick(c.reload_link, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(c.status_line->isHidden(), 15000);
    QCOMPARE(c.status_line->toolTip(), QString());
  }

  // Other parts of the program say what they must on the same line; a text
  // longer than its two lines is elided, the whole text in the tooltip.
  void theStatusLineJoinsItsPartsAndElidesALongText() {
    MakeWindow(false);
    HistoryStatusLine* line = ControlsOf(window_.get()).status_line;
    QVERIFY(line->isHidden());
    line->ShowText(HistoryStatusLine::Kind::kFigures, U(u8"报告与统计属于之前的记录"));
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), U(u8"报告与统计属于之前的记录"));
    line->ShowText(HistoryStatusLine::Kind::kFeed, U(u8"开奖记录载入失败（HTTP 500）"));
    QCOMPARE(line->FullText(), U(u8"开奖记录载入失败（HTTP 500）；报告与统计属于之前的记录"));
    QCOMPARE(line->toolTip(), line->FullText());

    QString long_text;
    for (int i = 0; i < 12; ++i) long_text += U(u8"已跳过期号20240105-0001；");
    line->ShowText(HistoryStatusLine::Kind::kFeed, long_text);
    QCOMPARE(line->toolTip(), long_text + U(u8"；报告与统计属于之前的记录"));
    QCOMPARE(line->accessibleName(), line->toolTip());
    const QStringList shown = line->text().split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown[1].endsWith(QChar(0x2026)));
    const QFontMetrics metrics(line->font());
    for (const QString& row : shown) QVERIFY(metrics.horizontalAdvance(row) <= line->contentsRect().width());
    QVERIFY(metrics.height() * 2 <= line->contentsRect().height());

    line->Clear(HistoryStatusLine::Kind::kFeed);
    line->Clear(HistoryStatusLine::Kind::kFigures);
    QVERIFY(line->isHidden());
  }

  // What the draw service sends is shown as the characters it is made of.
  // (An issue holds no double quote nor blank, so the image's address goes
  // unquoted after a slash; a draw code is digits only.)
  void serviceTextsAreShownLiterally_data() {
    QTest::addColumn<QString>("issue");
    QTest::newRow("bold markup") << QStringLiteral("<b>x</b>");
    QTest::newRow("image of a local file") << QStringLiteral("<img/src=/dev/zero>");
  }
  void serviceTextsAreShownLiterally() {
    QFETCH(QString, issue);
    std::vector<ServiceDraw> draws = MakeDraws(3, 100, "20240101-");
    draws[0].issue = ToGbk(issue);
    draws[0].code = "1,2,3,4,5";
    service_->SetReply(kStartCode, ServiceReply(draws));
    service_->Hold(kStartCode);
    const WindowControls& c = StartWindow(service_->BaseUrl());
    // Checked before the reply arrives: a label that detected markup would
    // open the file.
    QCOMPARE(c.issue_label->textFormat(), Qt::PlainText);
    for (const QLabel* digit : c.digit_labels) QCOMPARE(digit->textFormat(), Qt::PlainText);
    service_->Release(kStartCode);
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    QCOMPARE(c.issue_label->text(), issue);
    QCOMPARE(Captions(c.digit_labels), CharactersOf("12345"));
    QCOMPARE(c.grid->Cell(1, 1), std::optional<std::string>(ToGbk(issue)));
    QCOMPARE(ItemText(c.verify_start_combo, 3), ToGbk(issue));
  }

  void switchingDuringASlowLoadShowsOnlyTheSecondLottery() {
    const std::vector<ServiceDraw> first = MakeDraws(60, 900, "20240101-");
    const std::vector<ServiceDraw> second = MakeDraws(30, 400, "20240202-");
    service_->SetReply(kStartCode, ServiceReply(first));
    service_->SetReply("HASH3FC", ServiceReply(second));
    service_->Hold(kStartCode);
    const WindowControls& c = StartWindow(service_->BaseUrl());
    QVERIFY(service_->WaitForRequests(1));
    QVERIFY(c.loading_label->isVisible());
    QVERIFY(c.grid->isHidden());

    QTest::mouseClick(c.switch_link, Qt::LeftButton);
    QVERIFY(c.lottery_list->isVisible());
    ClickItem(c.lottery_list, U(u8"哈希三分彩"));
    QVERIFY(c.lottery_list->isHidden());
    QCOMPARE(Caption(c.lottery_label), G(u8"哈希三分彩"));
    QCOMPARE(Caption(c.switch_link), G(u8"正在读入..."));

    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    // The first load's reply arrives only now.
    service_->Release(kStartCode);
    QVERIFY(window_->Panels().feed->Feed().workers()->WaitIdle(15s));
    RunQueuedCalls();

    QCOMPARE(GridIssues(c.grid), Issues(second));
    QCOMPARE(Caption(c.record_count_label), std::string("30"));
    QCOMPARE(ItemCount(c.verify_start_combo), 33);
    QCOMPARE(ItemText(c.verify_start_combo, 3), second.front().issue);
    QCOMPARE(Caption(c.issue_label), second.front().issue);
    QCOMPARE(Caption(c.lottery_label), G(u8"哈希三分彩"));
    QCOMPARE(Caption(c.lottery_code_label), std::string("HASH3FC"));
    QCOMPARE(Caption(c.switch_link), G(u8"切换彩种"));
    QCOMPARE(service_->Requests(), (std::vector<std::string>{kStartCode, "HASH3FC"}));
  }

  // A click (or key) on the lottery already selected chooses it again: the
  // list hides and the history is reloaded. No modifier takes the selection
  // away, so the lottery label never goes blank.
  void choosingTheSelectedLotteryReloadsIt_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("click") << "click";
    QTest::newRow("Ctrl+click") << "ctrl-click";
    QTest::newRow("Space") << "space";
    QTest::newRow("Ctrl+Space") << "ctrl-space";
  }
  void choosingTheSelectedLotteryReloadsIt() {
    QFETCH(QString, how);
    service_->SetReply(kStartCode, ServiceReply(Draws120()));
    const WindowControls& c = StartWindow(service_->BaseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QCOMPARE(Selection(c.lottery_list), 0);

    QTest::mouseClick(c.switch_link, Qt::LeftButton);
    QVERIFY(c.lottery_list->isVisible());
    QTRY_VERIFY(c.lottery_list->hasFocus());
    QListWidget* list = c.lottery_list;
    const QPoint current = list->visualItemRect(list->item(0)).center();
    if (how == QLatin1String("click")) QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, current);
    if (how == QLatin1String("ctrl-click")) QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, current);
    if (how == QLatin1String("space")) QTest::keyClick(list, Qt::Key_Space);
    if (how == QLatin1String("ctrl-space")) QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);

    QVERIFY(list->isHidden());
    QCOMPARE(Selection(list), 0);
    QCOMPARE(Caption(c.lottery_label), G(kStartLottery));
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    QCOMPARE(service_->Requests(), (std::vector<std::string>{kStartCode, kStartCode}));
    QCOMPARE(Caption(c.lottery_code_label), kStartCode);
    QCOMPARE(c.grid->RowCount(), 121);
    // The name saved at exit is the lottery still shown.
    window_->close();
    SettingsStore store;
    QVERIFY(store.Open("bz.ini"));
    QVERIFY(StartsWith(store.ReadField(kFieldConfig), G(kStartLottery) + "|"));
  }

  // Moving through the list with the keys chooses the item moved to; Ctrl
  // with a click on another item chooses that one alone.
  void choosingAnotherLotteryByKeyOrCtrlClick() {
    service_->SetReply(kStartCode, ServiceReply(Draws120()));
    service_->SetReply("BABTC5FC", ServiceReply(MakeDraws(5, 10, "20240101-")));
    service_->SetReply("HASH3FC", ServiceReply(MakeDraws(7, 10, "20240101-")));
    const WindowControls& c = StartWindow(service_->BaseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QListWidget* list = c.lottery_list;

    QTest::mouseClick(c.switch_link, Qt::LeftButton);
    QTRY_VERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Down);
    QVERIFY(list->isHidden());
    QCOMPARE(Caption(c.lottery_label), G(u8"币安比特币五分彩"));
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);

    QTest::mouseClick(c.switch_link, Qt::LeftButton);
    QTRY_VERIFY(list->hasFocus());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(5)).center());
    QVERIFY(list->isHidden());
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(Selection(list), 5);
    QCOMPARE(Caption(c.lottery_label), G(u8"哈希三分彩"));
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    QCOMPARE(service_->Requests(), (std::vector<std::string>{kStartCode, "BABTC5FC", "HASH3FC"}));
  }

  void leavingTheLotteryListHidesItAndChangesNothingElse() {
    service_->SetReply(kStartCode, ServiceReply(Draws120()));
    const WindowControls& c = StartWindow(service_->BaseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));

    QTest::mouseClick(c.switch_link, Qt::LeftButton);
    QVERIFY(c.lottery_list->isVisible());
    QTRY_VERIFY(c.lottery_list->hasFocus());
    c.formula_edit->setFocus();
    QTRY_VERIFY(c.lottery_list->isHidden());
    QCOMPARE(Caption(c.lottery_label), G(kStartLottery));
    QCOMPARE(Caption(c.switch_link), G(u8"切换彩种"));
    QVERIFY(c.loading_label->isHidden());
    QCOMPARE(c.grid->RowCount(), 121);
    QCOMPARE(service_->Requests().size(), std::size_t{1});
  }

  void reloadReplacesTheHistory() {
    const std::vector<ServiceDraw> before = Draws120();
    const std::vector<ServiceDraw> after = MakeDraws(80, 1300, "20180408-");
    service_->SetReply(kStartCode, ServiceReply(before));
    const WindowControls& c = StartWindow(service_->BaseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    SetSelection(c.verify_start_combo, 40);

    service_->SetReply(kStartCode, ServiceReply(after));
    service_->Hold(kStartCode);
    QTest::mouseClick(c.reload_link, Qt::LeftButton);
    // While the reload runs: the grid is hidden behind the notice and the
    // live monitor rests; the switch link keeps its caption.
    QVERIFY(c.loading_label->isVisible());
    QVERIFY(c.grid->isHidden());
    QCOMPARE(Period(c.draw_timer), 0);
    QCOMPARE(Caption(c.switch_link), G(u8"切换彩种"));
    service_->Release(kStartCode);

    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    QCOMPARE(GridIssues(c.grid), Issues(after));
    QCOMPARE(Caption(c.record_count_label), std::string("80"));
    QCOMPARE(ItemCount(c.verify_start_combo), 83);
    QCOMPARE(Selection(c.verify_start_combo), 1);
    QCOMPARE(ItemText(c.verify_start_combo, 82), after.back().issue);
    QCOMPARE(Caption(c.issue_label), after.front().issue);
    QCOMPARE(Period(c.draw_timer), 1000);
  }

  void liveFetch_data() {
    QTest::addColumn<bool>("newDraw");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("indicator");
    QTest::newRow("new issue, odd second") << true << 7 << U(u8"<＋>");
    QTest::newRow("same issue, even second") << false << 58 << U(u8">×<");
  }
  void liveFetch() {
    QFETCH(bool, newDraw);
    QFETCH(int, second);
    QFETCH(QString, indicator);
    const std::vector<ServiceDraw> draws = Draws120();
    service_->SetReply(kStartCode, ServiceReply(draws));
    const WindowControls& c = StartWindow(service_->BaseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    c.draw_timer->stop();  // the test ticks the monitor itself
    // The user picked row 3's draw as the verification start.
    SetSelection(c.verify_start_combo, 5);
    QCOMPARE(EditText(c.verify_start_combo), draws[2].issue);

    const ServiceDraw fresh{"20180407-1257", "2,2,4,4,4", "2024-01-05 20:57:00"};
    std::vector<ServiceDraw> served = draws;
    if (newDraw) served.insert(served.begin(), fresh);
    service_->SetReply(kStartCode, ServiceReply(served));
    const std::string report_before = Text(c.report_box);
    QSignalSpy report_changes(c.report_box, &QPlainTextEdit::textChanged);
    QLabel* stats_count = Find<QLabel>(window_.get(), u8"统计计划数标签");
    stats_count->setText(QStringLiteral("before the live draw"));

    second_ = second;
    for (int tick = 0; tick < 3; ++tick) window_->Panels().feed->OnDrawTimerTick();
    QCOMPARE(FromGbk(Caption(c.live_mark_label)), indicator);
    QVERIFY(service_->WaitForRequests(2));
    QVERIFY(window_->Panels().feed->Feed().workers()->WaitIdle(15s));
    RunQueuedCalls();
    const int live_changes = report_changes.count();

    if (!newDraw) {
      QCOMPARE(GridIssues(c.grid), Issues(draws));
      QCOMPARE(Caption(c.record_count_label), std::string("120"));
      QCOMPARE(Caption(c.issue_label), draws.front().issue);
      QCOMPARE(Captions(c.digit_labels), CharactersOf("12333"));
      QCOMPARE(ItemCount(c.verify_start_combo), 123);
      QCOMPARE(Selection(c.verify_start_combo), 5);
      QCOMPARE(live_changes, 0);
      QCOMPARE(Text(c.report_box), report_before);
      return;
    }
    QCOMPARE(GridIssues(c.grid), Issues(served));
    QCOMPARE(c.grid->Cell(1, 2), std::optional<std::string>("22444"));
    QCOMPARE(c.grid->Cell(1, 3), std::optional<std::string>("20:57"));
    QCOMPARE(Background(c.grid, 0, 1), ColourFromValue(0x0000FF));
    QCOMPARE(Background(c.grid, 0, 2), ColourFromValue(0x80A080));
    QCOMPARE(Background(c.grid, 1, 1), ColourFromValue(0x0000FF));  // the former row 1
    QCOMPARE(Caption(c.record_count_label), std::string("121"));
    QCOMPARE(Caption(c.issue_label), fresh.issue);
    QCOMPARE(Captions(c.digit_labels), CharactersOf("22444"));
    // The new issue heads the issues; the selection stays on the same draw.
    QCOMPARE(ItemCount(c.verify_start_combo), 124);
    QCOMPARE(ItemText(c.verify_start_combo, 3), fresh.issue);
    QCOMPARE(ItemText(c.verify_start_combo, 4), draws.front().issue);
    QCOMPARE(Selection(c.verify_start_combo), 6);
    QCOMPARE(EditText(c.verify_start_combo), draws[2].issue);
    // The plan ran on the new history: its report names the new draw, and it
    // ran once (as many report changes as one press of the start button).
    QVERIFY(Text(c.report_box) != report_before);
    QVERIFY(FromGbk(Text(c.report_box)).contains(U(u8"[20180407-1257] 开奖号码 【22444】")));
    // The 统计 page follows the same run: its counts are the report's.
    const QRegularExpressionMatch summary =
        QRegularExpression(U(u8"计划条数：(\\d+)，正确(\\d+)，错误(\\d+)")).match(FromGbk(Text(c.report_box)));
    QVERIFY(summary.hasMatch());
    QCOMPARE(stats_count->text(), U(u8"已完成计划：") + summary.captured(1) + U(u8"（对") + summary.captured(2) +
                                      U(u8"，错") + summary.captured(3) + U(u8"）"));
    report_changes.clear();
    window_->Panels().plan->RunPlan();
    QVERIFY(report_changes.count() > 0);
    QCOMPARE(live_changes, report_changes.count());
  }

  void savingTheSettingsStopsARunningFetch() {
    const std::vector<ServiceDraw> draws = Draws120();
    service_->SetReply(kStartCode, ServiceReply(draws));
    const WindowControls& c = StartWindow(service_->BaseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    c.draw_timer->stop();

    std::vector<ServiceDraw> served = draws;
    served.insert(served.begin(), ServiceDraw{"20180407-1257", "1,1,1,1,1", "2024-01-05 20:57:00"});
    service_->SetReply(kStartCode, ServiceReply(served));
    service_->Hold(kStartCode);
    for (int tick = 0; tick < 3; ++tick) window_->Panels().feed->OnDrawTimerTick();
    QVERIFY(service_->WaitForRequests(2));

    // The user closes the window while the fetch waits for its reply.
    window_->close();
    service_->Release(kStartCode);
    QVERIFY(window_->Panels().feed->Feed().workers()->WaitIdle(15s));
    RunQueuedCalls();
    QCOMPARE(GridIssues(c.grid), Issues(draws));
    QCOMPARE(Caption(c.record_count_label), std::string("120"));
    QCOMPARE(Caption(c.issue_label), draws.front().issue);
    QCOMPARE(ItemCount(c.verify_start_combo), 123);
    SettingsStore store;
    QVERIFY(store.Open("bz.ini"));
    QVERIFY(store.ReadField(kFieldConfig).starts_with(G(kStartLottery) + "|"));
  }

  void destroyingTheWindowDuringAFetchIsSafe() {
    service_->SetReply(kStartCode, ServiceReply(Draws120()));
    const WindowControls& c = StartWindow(service_->BaseUrl());
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    c.draw_timer->stop();
    service_->Hold(kStartCode);
    for (int tick = 0; tick < 3; ++tick) window_->Panels().feed->OnDrawTimerTick();
    QVERIFY(service_->WaitForRequests(2));

    window_->SaveSettings();
    const std::shared_ptr<UiJobs> workers = window_->Panels().feed->Feed().workers();
    window_.reset();
    service_->Release(kStartCode);
    QVERIFY(workers->WaitIdle(15s));
    RunQueuedCalls();  // anything still queued for the window is dropped
    QVERIFY(workers->WaitIdle(0s));  // no job started meanwhile
  }

 private:
  // A shown main window whose feed reads from `base_url`, after its creation
  // handler: the initial bz.ini selects 币安比特币分分彩 and its load starts.
  WindowControls StartWindow(const std::string& base_url) {
    window_ = std::make_unique<MainWindow>(services_.get(), FeedStart(base_url, [this] { return second_; }));
    // Every change the loads and the live draws make to the grid's rows and
    // to the verification-start items is checked against the item model
    // rules as it happens.
    const WindowControls& controls = ControlsOf(window_.get());
    for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(controls.grid->Model()),
                                      controls.verify_start_combo->model()}) {
      new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    }
    return StartFeedWindow(*window_);
  }

  int second_ = 0;
};

QTEST_MAIN(FeedWindowTest)
#include "feed_window_test.moc"
