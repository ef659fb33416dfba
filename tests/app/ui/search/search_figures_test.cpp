// The figures beside the three columns of 搜索列表框: found rows bring theirs
// from the search, restored rows get theirs from a worker when the list is
// filled (stale answers dropped), the candidates tried show while the search
// runs, and the option 检验窗口也须达到准确率 reaches the search.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QTreeWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/settings_store.h"
#include "app/ui/main/main_window.h"
#include "app/ui/search/search_list_figures.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/link_label.h"
#include "base/conversions.h"
#include "search/formula_score.h"
#include "search/search_engine.h"
#include "search/search_figures.h"
#include "search/search_list_figures_peer.h"
#include "search/search_window_fixture.h"
#include "ui_test_support.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;

namespace {

// The four figure cells of a row.
struct FigureCells {
  QString finished, chance, holdout, corrected_p;
  bool Empty() const { return finished.isEmpty() && chance.isEmpty() && holdout.isEmpty() && corrected_p.isEmpty(); }
  // Being computed: "—" in every cell.
  bool Pending() const {
    const QString dash = U(u8"—");
    return finished == dash && chance == dash && holdout == dash && corrected_p == dash;
  }
};

FigureCells Expected(const SearchFigureTexts& texts) {
  return {FromGbk(texts.finished), FromGbk(texts.chance), FromGbk(texts.holdout), FromGbk(texts.corrected_p)};
}

}  // namespace

class SearchFiguresTest : public QObject, private SearchWindowFixture {
  Q_OBJECT

 private:
  FigureCells Cells(int row) const {
    const QTreeWidgetItem* item = C().result_list->topLevelItem(row);
    return {item->text(kFinishedColumn), item->text(kChanceColumn), item->text(kHoldoutColumn),
            item->text(kCorrectedPColumn)};
  }

  SearchListFigures* Figures() const { return window_->findChild<SearchListFigures*>(QStringLiteral("SearchListFigures")); }
  // Requests made to the figures' worker, and its answers shown.
  std::uint64_t Requests() const { return SearchListFiguresTestPeer::Requests(*Figures()); }
  std::uint64_t AnswersShown() const { return SearchListFiguresTestPeer::AnswersShown(*Figures()); }

  // The settings the search reads from the controls now.
  SearchSettings CurrentSettings() const {
    const WindowControls& c = C();
    PlanSettingsTexts inputs;
    inputs.start_selection = Selection(c.verify_start_combo);
    inputs.periods = Text(c.periods_edit);
    inputs.count = Text(c.digits_edit);
    inputs.target = Text(c.accuracy_edit);
    inputs.type = window_->Panels().plan->CheckedType();
    inputs.position = EditText(c.position_combo);
    return SearchSettings{ParsePlanSettings(inputs)};
  }

  // The figures a restored formula should show for the controls' settings
  // and the grid's history.
  FigureCells RestoredExpected(const std::string& formula) const {
    const std::optional<SearchFigures> figures =
        FiguresOfFormula(*window_->History().Current(), formula, CurrentSettings());
    if (!figures) return {};
    return Expected(FigureTexts(*figures));
  }

  // Writes the 二码 and 三码 records and opens the settings file.
  void WriteFormulaLists() {
    QVERIFY(SettingsStore::Create("bz.ini"));
    QVERIFY(window_->Settings().Open("bz.ini"));
    QVERIFY(window_->Settings().WriteField(PlanTypeSettingsField(PlanType::kErma), ErmaRecord()));
    QVERIFY(window_->Settings().WriteField(PlanTypeSettingsField(PlanType::kSanma), G(u8"后三|90|2|8|#ABC+1#D-E")));
  }
  static std::string ErmaRecord() { return G(u8"后二|90|3|7|#A+B#C*D#E-1"); }

 private slots:
  // 最近40期 over 100 draws: the holdout window fits (87 draws).
  void init() { SetUpWindow(SearchHistory(100)); }
  void cleanup() { TearDownWindow(); }

  void theHeaderExplainsEveryColumn() {
    const QTreeWidget* list = C().result_list;
    QCOMPARE(list->columnCount(), static_cast<int>(kSearchListColumns));
    QSet<QString> tips;
    for (int column = 0; column < kSearchListColumns; ++column) {
      const QString tip = list->headerItem()->toolTip(column);
      QVERIFY2(!tip.isEmpty(), qPrintable(QString::number(column)));
      tips.insert(tip);
    }
    QCOMPARE(tips.size(), static_cast<int>(kSearchListColumns));
    // The layout's three columns keep their headings.
    QCOMPARE(list->headerItem()->text(1), U(u8"准确率"));
    QCOMPARE(list->headerItem()->text(kHoldoutColumn), U(u8"检验窗口"));
  }

  // One worker, every candidate accepted: candidate n was the n-th tried.
  void foundRowsShowTheirFigures() {
    const WindowControls& c = C();
    window_->Panels().search->SetCandidates(gate_->Source(), 1);
    SetText(c.accuracy_edit, "0");
    Press();
    gate_->Release(3);
    QVERIFY(WaitUntil([&] { return ItemCount(c.result_list) == 3; }));
    const DrawList history = *window_->History().Current();
    const SearchSettings settings = CurrentSettings();
    for (int row = 0; row < 3; ++row) {
      const std::string formula = ItemText(c.result_list, row, 0);
      const std::uint64_t n = 3 - static_cast<std::uint64_t>(row);
      QCOMPARE(formula, "1+" + IntToText(static_cast<std::int64_t>(n)));
      const ScoreCounts counts = ScoreFormula(formula, history, 43, settings);
      const SearchFigures want = FiguresOf(history, formula, settings, 43, counts.hits, counts.misses, n);
      const FigureCells cells = Cells(row);
      const FigureCells expected = Expected(FigureTexts(want));
      QCOMPARE(cells.finished, expected.finished);
      QCOMPARE(cells.chance, U(u8"87.5%"));  // five digits, one position, three periods
      QCOMPARE(cells.holdout, expected.holdout);
      QVERIFY(cells.holdout.endsWith(u'%'));
      QCOMPARE(cells.corrected_p, expected.corrected_p);
      // Column 1 is the search's accuracy, as before.
      QCOMPARE(QString::fromStdString(ItemText(c.result_list, row, 1)),
               QString::fromStdString(FloatToText(SearchAccuracy(counts.hits, counts.misses))));
    }
    Press();
  }

  void theCandidatesTriedShowWhileSearching() {
    const WindowControls& c = C();
    SetText(c.accuracy_edit, "101");  // nothing is listed
    QVERIFY(Caption(c.tried_label).empty());
    Press();
    auto tried = [&] {
      const QString text = FromGbk(Caption(c.tried_label));
      // "已试 1,234" and then the rate.
      if (!text.startsWith(U(u8"已试 "))) return -1LL;
      return text.mid(3).section(U(u8"（"), 0, 0).remove(QLatin1Char(',')).toLongLong();
    };
    QVERIFY(WaitUntil([&] { return tried() > 0; }));
    const long long first = tried();
    QVERIFY(WaitUntil([&] { return tried() > first; }));
    QVERIFY(window_->Panels().search->Search().Running());
    Press();
    QVERIFY(WaitRunDone());
    QVERIFY(WaitUntil(
        [&] { return tried() == static_cast<long long>(window_->Panels().search->Search().CandidatesTried()); }));
    // A new run counts from zero.
    window_->Panels().search->SetCandidates(gate_->Source(), 1);
    Press();
    QCOMPARE(FromGbk(Caption(c.tried_label)), U(u8"已试 0"));
    Press();
  }

  // The option is off at first; on, without a holdout window nothing could
  // be accepted, so the start is refused with the reason; off again the
  // search accepts as before.
  void theHoldoutOptionReachesTheSearch() {
    const WindowControls& c = C();
    QVERIFY(!c.holdout_check->isChecked());
    QCOMPARE(c.holdout_check->accessibleName(), U(u8"检验窗口也须达到准确率"));
    LoadHistory(SearchHistory(70), 1);  // 最近40期 over 70 draws: no holdout window
    SetText(c.accuracy_edit, "0");
    QTest::mouseClick(c.holdout_check, Qt::LeftButton);
    QVERIFY(c.holdout_check->isChecked());
    Press();
    QCOMPARE(services_->messages, QStringList{U(u8"开奖记录不足：检验窗口需要87期，现有70期，搜索未开始")});
    QVERIFY(!window_->Panels().search->Search().Running());
    QCOMPARE(window_->Panels().search->Search().CandidatesTried(), std::uint64_t{0});
    QCOMPARE(ItemCount(c.result_list), 0);
    QTest::mouseClick(c.holdout_check, Qt::LeftButton);
    Press();
    QVERIFY(WaitUntil([&] { return LinkCaption() == U(u8"搜索新公式"); }));
    QCOMPARE(ItemCount(c.result_list), 15);
    for (int row = 0; row < 15; ++row) QCOMPARE(Cells(row).holdout, U(u8"—"));
  }

  // A plan-type click fills the list from the settings file; the figures
  // follow from the worker, never during the click.
  void restoredRowsGetTheirFiguresAfterwards() {
    const WindowControls& c = C();
    WriteFormulaLists();
    window_->Panels().plan->OnPlanTypeClicked(PlanType::kErma);  // as a click on 二码, without running events
    QCOMPARE(ItemCount(c.result_list), 3);
    // The answer is a queued call: nothing but "—" shows before the event
    // loop runs.
    for (int row = 0; row < 3; ++row) QVERIFY(Cells(row).Pending());
    QVERIFY(WaitUntil([&] { return !Cells(2).Pending(); }));
    for (int row = 0; row < 3; ++row) {
      const std::string formula = ItemText(c.result_list, row, 0);
      const FigureCells want = RestoredExpected(formula);
      QVERIFY(!want.Empty());
      QCOMPARE(Cells(row).finished, want.finished);
      QCOMPARE(Cells(row).chance, want.chance);
      QCOMPARE(Cells(row).holdout, want.holdout);
      QCOMPARE(Cells(row).corrected_p, want.corrected_p);
      // Restored rows keep an empty column 1.
      QVERIFY(ItemText(c.result_list, row, 1).empty());
    }
    QCOMPARE(AnswersShown(), std::uint64_t{1});
    // The list saved to the settings file is what was restored, byte for byte.
    window_->SaveSettings();
    QCOMPARE(window_->Settings().ReadField(PlanTypeSettingsField(PlanType::kErma)), ErmaRecord());
  }

  // Changes made before the answer came make it stale: what shows is for the
  // settings, the history and the refill in force, and nothing older showed
  // on the way.
  void staleAnswersAreDropped_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("periods") << QStringLiteral("periods");
    QTest::newRow("count") << QStringLiteral("count");
    QTest::newRow("a new draw") << QStringLiteral("draw");
    QTest::newRow("a newer refill") << QStringLiteral("refill");
  }
  void staleAnswersAreDropped() {
    QFETCH(QString, change);
    const WindowControls& c = C();
    WriteFormulaLists();
    window_->Panels().plan->OnPlanTypeClicked(PlanType::kErma);  // periods 3, count 7
    const std::uint64_t requests = Requests();
    QCOMPARE(AnswersShown(), std::uint64_t{0});
    if (change == QLatin1String("periods")) SetText(c.periods_edit, "1");
    if (change == QLatin1String("count")) SetText(c.digits_edit, "2");
    if (change == QLatin1String("draw")) {
      DrawList history = SearchHistory(101, 99);  // other draws, one more
      LoadHistory(history, 1);
    }
    if (change == QLatin1String("refill")) window_->Panels().plan->OnPlanTypeClicked(PlanType::kSanma);
    const int rows = ItemCount(c.result_list);
    // The worker answers in the order asked, so an older answer's call ran
    // before the first figures showed.
    QVERIFY(WaitUntil([&] { return !Cells(rows - 1).Pending(); }));
    RunQueuedCalls();
    QVERIFY(Requests() > requests);
    QCOMPARE(AnswersShown(), std::uint64_t{1});
    for (int row = 0; row < rows; ++row) {
      const FigureCells want = RestoredExpected(ItemText(c.result_list, row, 0));
      QCOMPARE(Cells(row).finished, want.finished);
      QCOMPARE(Cells(row).chance, want.chance);
      QCOMPARE(Cells(row).holdout, want.holdout);
      QCOMPARE(Cells(row).corrected_p, want.corrected_p);
    }
  }

  // The target and the holdout option do not change the figures: no new
  // request; a later change of a setting they depend on does.
  void restoredFiguresFollowLaterChanges() {
    const WindowControls& c = C();
    WriteFormulaLists();
    QTest::mouseClick(c.plan_type_buttons[1], Qt::LeftButton);
    QVERIFY(WaitUntil([&] { return AnswersShown() == 1; }));
    const std::uint64_t requests = Requests();
    SetText(c.accuracy_edit, "50");
    QTest::mouseClick(c.holdout_check, Qt::LeftButton);
    RunQueuedCalls();  // the settings reach the figures when control is back in the event loop
    QCOMPARE(Requests(), requests);
    const QString before = Cells(0).chance;
    SetText(c.digits_edit, "3");
    QVERIFY(WaitUntil([&] { return AnswersShown() == 2; }));
    QVERIFY(Cells(0).chance != before);
    QCOMPARE(Cells(0).chance, RestoredExpected(ItemText(c.result_list, 0, 0)).chance);
    // Settings that cannot judge a formula leave the cells empty.
    SetText(c.periods_edit, "2.5");
    QVERIFY(WaitUntil([&] { return AnswersShown() == 3; }));
    for (int row = 0; row < 3; ++row) QVERIFY(Cells(row).Empty());
  }

  // When the history changes, restored rows show "—" at once, before their
  // figures for the new draws arrive: no figure of the previous draws stays
  // beside them.
  void restoredFiguresSayAtOnceWhenTheHistoryChanged() {
    const WindowControls& c = C();
    WriteFormulaLists();
    QTest::mouseClick(c.plan_type_buttons[1], Qt::LeftButton);
    QVERIFY(WaitUntil([&] { return AnswersShown() == 1; }));
    for (int row = 0; row < 3; ++row) QVERIFY(!Cells(row).Pending() && !Cells(row).Empty());
    LoadHistory(SearchHistory(100, 99), 1);  // other draws; no event handled yet
    for (int row = 0; row < 3; ++row) {
      QVERIFY(Cells(row).Pending());
      QVERIFY(!c.result_list->topLevelItem(row)->toolTip(kFinishedColumn).isEmpty());
    }
    QVERIFY(WaitUntil([&] { return AnswersShown() == 2; }));
    for (int row = 0; row < 3; ++row) {
      const FigureCells want = RestoredExpected(ItemText(c.result_list, row, 0));
      QCOMPARE(Cells(row).finished, want.finished);
      QCOMPARE(Cells(row).holdout, want.holdout);
      QCOMPARE(Cells(row).corrected_p, want.corrected_p);
    }
  }

  // After a switch of plan type (to one whose saved record is empty, so the
  // list keeps its rows) or of position, every row's figures are computed
  // again for the type and position shown, "—" until they arrive. Found rows
  // keep their accuracy, position and the candidates tried for the
  // correction.
  void aTypeOrPositionSwitchRecomputesEveryRow_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("三码, whose record is empty") << QStringLiteral("type");
    QTest::newRow("position 百位") << QStringLiteral("position");
  }
  void aTypeOrPositionSwitchRecomputesEveryRow() {
    QFETCH(QString, change);
    const WindowControls& c = C();
    window_->Panels().search->SetCandidates(gate_->Source(), 1);
    SetText(c.accuracy_edit, "0");
    Press();
    gate_->Release(3);
    QVERIFY(WaitUntil([&] { return ItemCount(c.result_list) == 3; }));
    Press();
    gate_->Open();  // the candidate in hand may still be listed
    QVERIFY(WaitRunDone());
    const int rows = ItemCount(c.result_list);
    QVERIFY(rows >= 3);
    QCOMPARE(Cells(0).chance, U(u8"87.5%"));  // 定位 十位, five digits, three periods
    std::vector<std::string> accuracies;
    for (int row = 0; row < rows; ++row) accuracies.push_back(ItemText(c.result_list, row, 1));

    if (change == QLatin1String("type")) {
      QTest::mouseClick(c.plan_type_buttons[2], Qt::LeftButton);  // 三码
      QCOMPARE(EditText(c.position_combo), G(u8"后三"));
    } else {
      SetSelection(c.position_combo, 2);  // 百位
    }
    // The rows stay, and at once none shows the figures of before.
    QCOMPARE(ItemCount(c.result_list), rows);
    for (int row = 0; row < rows; ++row) QVERIFY2(Cells(row).Pending(), qPrintable(Cells(row).chance));
    QVERIFY(WaitUntil([&] { return !Cells(0).Pending() && !Cells(rows - 1).Pending(); }));
    RunQueuedCalls();
    const DrawList history = *window_->History().Current();
    for (int row = 0; row < rows; ++row) {
      const std::string formula = ItemText(c.result_list, row, 0);
      std::optional<SearchFigures> want = FiguresOfFormula(history, formula, CurrentSettings());
      QVERIFY(want);
      // Candidate n was the n-th tried.
      const auto tried = static_cast<std::uint64_t>(rows - row);
      want->tried = tried;
      want->corrected_p = CorrectedPValue(want->p_value, tried);
      const FigureCells expected = Expected(FigureTexts(*want));
      QCOMPARE(Cells(row).finished, expected.finished);
      QCOMPARE(Cells(row).chance, expected.chance);
      QCOMPARE(Cells(row).holdout, expected.holdout);
      QCOMPARE(Cells(row).corrected_p, expected.corrected_p);
      QVERIFY(c.result_list->topLevelItem(row)->toolTip(kCorrectedPColumn).contains(
          U(u8"已试") + QString::number(tried) + U(u8"个")));
      QCOMPARE(ItemText(c.result_list, row, 1), accuracies[static_cast<std::size_t>(row)]);
      QCOMPARE(ItemText(c.result_list, row, 2), G(u8"十位"));
    }
    if (change == QLatin1String("type")) QCOMPARE(Cells(0).chance, U(u8"33.0%"));  // 1 - (1 - 1/8)^3
  }

  // A new search clears the list: an answer for the restored rows on its way
  // shows nowhere, and found rows get only their own figures.
  void aNewSearchDropsTheRestoredAnswer() {
    const WindowControls& c = C();
    WriteFormulaLists();
    window_->Panels().search->SetCandidates(gate_->Source(), 1);
    SetText(c.accuracy_edit, "0");
    window_->Panels().plan->OnPlanTypeClicked(PlanType::kErma);
    SetText(c.accuracy_edit, "0");
    window_->Panels().search->OnSearchLinkPressed();  // before the answer could arrive
    QCOMPARE(ItemCount(c.result_list), 0);
    gate_->Release(1);
    QVERIFY(WaitUntil([&] { return ItemCount(c.result_list) == 1; }));
    // The restored rows' answer may still be computed: it must show nowhere.
    QVERIFY(!ShowsWithin([&] { return AnswersShown() != 0; }, 100));
    QCOMPARE(AnswersShown(), std::uint64_t{0});
    QCOMPARE(ItemText(c.result_list, 0, 0), std::string("1+1"));
    QVERIFY(!Cells(0).Empty());
    QVERIFY(c.result_list->topLevelItem(0)->toolTip(kCorrectedPColumn).contains(U(u8"已试1个")));
    Press();
  }
};

QTEST_MAIN(SearchFiguresTest)
#include "search_figures_test.moc"
