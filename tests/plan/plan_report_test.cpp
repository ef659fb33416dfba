/*
 * Tests PlanReport, which builds the published text box line by line. OpenWindow writes a window
 * header, AddRight or AddWrong completes that header with a finished plan, and Finish appends the
 * pending plan, an empty line, a summary counting all finished plans with their accuracy, the draw
 * line and the remark. The calls run in that order, and Clear empties the lines between reports.
 * The cases check how the lines-shown text limits the finished plans displayed, and how the
 * accuracy is written.
 */
#include "plan/plan_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "plan_test_support.h"

namespace lt {
namespace {

using test::G;
using test::U;

PublishTexts Publish(const char* lines_shown) {
  // Only the fifth text varies between the tests: the number of finished plan lines to show. The
  // others are fixed pieces that the report joins into its lines.
  return PublishTexts{G("岚栖"), G("对"), G("错"), G("准备..."), G(lines_shown), G("备注")};
}

const ReportDrawLine kDrawLine{"LOTTERY", "20180407-1254", "20374"};

// Three finished plans and a pending one.
std::string ThreePlansAndPending(const char* lines_shown) {
  PlanReport report(Publish(lines_shown));
  report.Clear();
  report.OpenWindow("1240", "1242");
  report.AddWrong(G("个位计划"), "01357", "1242", "11112", 3);
  report.OpenWindow("1243", "1245");
  report.AddRight(G("个位计划"), "13579", "1243", "11111", 1);
  report.OpenWindow("1244", "1246");
  report.AddRight(G("个位计划"), "14579", "1245", "11115", 2);
  // Finish gets the pending window 1246-1248, its digits and periods, right 2, wrong 1 and
  // accuracy 66.67, and the summary line repeats these.
  return U(report.Finish("1246", "1248", G("个位计划"), "23689", "0", 2, 1, 66.67f, kDrawLine));
}

struct ShownCase {
  const char* lines_shown;
  const char* shown;  // the lines before the empty line
};

TEST(PlanReportTest, ShowsTheSetNumberOfRecentPlansPlusThePendingOne) {
  const std::string w1 = "1240-1242|岚栖个位计划【01357】1242期〖11112〗错[3]\r\n";
  const std::string r2 = "1243-1245|岚栖个位计划【13579】1243期〖11111〗对[1]\r\n";
  const std::string r3 = "1244-1246|岚栖个位计划【14579】1245期〖11115〗对[2]\r\n";
  const std::string p = "1246-1248|岚栖个位计划【23689】准备...[0]\r\n";
  const std::string all = w1 + r2 + r3 + p;
  const std::string last2 = r2 + r3 + p;
  const std::string only_pending = p;
  // The text is read as a number cut towards zero, and 'abc' reads as 0. Any negative value hides
  // even the pending line, while 1e300 shows everything.
  const ShownCase cases[] = {
      {"10", all.c_str()},          // larger than the number of lines: all lines
      {"3", all.c_str()},           // exactly all finished plans
      {"2", last2.c_str()},         // the most recent two and the pending one
      {"0", only_pending.c_str()},  // only the pending line
      {"abc", only_pending.c_str()},
      {"2.9", last2.c_str()},       // cut towards zero
      {"-1", ""},                   // no line at all
      {"-0.5", ""},
      {"-100", ""},
      {"1e300", all.c_str()},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.lines_shown);
    // The summary counts every finished plan, shown or not.
    const std::string expected = std::string(c.shown) + "\r\n计划条数：3，正确2，错误1，准确率：66.67%\r\n" +
                                 "LOTTERY [20180407-1254] 开奖号码 【20374】\r\n\r\n备注";
    EXPECT_EQ(ThreePlansAndPending(c.lines_shown), expected);
  }
}

TEST(PlanReportTest, APendingPlanInsideAnOpenWindowTakesThatWindowsHeader) {
  PlanReport report(Publish("10"));
  report.OpenWindow("1250", "1252");
  report.AddRight(G("后二计划"), "12345", "1250", "00012", 1);
  report.OpenWindow("1251", "1253");  // the walk ended inside this window
  // Finish's window equals the one just opened, so the pending plan fills that header instead of
  // writing a second one.
  const std::string box =
      U(report.Finish("1251", "1253", G("后二计划"), "67890", "2", 1, 0, 100.0f, kDrawLine));
  EXPECT_EQ(box,
            "1250-1252|岚栖后二计划【12345】1250期〖00012〗对[1]\r\n"
            "1251-1253|岚栖后二计划【67890】准备...[2]\r\n"
            "\r\n计划条数：1，正确1，错误0，准确率：100%\r\n"
            "LOTTERY [20180407-1254] 开奖号码 【20374】\r\n\r\n备注");
}

TEST(PlanReportTest, NoFinishedPlanWritesNoAccuracyValue) {
  PlanReport report(Publish("10"));
  // With no accuracy, the summary writes a fixed text in place of the number and no percent sign.
  const std::string box = U(report.Finish("1254", "1256", G("个位计划"), "02347", "1", 0, 0, std::nullopt, kDrawLine));
  EXPECT_EQ(box,
            "1254-1256|岚栖个位计划【02347】准备...[1]\r\n"
            "\r\n计划条数：0，正确0，错误0，准确率：暂无\r\n"
            "LOTTERY [20180407-1254] 开奖号码 【20374】\r\n\r\n备注");
}

TEST(PlanReportTest, ClearStartsAnEmptyReport) {
  PlanReport report(Publish("10"));
  report.OpenWindow("0001", "0003");
  report.AddWrong(G("个位计划"), "", "0003", "11111", 3);
  report.Clear();
  EXPECT_EQ(report.lines(), "");
  report.OpenWindow("0004", "0006");
  // Only the header of the new window remains; the wrong plan added before Clear is gone.
  EXPECT_EQ(report.lines(), "0004-0006|");
}

struct AccuracyCase {
  float accuracy;
  const char* text;
};

TEST(PlanReportTest, AccuracyIsWrittenWithSixSignificantDigits) {
  // Trailing zeros are dropped as with printf's %g. So 100.0f gives '100', and the float nearest
  // 66.67 prints as '66.67' at six significant digits.
  const AccuracyCase cases[] = {{66.67f, "66.67"}, {100.0f, "100"}, {50.0f, "50"}, {0.0f, "0"}, {33.33f, "33.33"}};
  for (const AccuracyCase& c : cases) {
    SCOPED_TRACE(c.text);
    PlanReport report(Publish("10"));
    const std::string box = U(report.Finish("1", "2", "x", "1", "0", 1, 1, c.accuracy, kDrawLine));
    EXPECT_NE(box.find(std::string("，准确率：") + c.text + "%\r\n"), std::string::npos) << box;
  }
}

}  // namespace
}  // namespace lt
