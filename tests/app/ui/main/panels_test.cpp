// The panels of the main window build their own controls and work with
// the links they are given: a panel can be made, driven and checked without
// the window or the other panels.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "app/core/settings_records.h"
#include "app/core/settings_store.h"
#include "app/ui/plan/plan_panel.h"
#include "app/ui/publish/publish_panel.h"
#include "app/ui/stats/stats_panel.h"
#include "app/ui/widgets/colour_picker.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/history_model.h"
#include "app/ui/widgets/qt_text.h"
#include "base/conversions.h"
#include "main_window_fixture.h"
#include "plan/plan_run.h"
#include "plan/plan_type.h"
#include "support/draw_histories.h"
#include "support/plan_settings_of.h"
#include "ui_test_support.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;

class PanelsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<TempWorkDir>();
    host_ = std::make_unique<QWidget>();
    QVERIFY(SettingsStore::Create("panels.ini"));
    QVERIFY(settings_.Open("panels.ini"));
  }
  void cleanup() {
    host_.reset();
    settings_.Close();
    dir_.reset();
  }

  // The plan panel reads its boxes into one value as they change and
  // announces each new value once; a text that reads as the same value
  // announces nothing.
  void planPanelAnnouncesItsSettings() {
    PlanPanel::Links links;
    links.complete_input = [](PlanRunInput&) {};
    links.show_formulas = [](const std::vector<std::string>&, const std::string&) {};
    HistorySource history_source;
    PlanPanel panel(settings_, &history_source,
                    {new QPlainTextEdit(host_.get()), new StatsPanel(host_.get()), new QPushButton(host_.get())},
                    std::move(links), host_.get());
    const PlanBoxes& c = panel.Boxes();
    QSignalSpy changes(&panel, &PlanPanel::settingsChanged);

    SetText(c.periods_edit, "4");
    QCOMPARE(changes.count(), 1);
    QCOMPARE(panel.Settings().periods, std::int64_t{4});
    SetText(c.periods_edit, "4.0");  // the same whole number
    QCOMPARE(changes.count(), 1);
    SetText(c.digits_edit, "6.9");
    QCOMPARE(changes.count(), 2);
    QCOMPARE(panel.Settings().count, 6);
    SetText(c.accuracy_edit, "abc");
    QCOMPARE(panel.Settings().target, 0.0);
    SetText(c.periods_edit, "2.5");
    QCOMPARE(panel.Settings().problem, PlanSettingsProblem::kPeriods);
    const int before = changes.count();
    panel.OnPlanTypeClicked(PlanType::kErma);
    QVERIFY(changes.count() > before);
    QCOMPARE(panel.Settings().type, PlanType::kErma);
    QCOMPARE(panel.Settings().position, EditText(c.position_combo));
    // What the panel holds is what one reading of the boxes gives.
    PlanSettingsTexts texts;
    texts.start_selection = Selection(c.verify_start_combo);
    texts.target = Text(c.accuracy_edit);
    texts.periods = Text(c.periods_edit);
    texts.count = Text(c.digits_edit);
    texts.type = PlanType::kErma;
    texts.position = EditText(c.position_combo);
    QVERIFY(panel.Settings() == ParsePlanSettings(texts));
  }

  // The plan run takes what other panels hold only through its link: the
  // formula, the publish texts and the labels arrive there and nowhere else.
  void planPanelRunsWithWhatItsLinkGives() {
    int completions = 0;
    PlanPanel::Links links;
    links.complete_input = [&completions](PlanRunInput& input) {
      ++completions;
      input.formula = "A";
      input.publish.signature = "S";
      input.publish.right_marker = "R";
      input.publish.wrong_marker = "W";
      input.publish.pending_marker = "P";
      input.publish.lines_shown = "10";
      input.lottery = "L";
      input.issue_label = "20240101-0003";
    };
    links.show_formulas = [](const std::vector<std::string>&, const std::string&) {};
    const DrawList history = lt::test::NumberedDraws({"12345", "20374", "11111"});
    HistorySource history_source;
    auto* report = new QPlainTextEdit(host_.get());
    auto* run_button = new QPushButton(host_.get());
    PlanPanel panel(settings_, &history_source, {report, new StatsPanel(host_.get()), run_button}, std::move(links),
                    host_.get());
    const PlanBoxes& c = panel.Boxes();
    history_source.Announce(std::make_shared<const DrawList>(history), HistoryChange::kReplaced);

    // The verification-start list as a load leaves it; after the three fixed
    // items, the oldest draw is selected.
    for (const char8_t* fixed : {u8"最近20期", u8"最近40期", u8"最近60期"}) AddItem(c.verify_start_combo, G(fixed));
    for (const DrawRecord& draw : history) AddItem(c.verify_start_combo, draw.issue);
    SetSelection(c.verify_start_combo, 5);
    SetSelection(c.position_combo, 0);      // 个位: digit A is the units digit
    SetText(c.periods_edit, "1");
    SetText(c.digits_edit, "1");

    QTest::mouseClick(run_button, Qt::LeftButton);
    QCOMPARE(completions, 1);
    // The report is the engine's for the panel's own settings plus exactly
    // what the link gave.
    PlanRunInput expected;
    std::vector<std::string> items = {G(u8"最近20期"), G(u8"最近40期"), G(u8"最近60期")};
    for (const DrawRecord& draw : history) items.push_back(draw.issue);
    expected.start.item_count = items.size();
    expected.start.item = [&items](std::size_t k) { return items[k]; };
    expected.settings = lt::test::SettingsOf(5, "1", "1", PlanType::kDingwei, G(u8"个位"));
    expected.formula = "A";
    expected.publish = {"S", "R", "W", "P", "10", ""};
    expected.lottery = "L";
    expected.issue_label = "20240101-0003";
    const PlanRunResult result = lt::RunPlan(history, expected);
    QVERIFY2(result.walked, result.report.c_str());
    QCOMPARE(FromGbk(Text(report)), FromGbk(result.report));
    QVERIFY(result.report.find(G(u8"|S个位计划【")) != std::string::npos);
    QVERIFY(result.report.find("L [20240101-0003]") != std::string::npos);
    QCOMPARE(panel.WindowStartLabel(), result.window_start_label);
  }

  // A restored plan-type record hands its formulas to the link, with the
  // position the record selected.
  void planPanelHandsRestoredFormulasToItsLink() {
    settings_.GoToFirstRecord();
    QVERIFY(settings_.WriteField(PlanTypeSettingsField(PlanType::kErma),
                                 G(u8"后二|85|2|6|#A+B#C*7")));
    std::vector<std::string> shown;
    std::string shown_position;
    int calls = 0;
    PlanPanel::Links links;
    links.complete_input = [](PlanRunInput&) {};
    links.show_formulas = [&](const std::vector<std::string>& formulas, const std::string& position) {
      ++calls;
      shown = formulas;
      shown_position = position;
    };
    HistorySource history_source;
    PlanPanel panel(settings_, &history_source,
                    {new QPlainTextEdit(host_.get()), new StatsPanel(host_.get()), new QPushButton(host_.get())},
                    std::move(links), host_.get());
    const PlanBoxes& c = panel.Boxes();

    panel.OnPlanTypeClicked(PlanType::kErma);
    QCOMPARE(calls, 1);
    QCOMPARE(shown, (std::vector<std::string>{"A+B", "C*7"}));
    QCOMPARE(shown_position, G(u8"后二"));
    QVERIFY(Checked(c.plan_type_buttons[static_cast<std::size_t>(PlanType::kErma)]));
    QCOMPARE(Text(c.accuracy_edit), std::string("85"));
    QCOMPARE(Text(c.digits_edit), std::string("6"));
    QCOMPARE(panel.PlanTypeRecordText({"X"}), G(u8"后二|85|2|6|#X"));
  }

  // The publish panel's record and its restore are each other's inverse,
  // with the lottery given from outside.
  void publishPanelRecordRoundTrips() {
    PublishPanel panel(&services_, host_.get());
    const std::string record = G(u8"哈希分分彩|A*B+3|255|7|签名|好|备注一行|坏|等");
    panel.Restore(*ParseConfigRecord(record));
    QCOMPARE(panel.Formula(), std::string("A*B+3"));
    QCOMPARE(panel.Texts().remark, G(u8"备注一行"));
    QCOMPARE(FormatConfigRecord(panel.Record(G(u8"哈希分分彩"))), record);
    panel.SetFormula("C-D");
    QCOMPARE(Text(Find<QLineEdit>(&panel, u8"计划公式编辑框")), std::string("C-D"));
    // The colour picker colours the panel's own report box.
    auto* picker = Find<ColourPicker>(&panel, u8"颜色选择器1");
    QCOMPARE(TextColour(panel.ReportBox()), picker->Colour() & 0xFFFFFFu);
  }

 private:
  std::unique_ptr<TempWorkDir> dir_;
  FakeServices services_;
  std::unique_ptr<QWidget> host_;
  SettingsStore settings_;
};

QTEST_MAIN(PanelsTest)
#include "panels_test.moc"
