// The 统计 page: after every plan run (the start button, a double-click on a
// search row) it shows the run's statistics, what they stand on and a chart
// of its outcomes; when the history changes after the run it says that they
// belong to the previous draws.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/ui/main/main_window.h"
#include "app/ui/stats/stats_chart.h"
#include "app/ui/stats/stats_panel.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/history_model.h"
#include "main_window_fixture.h"
#include "support/draw_histories.h"
#include "ui_test_support.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;

namespace {

// Nine draws, newest first (grid rows 1 to 9). With the constant plan 13579
// a 个位 draw is right when its last digit is odd. Periods 1, start item 7
// (the draw of row 5): the run tests rows 4..1 (R W R R), the holdout window
// rows 8..5 (R W W R).
const DrawList kHistory = lt::test::NumberedDraws(
    {"11121", "21111", "11112", "11111", "11111", "11112", "24680", "13579", "00000"});

// The outcomes the chart shows, oldest first: 'R' right, 'W' wrong.
QString ChartOutcomes(const StatsChart* chart) {
  QString outcomes;
  for (int plan = 1; plan <= chart->Plans(); ++plan) {
    outcomes += chart->RightsAfter(plan) > chart->RightsAfter(plan - 1) ? u'R' : u'W';
  }
  return outcomes;
}

}  // namespace

class StatsPageTest : public QObject, private MainWindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    MakeServices();
    const MainControls& c = MakeWindow(true);
    LoadHistory(c, kHistory, 7);
    SetSelection(c.position_combo, 0);  // 个位
    SetText(c.periods_edit, "1");
    SetText(c.digits_edit, "5");
    SetText(c.formula_edit, "13579");
  }
  void cleanup() { DestroyAll(); }

  void theThirdTabPageIsTheStatisticsPage() {
    const MainControls& c = window_->Controls();
    QCOMPARE(c.tabs->count(), 3);
    QCOMPARE(c.tabs->tabText(2), U(u8"统计"));
    c.tabs->setCurrentIndex(2);
    QVERIFY(c.stats_panel->isVisible());
    QVERIFY(c.tabs->rect().contains(QRect(c.stats_panel->mapTo(c.tabs, QPoint(0, 0)), c.stats_panel->size())));
    // Before any run every figure reads "—".
    QCOMPARE(Label(u8"统计计划数标签"), U(u8"已完成计划：—"));
    QCOMPARE(Label(u8"统计检验窗口标签"), U(u8"检验窗口：—"));
  }

  void startButtonFillsThePage() {
    const MainControls& c = window_->Controls();
    QTest::mouseClick(c.run_button, Qt::LeftButton);
    QVERIFY(FromGbk(Text(c.report_box)).contains(U(u8"计划条数：4，正确3，错误1，准确率：75%")));
    QCOMPARE(Label(u8"统计计划数标签"), U(u8"已完成计划：4（对3，错1）"));
    QCOMPARE(Label(u8"统计准确率标签"), U(u8"准确率：75.0%"));
    QCOMPARE(Label(u8"统计随机基准标签"), U(u8"随机基准：50.0%"));
    QCOMPARE(Label(u8"统计概率标签"), U(u8"随机达到此成绩的概率：31%"));  // P(X >= 3) = 5/16
    QCOMPARE(Label(u8"统计最长连对标签"), U(u8"最长连对：2"));
    QCOMPARE(Label(u8"统计最长连错标签"), U(u8"最长连错：1"));
    QCOMPARE(Label(u8"统计当前标签"), U(u8"当前：+2"));
    QCOMPARE(Label(u8"统计检验窗口标签"), U(u8"检验窗口：对2，错2，准确率50.0%"));
    // A screen reader reads the figures as they are shown.
    QCOMPARE(Find<QLabel>(window_.get(), u8"统计当前标签")->accessibleName(), U(u8"当前：+2"));

    // What the figures stand on.
    QCOMPARE(Label(u8"统计彩种标签"), U(u8"彩种：") + FromGbk(Caption(c.lottery_label)));
    QCOMPARE(Label(u8"统计公式标签"), U(u8"公式：13579"));
    QCOMPARE(Label(u8"统计方案标签"), U(u8"方案：定位 个位，计划期数1，计划号数5"));
    QCOMPARE(Label(u8"统计验证期号标签"), U(u8"验证期号：20240101-0006至20240101-0009"));
    QCOMPARE(Label(u8"统计检验期号标签"), U(u8"检验期号：20240101-0002至20240101-0005"));

    // The chart: the run's outcomes in order against the chance.
    const StatsChart* chart = c.stats_panel->Chart();
    QVERIFY(chart->HasRun());
    QCOMPARE(ChartOutcomes(chart), QStringLiteral("RWRR"));
    QCOMPARE(chart->Chance(), 0.5);
    // The chart fills the page below the labels.
    QCOMPARE(chart->width(), c.stats_panel->width());
    QCOMPARE(chart->geometry().bottom(), c.stats_panel->rect().bottom());
    QVERIFY(chart->height() >= 200);
  }

  // A long formula is cut in the middle to the page's width; the whole text
  // is in the tooltip and read by a screen reader.
  void aLongFormulaIsElided() {
    const MainControls& c = window_->Controls();
    std::string formula = "13579";
    for (int i = 0; i < 15; ++i) formula += "+0*1";
    SetText(c.formula_edit, formula);
    window_->RunPlan();
    QCOMPARE(Label(u8"统计计划数标签"), U(u8"已完成计划：4（对3，错1）"));
    const QLabel* label = Find<QLabel>(window_.get(), u8"统计公式标签");
    QVERIFY(label->text().contains(QChar(0x2026)));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    QCOMPARE(label->toolTip(), U(u8"公式：") + QString::fromStdString(formula));
    QCOMPARE(label->accessibleName(), label->toolTip());
  }

  // Whatever changes the history after a run says at once that the report
  // and the figures are the previous draws'; the report text stays; the
  // next run makes them current again. The same draws again change nothing.
  void aChangedHistoryMarksTheFiguresAsPrevious_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stale");
    QTest::newRow("a load of other draws") << QStringLiteral("load") << true;
    QTest::newRow("a new draw not yet run") << QStringLiteral("draw") << true;
    QTest::newRow("a shorter history") << QStringLiteral("shorter") << true;
    QTest::newRow("the same draws loaded again") << QStringLiteral("same") << false;
  }
  void aChangedHistoryMarksTheFiguresAsPrevious() {
    QFETCH(QString, change);
    QFETCH(bool, stale);
    const MainControls& c = window_->Controls();
    c.tabs->setCurrentIndex(2);
    const QLabel* note = Find<QLabel>(window_.get(), u8"统计过期提示标签");
    QVERIFY(!note->isVisible());
    window_->RunPlan();
    QVERIFY(!note->isVisible());
    const std::string report = Text(c.report_box);
    const QString figures = Label(u8"统计计划数标签");
    const int chart_top = c.stats_panel->Chart()->y();

    HistoryModel* model = c.grid->Model();
    if (change == QLatin1String("load")) {
      model->SetRows(lt::test::NumberedDraws({"22222", "21111", "11112", "11111", "11111", "11112", "24680",
                                              "13579", "00000"}));
    } else if (change == QLatin1String("draw")) {
      DrawList more = kHistory;
      more.insert(more.begin(), DrawRecord{"20240101-0010", "33333", "00:10"});
      model->InsertNewest(std::make_shared<const DrawList>(std::move(more)));
    } else if (change == QLatin1String("shorter")) {
      model->SetRows(DrawList(kHistory.begin(), kHistory.end() - 1));
    } else {
      DrawList again = kHistory;
      for (DrawRecord& draw : again) draw.time = "23:59";  // the times do not enter the figures
      model->SetRows(again);
    }
    // At once, before any event is handled.
    QCOMPARE(note->isVisible(), stale);
    QCOMPARE(c.stats_panel->Stale(), stale);
    if (stale) {
      QVERIFY(note->text().contains(U(u8"之前")));
      QCOMPARE(note->accessibleName(), note->text());
      // The note sits above the figures, which move down for it.
      QVERIFY(note->geometry().bottom() < Find<QLabel>(window_.get(), u8"统计计划数标签")->y());
      QVERIFY(c.stats_panel->Chart()->y() > chart_top);
    }
    QCOMPARE(Text(c.report_box), report);
    QCOMPARE(Label(u8"统计计划数标签"), figures);

    window_->RunPlan();
    QVERIFY(!note->isVisible());
    QCOMPARE(c.stats_panel->Chart()->y(), chart_top);
  }

  // Before any run, and after a refused one, there are no figures to be
  // stale: a new history shows no note.
  void noNoteWithoutFigures() {
    const MainControls& c = window_->Controls();
    c.tabs->setCurrentIndex(2);
    const QLabel* note = Find<QLabel>(window_.get(), u8"统计过期提示标签");
    c.grid->Model()->SetRows(lt::test::NumberedDraws({"12345", "54321"}));
    QVERIFY(!note->isVisible());
    SetText(c.periods_edit, "0");
    window_->RunPlan();
    c.grid->Model()->SetRows(kHistory);
    QVERIFY(!note->isVisible());
  }

  void aShorterHistoryHasNoHoldoutWindow() {
    // Start item 8 tests rows 5..1 (R R W R R); the holdout window would need
    // eleven draws.
    const MainControls& c = window_->Controls();
    SetSelection(c.verify_start_combo, 8);
    window_->RunPlan();
    QCOMPARE(Label(u8"统计计划数标签"), U(u8"已完成计划：5（对4，错1）"));
    QCOMPARE(Label(u8"统计当前标签"), U(u8"当前：+2"));
    QCOMPARE(Label(u8"统计检验窗口标签"), U(u8"检验窗口：记录不足"));
    QCOMPARE(Label(u8"统计检验期号标签"), U(u8"检验期号：记录不足"));
    QCOMPARE(c.stats_panel->Chart()->Plans(), 5);
  }

  void aRefusedRunEmptiesThePage() {
    const MainControls& c = window_->Controls();
    window_->RunPlan();
    SetText(c.periods_edit, "2.5");
    window_->RunPlan();
    QCOMPARE(FromGbk(Text(c.report_box)), U(u8"计划期数必须是不小于1的整数！"));
    QCOMPARE(Label(u8"统计计划数标签"), U(u8"已完成计划：—"));
    QCOMPARE(Label(u8"统计准确率标签"), U(u8"准确率：—"));
    QCOMPARE(Label(u8"统计当前标签"), U(u8"当前：—"));
    QCOMPARE(Label(u8"统计公式标签"), U(u8"公式：—"));
    QCOMPARE(Label(u8"统计验证期号标签"), U(u8"验证期号：—"));
    QVERIFY(!c.stats_panel->Chart()->HasRun());
    QCOMPARE(c.stats_panel->Chart()->Plans(), 0);
  }

  void aRunWithNoFinishedPlanShowsADash() {
    // The newest issue as start: nothing is tested.
    const MainControls& c = window_->Controls();
    SetSelection(c.verify_start_combo, 3);
    window_->RunPlan();
    QCOMPARE(Label(u8"统计计划数标签"), U(u8"已完成计划：0（对0，错0）"));
    QCOMPARE(Label(u8"统计准确率标签"), U(u8"准确率：—"));
    QCOMPARE(Label(u8"统计概率标签"), U(u8"随机达到此成绩的概率：100%"));
    QCOMPARE(Label(u8"统计当前标签"), U(u8"当前：0"));
    QCOMPARE(Label(u8"统计验证期号标签"), U(u8"验证期号：—"));
    QVERIFY(c.stats_panel->Chart()->HasRun());
    QCOMPARE(c.stats_panel->Chart()->Plans(), 0);
  }

  void doubleClickOnASearchRowFillsThePage() {
    const MainControls& c = window_->Controls();
    SetText(c.formula_edit, "24680");  // the plan 02468: right only on the draw 11112
    window_->RunPlan();
    QCOMPARE(Label(u8"统计计划数标签"), U(u8"已完成计划：4（对1，错3）"));
    const int row = InsertItem(c.result_list, "13579");
    SetItemText(c.result_list, row, 2, G(u8"个位"));
    c.result_list->setCurrentItem(c.result_list->topLevelItem(row));
    window_->OnResultDoubleClicked();
    QCOMPARE(Text(c.formula_edit), std::string("13579"));
    QCOMPARE(Label(u8"统计计划数标签"), U(u8"已完成计划：4（对3，错1）"));
  }

 private:
  QString Label(std::u8string_view name) const { return Find<QLabel>(window_.get(), name)->text(); }
};

QTEST_MAIN(StatsPageTest)
#include "stats_page_test.moc"
