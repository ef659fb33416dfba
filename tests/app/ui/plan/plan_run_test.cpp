// The start button runs the plan over the history in the grid with the
// settings in the controls and writes the report into 编辑框.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/ui/main/main_window.h"
#include "app/ui/widgets/colour_picker.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "main_window_fixture.h"
#include "support/draw_histories.h"
#include "ui_test_support.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;

namespace {

// Five draws, newest first: grid rows 1 to 5, issues 20240101-0005 down to
// 20240101-0001.
const DrawList kHistory = lt::test::NumberedDraws({"12345", "20374", "11111", "98765", "55555"});

}  // namespace

class PlanRunTest : public QObject, private MainWindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    MakeServices();
    const MainControls& c = MakeWindow(true);  // the initial settings: 定位, 十位

    LoadHistory(c, kHistory, 7);  // the oldest draw, 20240101-0001
    SetCaption(c.issue_label, "20240101-0005");
    SetCaption(c.lottery_label, G(u8"哈希分分彩"));

    SetSelection(c.position_combo, 0);  // 个位
    SetText(c.periods_edit, "3");
    SetText(c.signature_edit, "S");
    SetText(c.right_edit, "R");
    SetText(c.wrong_edit, "W");
    SetText(c.pending_edit, "P");
    SetText(c.remark_edit, G(u8"备注"));
  }
  void cleanup() { DestroyAll(); }

  void startButtonWritesTheReport_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("report");
    const QString tail = U(u8"哈希分分彩 [20240101-0005] 开奖号码 【12345】\r\n\r\n备注");
    // Ten plan digits hold every digit: every plan is right at once.
    const QString all_right =
        U(u8"0001-0003|S个位计划【0123456789】0002期〖98765〗R[1]\r\n"
          u8"0003-0005|S个位计划【0123456789】0003期〖11111〗R[1]\r\n"
          u8"0004-0006|S个位计划【0123456789】0004期〖20374〗R[1]\r\n"
          u8"0005-0007|S个位计划【0123456789】0005期〖12345〗R[1]\r\n"
          u8"0006-0008|S个位计划【0123456789】P[0]\r\n"
          u8"\r\n"
          u8"计划条数：4，正确4，错误0，准确率：100%\r\n");
    QTest::newRow("every plan right") << "10" << "10" << all_right + tail;
    QTest::newRow("only the pending line shown")
        << "10" << "0"
        << U(u8"0006-0008|S个位计划【0123456789】P[0]\r\n"
             u8"\r\n"
             u8"计划条数：4，正确4，错误0，准确率：100%\r\n") + tail;
    // No plan digits: the first window misses three times, the second is
    // still open at the newest draw.
    QTest::newRow("empty plans miss")
        << "0" << "10"
        << U(u8"0001-0003|S个位计划【】0004期〖20374〗W[3]\r\n"
             u8"0005-0007|S个位计划【】P[1]\r\n"
             u8"\r\n"
             u8"计划条数：1，正确0，错误1，准确率：0%\r\n") + tail;
  }
  void startButtonWritesTheReport() {
    QFETCH(QString, count);
    QFETCH(QString, lines);
    QFETCH(QString, report);
    const MainControls& c = window_->Controls();
    SetText(c.digits_edit, ToGbk(count));
    SetText(c.lines_edit, ToGbk(lines));
    QTest::mouseClick(c.run_button, Qt::LeftButton);
    QCOMPARE(FromGbk(Text(c.report_box)), report);
    // The report shows in the picker's colour.
    QCOMPARE(TextColour(c.report_box), window_->Controls().colour_picker->Colour() & 0xFFFFFFu);
  }

  void windowLabelsAreKeptAfterTheRun() {
    const MainControls& c = window_->Controls();
    SetText(c.digits_edit, "10");
    window_->RunPlan();
    QCOMPARE(window_->WindowStartLabel(), std::string("0006"));
    QCOMPARE(window_->WindowEndLabel(), std::string("0008"));
  }

  void aRunReplacesTheEarlierReport() {
    const MainControls& c = window_->Controls();
    SetText(c.digits_edit, "10");
    window_->RunPlan();
    const std::string first = Text(c.report_box);
    window_->RunPlan();
    QCOMPARE(Text(c.report_box), first);
    // Another plan type reads other draw characters: 五码 needs all five.
    window_->OnPlanTypeClicked(PlanType::kWuma);
    SetText(c.digits_edit, "0");
    window_->RunPlan();
    QVERIFY(FromGbk(Text(c.report_box)).contains(U(u8"S五星计划【】0004期〖20374〗W[3]")));
  }
};

QTEST_MAIN(PlanRunTest)
#include "plan_run_test.moc"
