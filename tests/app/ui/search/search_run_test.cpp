// The formula search in the main window: the link starts and stops it, the
// worker reads the settings and the history the controls hold at every use,
// found formulas go to the top of 搜索列表框, and a double-click applies one.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/main/main_window.h"
#include "app/ui/search/search_list_figures.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/link_label.h"
#include "base/conversions.h"
#include "plan/plan_stats_text.h"
#include "search/formula_score.h"
#include "search/search_engine.h"
#include "search/search_figures.h"
#include "search/search_window_fixture.h"
#include "ui_test_support.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;

namespace {

struct ListRow {
  QString formula, accuracy, position;
};

// How the rows held for a run's first display tick come to be listed.
enum class HeldRowsEnd { kListFull, kStop, kSettingChange };

}  // namespace

class SearchRunTest : public QObject, private SearchWindowFixture {
  Q_OBJECT

 private:
  std::vector<ListRow> ListRows() const {
    std::vector<ListRow> rows;
    for (int i = 0; i < ItemCount(C().result_list); ++i) {
      rows.push_back({FromGbk(ItemText(C().result_list, i, 0)), FromGbk(ItemText(C().result_list, i, 1)),
                      FromGbk(ItemText(C().result_list, i, 2))});
    }
    return rows;
  }

  // As the mouse does it: a click, then the second press as a double-click.
  static void DoubleClick(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
  }

  void AddListRow(const char* formula) {
    const int item = InsertItem(C().result_list, formula);
    SetItemText(C().result_list, item, 2, G(u8"十位"));
  }

  DrawList history_ = SearchHistory(70);

 private slots:
  void init() {
    SetUpWindow(history_);
    // Formulas restored from the settings file, without accuracy.
    AddListRow("C2+3D97+E7");
    AddListRow("E8+6G");
  }
  void cleanup() { TearDownWindow(); }

  void noHistoryShowsTheMessageAndStartsNothing_data() {
    QTest::addColumn<bool>("list_empty");
    QTest::addColumn<bool>("grid_empty");
    QTest::newRow("no verification start items") << true << false;
    QTest::newRow("no items and no draws") << true << true;
    QTest::newRow("items but no draws in the grid") << false << true;
  }
  void noHistoryShowsTheMessageAndStartsNothing() {
    QFETCH(bool, list_empty);
    QFETCH(bool, grid_empty);
    const WindowControls& c = C();
    if (list_empty) ClearItems(c.verify_start_combo);
    if (grid_empty) AnnounceHistory(window_->History(), {});
    Press();
    QCOMPARE(services_->messages, QStringList{U(u8"请先载入开奖记录！")});
    QCOMPARE(services_->message_parents.front(), window_.get());
    QCOMPARE(LinkCaption(), U(u8"搜索新公式"));
    QVERIFY(!window_->Panels().search->Search().Running());
    // No worker was started (the workers run only for a search).
    RunQueuedCalls();
    QVERIFY(window_->Panels().search->Search().Idle());
    QCOMPARE(window_->Panels().search->Search().CandidatesVerified(), std::uint64_t{0});
    // Nothing started, so nothing was cleared.
    QCOMPARE(ItemCount(c.result_list), 2);
  }

  void aStartThatCannotVerifySaysWhy_data() {
    QTest::addColumn<int>("draws");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("status");
    // Nothing was started, so nothing says it stopped.
    QTest::newRow("最近40期 over 30 draws")
        << 30 << 1 << U(u8"开奖记录不足：验证开始需要44期，现有30期，搜索未开始");
    QTest::newRow("最近60期 over 63 draws")
        << 63 << 2 << U(u8"开奖记录不足：验证开始需要64期，现有63期，搜索未开始");
    QTest::newRow("the newest issue") << 70 << 3 << U(u8"验证开始之后没有可验证的开奖记录，搜索未开始");
  }
  void aStartThatCannotVerifySaysWhy() {
    QFETCH(int, draws);
    QFETCH(int, selection);
    QFETCH(QString, status);
    // Pressed right after the grid changed, before any event ran: the search
    // judges the rows the grid holds now.
    LoadHistory(SearchHistory(draws), selection);
    Press();
    QCOMPARE(services_->messages, QStringList{status});
    QCOMPARE(window_->Panels().search->Search().CandidatesVerified(), std::uint64_t{0});
    QCOMPARE(LinkCaption(), U(u8"搜索新公式"));
    QVERIFY(!window_->Panels().search->Search().Running());
    QVERIFY(window_->Panels().search->Search().Idle());
    QCOMPARE(ItemCount(C().result_list), 2);
  }

  // 检验窗口也须达到准确率 over too few draws for the holdout window (最近40期
  // needs 87): refused with the whole reason in a message box, as the other
  // refusals are; the list keeps its rows.
  void theHoldoutOptionWithTooShortAHistoryRefusesTheStart() {
    C().holdout_check->setChecked(true);
    Press();
    QCOMPARE(services_->messages, QStringList{U(u8"开奖记录不足：检验窗口需要87期，现有70期，搜索未开始")});
    QCOMPARE(LinkCaption(), U(u8"搜索新公式"));
    QVERIFY(!window_->Panels().search->Search().Running());
    RunQueuedCalls();
    QVERIFY(window_->Panels().search->Search().Idle());
    QCOMPARE(window_->Panels().search->Search().CandidatesVerified(), std::uint64_t{0});
    QCOMPARE(ItemCount(C().result_list), 2);
    QCOMPARE(FromGbk(ItemText(C().result_list, 0, 0)), QStringLiteral("C2+3D97+E7"));
  }

  // Periods and plan counts the plan run refuses, with its message: the bad
  // periods go with `count`, the bad count with periods 3.
  static void RefusedSettingsRows(const QString& count) {
    QTest::addColumn<QString>("periods");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");
    const QString periods_message = U(u8"计划期数必须是不小于1的整数！");
    QTest::newRow("periods empty") << QString() << count << periods_message;
    QTest::newRow("periods 0") << QStringLiteral("0") << count << periods_message;
    QTest::newRow("periods 2.5") << QStringLiteral("2.5") << count << periods_message;
    QTest::newRow("periods -2") << QStringLiteral("-2") << count << periods_message;
    QTest::newRow("count 99999999") << QStringLiteral("3") << QStringLiteral("99999999")
                                    << U(u8"计划号数不能超过1000！");
  }

  void settingsThePlanRunRefusesRefuseTheStart_data() { RefusedSettingsRows(QStringLiteral("5")); }
  void settingsThePlanRunRefusesRefuseTheStart() {
    QFETCH(QString, periods);
    QFETCH(QString, count);
    QFETCH(QString, message);
    const WindowControls& c = C();
    SetText(c.accuracy_edit, "0");
    SetText(c.periods_edit, ToGbk(periods));
    SetText(c.digits_edit, ToGbk(count));
    Press();
    QCOMPARE(services_->messages, QStringList{message});
    QCOMPARE(LinkCaption(), U(u8"搜索新公式"));
    QVERIFY(!window_->Panels().search->Search().Running());
    RunQueuedCalls();
    QVERIFY(window_->Panels().search->Search().Idle());
    QCOMPARE(window_->Panels().search->Search().CandidatesVerified(), std::uint64_t{0});
    QCOMPARE(ItemCount(c.result_list), 2);  // nothing started, nothing cleared
  }

  // Settings that cannot judge a candidate, typed while the search runs: it
  // lists nothing, says why in 找公式编辑框 and goes on once they are usable.
  void unusableSettingsHoldTheRun_data() { RefusedSettingsRows(QStringLiteral("10")); }
  void unusableSettingsHoldTheRun() {
    QFETCH(QString, periods);
    QFETCH(QString, count);
    QFETCH(QString, message);
    const QString& reason = message;
    const WindowControls& c = C();
    window_->Panels().search->SetCandidates(gate_->Source());
    const int workers = window_->Panels().search->Search().Workers();
    SetText(c.accuracy_edit, "101");  // nothing is listed yet
    SetText(c.digits_edit, "10");
    Press();
    // 20 candidates verified, and every worker waits for its next one.
    gate_->Release(20);
    QVERIFY(WaitUntil([&] { return gate_->Entered() == 20 + workers; }));
    QCOMPARE(window_->Panels().search->Search().CandidatesVerified(), std::uint64_t{20});
    SetText(c.periods_edit, ToGbk(periods));
    SetText(c.digits_edit, ToGbk(count));
    SetText(c.accuracy_edit, "0");  // every judged candidate would be listed
    RunQueuedCalls();                // the change reaches the workers
    // The candidates in hand are walked under the unusable settings and
    // accept nothing; then every worker holds.
    gate_->Release(workers);
    const auto verified = static_cast<std::uint64_t>(20 + workers);
    QVERIFY(WaitUntil([&] {
      return window_->Panels().search->Search().CandidatesVerified() == verified && FromGbk(Text(c.search_formula_edit)) == reason;
    }));
    // Held: no worker asks for another candidate or verifies one.
    QVERIFY(!ShowsWithin(
        [&] {
          return gate_->Entered() != 20 + workers || window_->Panels().search->Search().CandidatesVerified() != verified ||
                 ItemCount(c.result_list) != 0;
        },
        200));
    QCOMPARE(ItemCount(c.result_list), 0);
    QCOMPARE(window_->Panels().search->Search().CandidatesVerified(), verified);
    QCOMPARE(LinkCaption(), U(u8"停止搜索"));
    QCOMPARE(FromGbk(Text(c.search_formula_edit)), reason);

    gate_->Open();
    SetText(c.periods_edit, "3");
    SetText(c.digits_edit, "10");
    QVERIFY(WaitUntil([&] { return Stopped(); }));
    QCOMPARE(ItemCount(c.result_list), 15);
    for (const ListRow& row : ListRows()) QCOMPARE(row.accuracy, QStringLiteral("100"));
  }

  // A plan-type click refills 搜索列表框 during the search; the run stops
  // when the list shows 15 rows, not when 15 were found.
  void thePlanTypeRefillCountsTowardsTheFifteenRows() {
    const WindowControls& c = C();
    QVERIFY(SettingsStore::Create("bz.ini"));
    QVERIFY(window_->Settings().Open("bz.ini"));
    QVERIFY(window_->Settings().WriteField(PlanTypeSettingsField(PlanType::kErma), G(u8"后二|0|3|10|#A+B#C*D#E-1")));
    window_->Panels().search->SetCandidates(gate_->Source());
    const int workers = window_->Panels().search->Search().Workers();
    SetText(c.accuracy_edit, "0");
    SetText(c.digits_edit, "10");
    Press();
    gate_->Release(10);
    QVERIFY(WaitUntil([&] { return ItemCount(c.result_list) == 10; }));
    QTest::mouseClick(c.plan_type_buttons[1], Qt::LeftButton);  // 二码
    QCOMPARE(ItemCount(c.result_list), 3);
    gate_->Release(11);
    QVERIFY(WaitUntil([&] { return ItemCount(c.result_list) == 14; }));
    // Every worker waits for its next candidate again: whatever the 21 found
    // rows made the engine post has been posted, and now runs.
    QVERIFY(WaitUntil([&] { return gate_->Entered() == 21 + workers || !window_->Panels().search->Search().Running(); }));
    RunQueuedCalls();
    QCOMPARE(LinkCaption(), U(u8"停止搜索"));
    QVERIFY(window_->Panels().search->Search().Running());
    gate_->Release(1);
    QVERIFY(WaitUntil([&] { return Stopped(); }));
    RunQueuedCalls();
    QCOMPARE(ItemCount(c.result_list), 15);
    // Ended by itself on the row that filled the list: the candidate box
    // ends on that row's formula.
    QVERIFY(WaitUntil([&] { return FromGbk(Text(c.search_formula_edit)) == ListRows().front().formula; }));
    // The restored formulas are still at the bottom.
    QCOMPARE(ListRows().back().formula, QStringLiteral("E-1"));
  }

  // A reload changes the grid and the verification start list in one go
  // (with a moment of no selection between): the search sees them together
  // and runs on.
  void reloadsDuringTheRunKeepItRunning() {
    const WindowControls& c = C();
    SetText(c.accuracy_edit, "101");
    LoadHistory(SearchHistory(70), 70 + 2);  // the oldest issue
    Press();
    QVERIFY(WaitCandidates(20));
    for (int draws = 71; draws <= 80; ++draws) {
      LoadHistory(SearchHistory(draws), draws + 2);
      QVERIFY(WaitCandidates(5));
    }
    // A verification start judged against a history it did not come with
    // would end the run once the mismatch grace has passed.
    const int grace_ms = static_cast<int>(SearchEngine::kMismatchGrace.count());
    QVERIFY(!ShowsWithin([&] { return !window_->Panels().search->Search().Running(); }, grace_ms + 100));
    QVERIFY(window_->Panels().search->Search().Running());
    QCOMPARE(LinkCaption(), U(u8"停止搜索"));
    QVERIFY(services_->messages.isEmpty());
  }

  void theFifteenthFoundFormulaEndsTheRun() {
    const WindowControls& c = C();
    SetText(c.accuracy_edit, "0");  // every candidate with a finished plan is accepted
    Press();
    QVERIFY(WaitUntil([&] { return Stopped(); }));
    QVERIFY(!window_->Panels().search->Search().Running());
    QVERIFY(WaitRunDone());
    const std::uint64_t verified = window_->Panels().search->Search().CandidatesVerified();
    RunQueuedCalls();

    const std::vector<ListRow> rows = ListRows();
    QCOMPARE(rows.size(), std::size_t{15});
    // The run ended with the 15th: no candidate after it, and the candidate
    // box shows the one that filled the list.
    QCOMPARE(window_->Panels().search->Search().CandidatesVerified(), verified);
    // (Rows two workers accept at nearly the same moment reach the list in
    // the order their calls were posted, so the engine's own order names the
    // last one.)
    QCOMPARE(FromGbk(Text(c.search_formula_edit)), FromGbk(window_->Panels().search->Search().Rows().front().formula));
    // Each row is a verified candidate with its own accuracy and the position.
    const SearchSettings settings{ParsePlanSettings({1, "0", "3", "5", PlanType::kDingwei, G(u8"十位")})};
    for (const ListRow& row : rows) {
      const ScoreCounts counts = ScoreFormula(ToGbk(row.formula), history_, 43, settings);
      QVERIFY(counts.hits + counts.misses > 0);
      QCOMPARE(row.accuracy, FromGbk(FloatToText(SearchAccuracy(counts.hits, counts.misses))));
      QCOMPARE(row.position, U(u8"十位"));
    }
    QCOMPARE(ListRows().size(), window_->Panels().search->Search().Rows().size());
  }

  // Rows that reach the window together go into the list in one insertion,
  // newest on top, each with its texts and figures already in place.
  void rowsThatArriveTogetherGoInAtOnce() {
    const WindowControls& c = C();
    SetText(c.accuracy_edit, "0");
    Press();
    // The window's thread takes nothing in until the run has ended on its
    // workers: then every row waits in one delivery.
    const SearchEngine& engine = window_->Panels().search->Search();
    QVERIFY(lt::test::WaitUntil([&] { return engine.Idle(); }, std::chrono::milliseconds(kWaitMs)));
    QSignalSpy inserted(c.result_list->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(c.result_list->model(), &QAbstractItemModel::dataChanged);
    RunQueuedCalls();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 14);
    QCOMPARE(changed.count(), 0);
    const std::vector<SearchRow> found = window_->Panels().search->Search().Rows();  // newest first
    QCOMPARE(found.size(), std::size_t{15});
    for (int i = 0; i < 15; ++i) {
      const SearchRow& row = found[static_cast<std::size_t>(i)];
      QCOMPARE(FromGbk(ItemText(c.result_list, i, 0)), FromGbk(row.formula));
      QCOMPARE(FromGbk(ItemText(c.result_list, i, 1)), FromGbk(row.accuracy_text));
      QCOMPARE(FromGbk(ItemText(c.result_list, i, 2)), U(u8"十位"));
      QCOMPARE(FromGbk(ItemText(c.result_list, i, kCorrectedPColumn)),
               FromGbk(FigureTexts(row.figures).corrected_p));
      // The tooltips, as a pointer resting on each cell reads them.
      const QTreeWidgetItem* item = c.result_list->topLevelItem(i);
      const SearchFigures& f = row.figures;
      QCOMPARE(item->toolTip(kFinishedColumn), U(u8"对") + QString::number(f.right) + U(u8"，错") +
                                                   QString::number(f.wrong) + U(u8"，准确率") +
                                                   FromGbk(AccuracyPercentText(f.right, f.finished())));
      QCOMPARE(item->toolTip(kHoldoutColumn), f.holdout ? U(u8"对") + QString::number(f.holdout->right) +
                                                              U(u8"，错") + QString::number(f.holdout->wrong)
                                                        : U(u8"记录不足"));
      QCOMPARE(item->toolTip(kCorrectedPColumn), U(u8"未校正") + FromGbk(ProbabilityPercentText(f.p_value)) +
                                                     U(u8"，找到时已试") + QString::number(f.tried) +
                                                     U(u8"个公式"));
      QVERIFY(item->toolTip(kChanceColumn).isEmpty());
    }
    // Another position: every row's figures are computed again, and until
    // they arrive each figure cell says so, in its tooltip too.
    SetSelection(c.position_combo, 2);  // 百位
    for (int i = 0; i < 15; ++i) {
      for (const int column : {kFinishedColumn, kChanceColumn, kHoldoutColumn, kCorrectedPColumn}) {
        QCOMPARE(c.result_list->topLevelItem(i)->toolTip(column), U(u8"正在按当前的设置和开奖记录计算。"));
      }
    }
  }

  // While a run's first display period lasts the search's controls keep
  // their picture, and the rows found meanwhile wait: they go into the list
  // together when it shows them (at the end of the run, at a stop or at the
  // tick), or when a setting changes; until then they count as listed.
  void rowsFoundBeforeTheFirstTickGoInTogether_data() {
    QTest::addColumn<int>("end");
    QTest::newRow("the fifteenth row ends the run") << static_cast<int>(HeldRowsEnd::kListFull);
    QTest::newRow("the user stops the run") << static_cast<int>(HeldRowsEnd::kStop);
    QTest::newRow("a setting changes") << static_cast<int>(HeldRowsEnd::kSettingChange);
  }
  void rowsFoundBeforeTheFirstTickGoInTogether() {
    QFETCH(int, end);
    const auto ending = static_cast<HeldRowsEnd>(end);
    const WindowControls& c = C();
    SearchPanel* panel = window_->Panels().search;
    panel->SetCandidates(gate_->Source(), 1);
    SetText(c.accuracy_edit, "0");  // every candidate is accepted
    Press();
    QTimer* tick = nullptr;
    for (QTimer* timer : panel->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (timer->isActive()) tick = timer;
    }
    QVERIFY(tick != nullptr);
    tick->stop();  // the first tick has not come yet

    QSignalSpy inserted(c.result_list->model(), &QAbstractItemModel::rowsInserted);
    gate_->Release(3);
    const SearchEngine& engine = panel->Search();
    QVERIFY(WaitUntil([&] { return engine.Rows().size() == 3; }));
    RunQueuedCalls();
    QCOMPARE(ItemCount(c.result_list), 0);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(panel->ListedFormulas(), (std::vector<std::string>{"1+3", "1+2", "1+1"}));
    QVERIFY(!c.result_list->updatesEnabled());

    int rows = 3;
    switch (ending) {
      case HeldRowsEnd::kListFull:
        gate_->Release(12);
        QVERIFY(WaitRunDone());
        rows = 15;
        // The end is shown at the next tick, with everything else the run
        // changed.
        QVERIFY(!c.result_list->updatesEnabled());
        QCOMPARE(inserted.count(), 1);
        tick->start();
        QVERIFY(WaitUntil([&] { return c.result_list->updatesEnabled(); }));
        QVERIFY(WaitTimersStopped());
        break;
      case HeldRowsEnd::kStop:
        QVERIFY(WaitUntil([&] { return gate_->Entered() == 4; }));
        Press();
        QVERIFY(c.result_list->updatesEnabled());
        break;
      case HeldRowsEnd::kSettingChange:
        c.holdout_check->setChecked(false);
        c.holdout_check->setChecked(true);
        QVERIFY(!c.result_list->updatesEnabled());  // the picture waits for the tick
        break;
    }
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), rows - 1);
    std::vector<std::string> newest_first;
    for (int i = rows; i >= 1; --i) newest_first.push_back("1+" + std::to_string(i));
    QCOMPARE(panel->ListedFormulas(), newest_first);
    for (int i = 0; i < rows; ++i) QCOMPARE(ItemText(c.result_list, i, 0), newest_first[static_cast<std::size_t>(i)]);
    if (ending == HeldRowsEnd::kListFull) QCOMPARE(LinkCaption(), U(u8"搜索新公式"));
    if (ending == HeldRowsEnd::kStop) {
      QCOMPARE(LinkCaption(), U(u8"搜索新公式"));
      gate_->Release(1);  // the candidate in hand, listed at once
      QVERIFY(WaitRunDone());
      QCOMPARE(ItemCount(c.result_list), 4);
    }
  }

  void stoppingKeepsTheRowsAndANewStartClearsThem() {
    const WindowControls& c = C();
    window_->Panels().search->SetCandidates(gate_->Source(), 1);  // one worker: one candidate in hand
    SetText(c.accuracy_edit, "0");

    Press();
    QCOMPARE(LinkCaption(), U(u8"停止搜索"));
    QVERIFY(window_->Panels().search->Search().Running());
    QCOMPARE(ItemCount(c.result_list), 0);  // the restored rows are gone

    gate_->Release(3);
    QVERIFY(WaitUntil([&] { return ItemCount(c.result_list) == 3; }));
    std::vector<ListRow> rows = ListRows();
    QCOMPARE(rows[0].formula, QStringLiteral("1+3"));  // newest on top
    QCOMPARE(rows[2].formula, QStringLiteral("1+1"));
    QVERIFY(WaitUntil([&] { return Text(c.search_formula_edit) == "1+3"; }));

    // Stop while the worker waits for its next candidate.
    QVERIFY(WaitUntil([&] { return gate_->Entered() == 4; }));
    Press();
    QCOMPARE(LinkCaption(), U(u8"搜索新公式"));
    QVERIFY(!window_->Panels().search->Search().Running());
    RunQueuedCalls();
    QCOMPARE(ItemCount(c.result_list), 3);
    // The candidate in hand is finished, its row included; then the worker ends.
    gate_->Release(1);
    QVERIFY(WaitRunDone());
    rows = ListRows();
    QCOMPARE(rows.size(), std::size_t{4});
    QCOMPARE(rows[0].formula, QStringLiteral("1+4"));
    QCOMPARE(rows[3].formula, QStringLiteral("1+1"));
    QCOMPARE(gate_->Entered(), 4);
    QCOMPARE(LinkCaption(), U(u8"搜索新公式"));

    Press();
    QCOMPARE(LinkCaption(), U(u8"停止搜索"));
    QCOMPARE(ItemCount(c.result_list), 0);
    gate_->Release(2);
    QVERIFY(WaitUntil([&] { return ItemCount(c.result_list) == 2; }));
    QCOMPARE(ListRows()[0].formula, QStringLiteral("1+6"));
    QCOMPARE(ListRows()[1].formula, QStringLiteral("1+5"));
  }

  // Each case starts a search that lists nothing (target 101), then makes its
  // change and lets formulas be listed (target 0, unless the change is the
  // target).
  void aSettingChangedDuringTheRunTakesEffect_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("rows");          // rows at the end
    QTest::addColumn<QString>("accuracy");  // every row's column 1, or any
    QTest::addColumn<QString>("position");  // every row's column 2, or any
    QTest::addColumn<QString>("status");    // 找公式编辑框 when the run ended by itself
    QTest::newRow("target only") << U(u8"none") << 15 << QString() << U(u8"十位") << QString();
    QTest::newRow("target 101") << U(u8"target 101") << 0 << QString() << QString() << QString();
    QTest::newRow("ten plan digits") << U(u8"count 10") << 15 << U(u8"100") << U(u8"十位") << QString();
    QTest::newRow("no plan digits") << U(u8"count 0") << 15 << U(u8"0") << U(u8"十位") << QString();
    QTest::newRow("position 百位") << U(u8"position 百位") << 15 << QString() << U(u8"百位") << QString();
    // The position is the one the plan type's list shows.
    QTest::newRow("plan type 五码") << U(u8"五码") << 15 << QString() << QString() << QString();
    QTest::newRow("verification start at the newest issue")
        << U(u8"start 3") << 0 << QString() << QString() << U(u8"验证开始之后没有可验证的开奖记录，搜索已停止");
    QTest::newRow("history replaced by 30 draws")
        << U(u8"history 30") << 0 << QString() << QString()
        << U(u8"开奖记录不足：验证开始需要44期，现有30期，搜索已停止");
    QTest::newRow("history emptied") << U(u8"history 0") << 0 << QString() << QString()
                                     << U(u8"请先载入开奖记录！");
  }
  void aSettingChangedDuringTheRunTakesEffect() {
    QFETCH(QString, change);
    QFETCH(int, rows);
    QFETCH(QString, accuracy);
    QFETCH(QString, position);
    QFETCH(QString, status);
    auto is = [&](std::u8string_view name) { return change == U(name); };
    const WindowControls& c = C();
    SetText(c.accuracy_edit, "101");
    Press();
    QVERIFY(WaitCandidates(50));
    QCOMPARE(ItemCount(c.result_list), 0);
    QVERIFY(window_->Panels().search->Search().Running());

    QString expected_position = position;
    if (is(u8"count 10")) SetText(c.digits_edit, "10");
    if (is(u8"count 0")) SetText(c.digits_edit, "0");
    if (is(u8"position 百位")) SetSelection(c.position_combo, 2);
    if (is(u8"五码")) {
      QTest::mouseClick(c.plan_type_buttons[4], Qt::LeftButton);
      QVERIFY(Checked(c.plan_type_buttons[4]));
      expected_position = FromGbk(EditText(c.position_combo));
    }
    if (is(u8"start 3")) SetSelection(c.verify_start_combo, 3);
    if (is(u8"history 30")) AnnounceHistory(window_->History(), SearchHistory(30));
    if (is(u8"history 0")) AnnounceHistory(window_->History(), {});
    // The change reaches the workers once control is back in the event loop.
    RunQueuedCalls();
    if (!status.isEmpty()) {
      // The run ends by itself, before any plan could finish.
      QVERIFY(WaitUntil([&] { return Stopped(); }));
    } else {
      // The candidates in hand (one per worker) may have made their first
      // plan before the change; the ones after them see the change from
      // their start.
      QVERIFY(WaitCandidates(4 * static_cast<std::uint64_t>(window_->Panels().search->Search().Workers())));
    }
    if (!is(u8"target 101")) SetText(c.accuracy_edit, "0");

    if (rows == 0 && status.isEmpty()) {
      // Still running, and the candidates verified since find nothing.
      QVERIFY(WaitCandidates(300));
      QVERIFY(window_->Panels().search->Search().Running());
      QCOMPARE(LinkCaption(), U(u8"停止搜索"));
      QCOMPARE(ItemCount(c.result_list), 0);
      return;
    }
    QVERIFY(WaitUntil([&] { return Stopped(); }));
    QVERIFY(!window_->Panels().search->Search().Running());
    QCOMPARE(ItemCount(c.result_list), rows);
    // A candidate a worker had in hand when the setting changed made its
    // first plans under the old one, so its accuracy may differ: at most one
    // such row per worker. The position is the one in force when a row is
    // accepted.
    int old_setting_rows = 0;
    for (const ListRow& row : ListRows()) {
      if (!accuracy.isEmpty() && row.accuracy != accuracy) ++old_setting_rows;
      QCOMPARE(row.position, expected_position);
    }
    QVERIFY2(old_setting_rows <= window_->Panels().search->Search().Workers(), qPrintable(QString::number(old_setting_rows)));
    if (!status.isEmpty()) {
      QCOMPARE(FromGbk(Text(c.search_formula_edit)), status);
      QVERIFY(services_->messages.isEmpty());
    }
  }

  void doubleClickAppliesTheRowsFormulaAndRunsThePlan_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("formula");
    // A found row on top of the two restored ones.
    QTest::newRow("found formula") << 0 << QStringLiteral("3D-E");
    QTest::newRow("restored formula without accuracy") << 2 << QStringLiteral("E8+6G");
  }
  void doubleClickAppliesTheRowsFormulaAndRunsThePlan() {
    QFETCH(int, row);
    QFETCH(QString, formula);
    const WindowControls& c = C();
    const int top = InsertItem(c.result_list, "3D-E", 0);
    SetItemText(c.result_list, top, 1, "83.33");
    SetText(c.formula_edit, "A+B");
    SetText(c.report_box, "");

    QTreeWidgetItem* item = c.result_list->topLevelItem(row);
    const QPoint at = c.result_list->visualItemRect(item).center();
    DoubleClick(c.result_list->viewport(), at);
    QCOMPARE(FromGbk(Text(c.formula_edit)), formula);
    const std::string report = Text(c.report_box);
    QVERIFY(!report.empty());
    QVERIFY(report.find(G(u8"计划条数")) != std::string::npos);
    // The same report as the start button gives for that formula.
    SetText(c.report_box, "");
    QTest::mouseClick(c.run_button, Qt::LeftButton);
    QCOMPARE(Text(c.report_box), report);
  }

  void doubleClickWithoutASelectedRowChangesNothing_data() {
    QTest::addColumn<bool>("on_empty_space");
    QTest::newRow("double-click below the rows") << true;
    QTest::newRow("the handler with no row selected") << false;
  }
  void doubleClickWithoutASelectedRowChangesNothing() {
    QFETCH(bool, on_empty_space);
    const WindowControls& c = C();
    c.result_list->clearSelection();
    SetText(c.formula_edit, "A+B");
    SetText(c.report_box, "before");
    if (on_empty_space) {
      const QRect area = c.result_list->viewport()->rect();
      DoubleClick(c.result_list->viewport(), QPoint(area.center().x(), area.bottom() - 4));
    } else {
      window_->Panels().search->OnResultDoubleClicked();
    }
    QCOMPARE(Text(c.formula_edit), std::string("A+B"));
    QCOMPARE(Text(c.report_box), std::string("before"));
  }

  void theCandidateBoxFollowsTheRun() {
    const WindowControls& c = C();
    SetText(c.accuracy_edit, "101");
    Press();
    // Different candidates show while it runs.
    QStringList seen;
    QVERIFY(WaitUntil([&] {
      const QString shown = FromGbk(Text(c.search_formula_edit));
      if (!shown.isEmpty() && !seen.contains(shown)) seen.append(shown);
      return seen.size() >= 3;
    }));
    Press();
    QVERIFY(WaitRunDone());
    // The display of the candidates stops once the workers are done; from
    // then on the box keeps one text.
    QVERIFY(WaitTimersStopped());
    const std::string last = Text(c.search_formula_edit);
    QVERIFY(!ShowsWithin([&] { return Text(c.search_formula_edit) != last; }, 150));
    QCOMPARE(Text(c.search_formula_edit), last);
  }

  void destroyingTheWindowEndsTheSearch() {
    std::atomic<int> calls{0};
    window_->Panels().search->SetCandidates([&calls] {
      ++calls;
      return std::string("A+B*C");
    });
    SetText(C().accuracy_edit, "101");
    Press();
    QVERIFY(WaitUntil([&] { return calls.load() > 20; }));
    window_.reset();
    const int after = calls.load();
    // Calls queued for the window are dropped, and no candidate is drawn.
    RunQueuedCalls();
    QVERIFY(!ShowsWithin([&] { return calls.load() != after; }, 100));
    QCOMPARE(calls.load(), after);
  }
};

QTEST_MAIN(SearchRunTest)
#include "search_run_test.moc"
