// The 统计 page: after every plan run (the start button, a double-click on a
// search row) it shows the run's statistics and a chart of its outcomes.
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAreaSeries>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/ui/controls.h"
#include "app/ui/history_grid.h"
#include "app/ui/main_window.h"
#include "app/ui/stats_panel.h"
#include "ui_test_support.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;

namespace {

// Nine draws, newest first (grid rows 1 to 9). With the constant plan 13579
// a 个位 draw is right when its last digit is odd. Periods 1, start item 7
// (the draw of row 5): the run tests rows 4..1 (R W R R), the holdout window
// rows 8..5 (R W W R).
const DrawList kHistory = {
    {"20240101-0009", "11121", "00:09"}, {"20240101-0008", "21111", "00:08"}, {"20240101-0007", "11112", "00:07"},
    {"20240101-0006", "11111", "00:06"}, {"20240101-0005", "11111", "00:05"}, {"20240101-0004", "11112", "00:04"},
    {"20240101-0003", "24680", "00:03"}, {"20240101-0002", "13579", "00:02"}, {"20240101-0001", "00000", "00:01"},
};

// The blocks of a strip as "from-to" x ranges (its upper line goes up at
// `from` and down at `to`).
QStringList Blocks(const QAreaSeries* strip) {
  const QList<QPointF> line = strip->upperSeries()->points();
  QStringList blocks;
  for (qsizetype i = 0; i + 3 < line.size(); i += 4) {
    blocks << QString::number(line[i + 1].x()) + QLatin1Char('-') +
                  QString::number(line[i + 2].x());
  }
  return blocks;
}

}  // namespace

class StatsPageTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<TempWorkDir>();
    services_ = std::make_unique<FakeServices>();
    window_ = std::make_unique<MainWindow>(services_.get());
    window_->show();
    window_->OnMainWindowCreated();
    const MainControls& c = window_->Controls();
    c.grid->Model()->SetRows(kHistory);
    ClearItems(c.verify_start_combo);
    for (const char8_t* fixed : {u8"最近20期", u8"最近40期", u8"最近60期"}) AddItem(c.verify_start_combo, G(fixed));
    for (const DrawRecord& draw : kHistory) AddItem(c.verify_start_combo, draw.issue);
    SetSelection(c.verify_start_combo, 7);
    SetSelection(c.position_combo, 0);  // 个位
    SetText(c.periods_edit, "1");
    SetText(c.digits_edit, "5");
    SetText(c.formula_edit, "13579");
  }
  void cleanup() {
    window_.reset();
    dir_.reset();
  }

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

    // The chart: the accuracy after each plan, the flat baseline, the marks.
    StatsPanel* panel = c.stats_panel;
    const QList<QPointF> accuracy = panel->AccuracySeries()->points();
    QCOMPARE(accuracy.size(), 4);
    const double want[] = {100, 50, 200.0 / 3, 75};
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(accuracy[i].x(), i + 1.0);
      QVERIFY2(std::abs(accuracy[i].y() - want[i]) < 1e-9, qPrintable(QString::number(accuracy[i].y())));
    }
    const QList<QPointF> baseline = panel->BaselineSeries()->points();
    QCOMPARE(baseline.size(), 2);
    QCOMPARE(baseline[0].y(), 50.0);
    QCOMPARE(baseline[1].y(), 50.0);
    QCOMPARE(baseline[1].x(), 4.5);  // across the whole plan axis, 0.5 to 4.5
    // The strip: plans 1, 3 and 4 right (3 and 4 one block), plan 2 wrong.
    QCOMPARE(Blocks(panel->RightStrip()),
             (QStringList{QStringLiteral("0.5-1.5"), QStringLiteral("2.5-4.5")}));
    QCOMPARE(Blocks(panel->WrongStrip()), (QStringList{QStringLiteral("1.5-2.5")}));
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
    QCOMPARE(c.stats_panel->AccuracySeries()->points().size(), 5);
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
    QCOMPARE(c.stats_panel->AccuracySeries()->count(), 0);
    QCOMPARE(c.stats_panel->RightStrip()->upperSeries()->count(), 0);
    QCOMPARE(c.stats_panel->WrongStrip()->upperSeries()->count(), 0);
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
    QCOMPARE(c.stats_panel->AccuracySeries()->count(), 0);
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

  std::unique_ptr<TempWorkDir> dir_;
  std::unique_ptr<FakeServices> services_;
  std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(StatsPageTest)
#include "stats_page_test.moc"
