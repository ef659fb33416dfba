/*
 * Tests RunPlan, which checks the settings and the chosen verification-start item against the
 * history. It then walks from that issue towards the newest draw, deciding each plan window right
 * or wrong, and returns the report, the counts, the accuracy, the pending plan and new window
 * labels. RunSetup turns the settings into a PlanRunInput, and two helpers cut the report into its
 * shown lines and its summary line. UpdateWindowLabels, IssueSuffix and PlanRunGate, which keeps
 * runs from overlapping and replays requests made during a run, are tested last.
 */
#include "plan/plan_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "plan_test_support.h"

namespace lt {
namespace {

using test::G;
using test::History;
using test::StartItems;
using test::U;

// Passed as the last publish text, which the report places after the draw line.
const char* const kRemark = "岚栖计划软件提供，计划供参考。";

// Defaults for a walk. A start_index of -1 selects no item, which RunPlan refuses, so every
// walking test sets it.
struct RunSetup {
  std::string periods = "3";
  std::string count = "5";
  std::string formula = "13579";  // a constant plan 13579: odd units digits are right
  PlanType type = PlanType::kDingwei;
  std::string position = "个位";
  std::string lines_shown = "10";
  int start_index = -1;

  // The items list stands for the verification-start choices. Passing it separately lets the
  // refusal tests shorten or pad it so that it disagrees with the history.
  PlanRunResult On(const DrawList& history, const std::vector<std::string>& items) const {
    PlanRunInput in;
    in.start = VerificationStart::Over(items);
    in.settings = test::SettingsOf(start_index, periods, count, type, G(position));
    in.formula = formula;
    in.publish = PublishTexts{G("岚栖"), G("对"), G("错"), G("准备..."), lines_shown, G(kRemark)};
    in.lottery = G("币安比特币分分彩");
    // The newest draw's issue sits at the front of the history. An empty history gets an empty
    // label, since front() on an empty container is undefined.
    in.issue_label = history.empty() ? std::string() : history.front().issue;
    // Window labels as shown before the run; a refused run must hand them back unchanged.
    in.window_start_label = "LAST";
    in.window_end_label = "LABEL";
    return RunPlan(history, in);
  }
  // The ordinary case: the start list built for this same history.
  PlanRunResult On(const DrawList& history) const { return On(history, StartItems(history)); }
};

// The item of the verification-start list that holds history row `row`.
int ItemOfRow(int row) { return row + 2; }

// The report lines shown before the empty line, in UTF-8.
std::vector<std::string> ShownLines(const std::string& gbk_box) {
  const std::string box = U(gbk_box);
  std::vector<std::string> lines;
  std::size_t at = 0;
  // Lines end at each CRLF. The first empty line (end equal to at) separates the shown plans from
  // the summary, and text after the last CRLF is not taken.
  while (true) {
    const std::size_t end = box.find("\r\n", at);
    if (end == std::string::npos || end == at) break;
    lines.push_back(box.substr(at, end - at));
    // Skip the two-character CRLF.
    at = end + 2;
  }
  return lines;
}

std::string SummaryLine(const std::string& gbk_box) {
  const std::string box = U(gbk_box);
  const std::size_t at = box.find("计划条数：");
  if (at == std::string::npos) return "";
  // When no CRLF follows the summary, find gives npos and substr clamps the length, so the rest of
  // the box is taken.
  return box.substr(at, box.find("\r\n", at) - at);
}

TEST(PlanRunTest, ReproducesThePublishedExampleReport) {
  // Periods 3, 定位 个位, started at the issue 1249; the formula DB*97+49
  // gives 01357 for the draw 03570, 14579 for 48219 and 23689 for 20374.
  RunSetup run;
  run.formula = "DB*97+49";
  run.start_index = ItemOfRow(6);  // 20180407-1249
  const PlanRunResult r = run.On(test::ExampleHistory());
  ASSERT_TRUE(r.walked);
  EXPECT_EQ(U(r.report), test::kExampleReport);
  // After the walk, the labels name the pending window, not the window the run started from.
  EXPECT_EQ(r.window_start_label, "1255");
  EXPECT_EQ(r.window_end_label, "1257");
  EXPECT_EQ(r.right, 1);
  EXPECT_EQ(r.wrong, 1);
  EXPECT_EQ(r.pending_digits, "23689");
  EXPECT_EQ(r.pending_periods, "0");
  ASSERT_TRUE(r.accuracy.has_value());
  EXPECT_EQ(*r.accuracy, 50.0f);
}

// One walk: a history built from codes that end at issue newest_suffix, started at the item of
// start_row, where row 1 is the newest draw.
struct WalkCase {
  const char* name;
  RunSetup run;
  int newest_suffix;
  std::vector<std::string> codes;  // newest first
  int start_row;                   // the selected issue's history row
  std::vector<std::string> lines;  // shown lines
  const char* summary;
  const char* start_label;
  const char* end_label;
  const char* pending_periods;
};

// Only the plan fields vary between cases; start_index stays -1 until the caller picks a row.
RunSetup With(const char* formula, const char* count = "5", const char* periods = "3",
         PlanType type = PlanType::kDingwei, const char* position = "个位") {
  RunSetup run;
  run.formula = formula;
  run.count = count;
  run.periods = periods;
  run.type = type;
  run.position = position;
  return run;
}

TEST(PlanRunTest, WalksFromAnIssueItemTowardsTheNewestDraw) {
  // Traced for the second case: row 4 is issue 1253, so the first window is labelled 1253-1255.
  // Draws 1254 (units 4) and 1255 (units 2) miss 13579, and 1256 (units 1) hits it in period 3, so
  // the next window starts at 1257. The pending number is the newest suffix minus the pending
  // window's start plus one: 1256 − 1257 + 1 = 0 here, and 1256 − 1255 + 1 = 2 in the fourth case.
  const WalkCase cases[] = {
      {"the newest issue as start: only the pending plan, made from the newest draw",
       With("ABCDE"), 1254, {"20374", "11111"}, 1,
       {"1254-1256|岚栖个位计划【02347】准备...[1]"},
       "计划条数：0，正确0，错误0，准确率：暂无", "1254", "1256", "1"},
      {"a window decided right by the newest draw", With("13579"), 1256, {"00001", "00002", "00004", "00000"}, 4,
       {"1253-1255|岚栖个位计划【13579】1256期〖00001〗对[3]", "1257-1259|岚栖个位计划【13579】准备...[0]"},
       "计划条数：1，正确1，错误0，准确率：100%", "1257", "1259", "0"},
      {"a window decided wrong by the newest draw", With("13579"), 1256, {"00008", "00002", "00004", "00000"}, 4,
       {"1253-1255|岚栖个位计划【13579】1256期〖00008〗错[3]", "1257-1259|岚栖个位计划【13579】准备...[0]"},
       "计划条数：1，正确0，错误1，准确率：0%", "1257", "1259", "0"},
      {"a later window still open after two misses", With("13579"), 1256, {"00002", "00004", "00001", "00000"}, 4,
       {"1253-1255|岚栖个位计划【13579】1254期〖00001〗对[1]", "1255-1257|岚栖个位计划【13579】准备...[2]"},
       "计划条数：1，正确1，错误0，准确率：100%", "1255", "1257", "2"},
      {"the first window of an issue start still open after two misses", With("13579"), 1254,
       {"00002", "00004", "00000"}, 3,
       {"1252-1254|岚栖个位计划【13579】准备...[3]"}, "计划条数：0，正确0，错误0，准确率：暂无", "1252", "1254", "3"},
      {"a window decided by draw 1440 wraps to the next day", With("13579"), 1440, {"00001", "00000"}, 2,
       {"1439-0001|岚栖个位计划【13579】1440期〖00001〗对[1]", "0001-0003|岚栖个位计划【13579】准备...[1440]"},
       "计划条数：1，正确1，错误0，准确率：100%", "0001", "0003", "1440"},
      {"五码: right only when all five digits are among the plan", With("01234", "5", "1", PlanType::kWuma, "五星"),
       1254, {"00000", "43215", "43210", "99999"}, 4,
       {"1251-1251|岚栖五星计划【01234】1252期〖43210〗对[1]", "1253-1253|岚栖五星计划【01234】1253期〖43215〗错[1]",
        "1254-1254|岚栖五星计划【01234】1254期〖00000〗对[1]", "1255-1255|岚栖五星计划【01234】准备...[0]"},
       "计划条数：3，正确2，错误1，准确率：66.67%", "1255", "1255", "0"},
      {"count 10: every plan holds all digits and is right in its first period", With("13579", "10"), 1254,
       {"20374", "20378", "99990", "55555"}, 4,
       {"1251-1253|岚栖个位计划【0123456789】1252期〖99990〗对[1]",
        "1253-1255|岚栖个位计划【0123456789】1253期〖20378〗对[1]",
        "1254-1256|岚栖个位计划【0123456789】1254期〖20374〗对[1]",
        "1255-1257|岚栖个位计划【0123456789】准备...[0]"},
       "计划条数：3，正确3，错误0，准确率：100%", "1255", "1257", "0"},
      {"count 0: empty plans, every window wrong", With("13579", "0", "2"), 1254,
       {"11111", "11111", "11111", "11111", "11111"}, 5,
       {"1250-1251|岚栖个位计划【】1252期〖11111〗错[2]", "1253-1254|岚栖个位计划【】1254期〖11111〗错[2]",
        "1255-1256|岚栖个位计划【】准备...[0]"},
       "计划条数：2，正确0，错误2，准确率：0%", "1255", "1256", "0"},
      {"two of three right", With("13579", "5", "1"), 1254, {"00003", "00002", "00001", "00000"}, 4,
       {"1251-1251|岚栖个位计划【13579】1252期〖00001〗对[1]", "1253-1253|岚栖个位计划【13579】1253期〖00002〗错[1]",
        "1254-1254|岚栖个位计划【13579】1254期〖00003〗对[1]", "1255-1255|岚栖个位计划【13579】准备...[0]"},
       "计划条数：3，正确2，错误1，准确率：66.67%", "1255", "1255", "0"},
      {"one right one wrong", With("13579", "5", "1"), 1254, {"00002", "00001", "00000"}, 3,
       {"1252-1252|岚栖个位计划【13579】1253期〖00001〗对[1]", "1254-1254|岚栖个位计划【13579】1254期〖00002〗错[1]",
        "1255-1255|岚栖个位计划【13579】准备...[0]"},
       "计划条数：2，正确1，错误1，准确率：50%", "1255", "1255", "0"},
      {"二码 百十位 needs both 3 and 7", With("37", "2", "1", PlanType::kErma, "百十位"), 1254,
       {"20374", "20384", "00000"}, 3,
       {"1252-1252|岚栖百十位计划【37】1253期〖20384〗错[1]", "1254-1254|岚栖百十位计划【37】1254期〖20374〗对[1]",
        "1255-1255|岚栖百十位计划【37】准备...[0]"},
       "计划条数：2，正确1，错误1，准确率：50%", "1255", "1255", "0"},
      {"three-digit issue numbers are padded", With("13579", "5", "2"), 288, {"00001", "00002", "00000"}, 3,
       {"0286-0287|岚栖个位计划【13579】0288期〖00001〗对[2]", "0289-0290|岚栖个位计划【13579】准备...[0]"},
       "计划条数：1，正确1，错误0，准确率：100%", "0289", "0290", "0"},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the 288 case builds three-digit issue numbers, and the report still pads them to four.
    const bool three_digits = c.newest_suffix == 288;
    const DrawList history = History(c.newest_suffix, c.codes, "20180407", three_digits ? 3 : 4);
    RunSetup run = c.run;
    // The case gives a history row, and the start list holds that row two items further on.
    run.start_index = ItemOfRow(c.start_row);
    const PlanRunResult r = run.On(history);
    ASSERT_TRUE(r.walked) << U(r.report);
    EXPECT_EQ(ShownLines(r.report), c.lines);
    EXPECT_EQ(SummaryLine(r.report), c.summary);
    EXPECT_EQ(r.window_start_label, c.start_label);
    EXPECT_EQ(r.window_end_label, c.end_label);
    EXPECT_EQ(r.pending_periods, c.pending_periods);
  }
}

TEST(PlanRunTest, TwoOfThreeRightIsHeldInSinglePrecision) {
  const DrawList history = History(1254, {"00003", "00002", "00001", "00000"});
  RunSetup run = With("13579", "5", "1");
  run.start_index = ItemOfRow(4);
  const PlanRunResult r = run.On(history);
  ASSERT_TRUE(r.accuracy.has_value());
  // The result is compared with the float 66.67f rather than 200/3, so the accuracy is held
  // rounded to two places in single precision.
  EXPECT_EQ(*r.accuracy, 66.67f);
  EXPECT_EQ(r.right, 2);
  EXPECT_EQ(r.wrong, 1);
}

// Row r of a 70-row history: code "9RRR9". With the formula ABCDE and count 4
// every plan starts from 9 and 0, so every draw is right in its first period.
DrawList SeventyRows() {
  std::vector<std::string> codes;
  for (int row = 1; row <= 70; ++row) {
    char code[8];
    // Row 24 gives '90249', which formula ABCDE with count 4 turns into plan 0249. Every code ends
    // in 9, so each plan is right in its first period.
    std::snprintf(code, sizeof code, "9%03d9", row);
    codes.push_back(code);
  }
  // Newest first: row 1, code 90019, is issue 1300, so row 23 is issue 1278, as in the first
  // expected line.
  return History(1300, codes);
}

struct FixedCase {
  int index;
  const char* first_line;
  const char* summary;
};

TEST(PlanRunTest, FixedChoicesStartFromTheirTableRows) {
  // Item 22/42/62 labels the first window, row 23/43/63 is tested first and
  // the first plan (formula ABCDE, count 4) comes from row 24/44/64.
  const FixedCase cases[] = {
      {0, "1281-1283|岚栖个位计划【0249】1278期〖90239〗对[1]", "计划条数：23，正确23，错误0，准确率：100%"},
      {1, "1261-1263|岚栖个位计划【0149】1258期〖90439〗对[1]", "计划条数：43，正确43，错误0，准确率：100%"},
      {2, "1241-1243|岚栖个位计划【0469】1238期〖90639〗对[1]", "计划条数：63，正确63，错误0，准确率：100%"},
  };
  const DrawList history = SeventyRows();
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.index);
    RunSetup run = With("ABCDE", "4");
    run.lines_shown = "100";
    // Indices 0 to 2 are the fixed choices, not issue items. With one window per tested draw, rows
    // 23, 43 or 63 down to row 1 give 23, 43 or 63 right plans.
    run.start_index = c.index;
    const PlanRunResult r = run.On(history);
    ASSERT_TRUE(r.walked) << U(r.report);
    const std::vector<std::string> lines = ShownLines(r.report);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), c.first_line);
    EXPECT_EQ(SummaryLine(r.report), c.summary);
    EXPECT_EQ(r.pending_periods, "0");
  }
}

struct RefusalCase {
  const char* name;
  std::size_t rows;
  int start_index;
  std::size_t items;  // items of the start list kept (SIZE_MAX: all)
  const char* periods;
  const char* count;
  const char* position;
  const char* message;
};

TEST(PlanRunTest, RefusesWhatItCannotWalkAndSaysWhy) {
  // The value SIZE_MAX marks cases that keep the start list as built.
  const std::size_t all = static_cast<std::size_t>(-1);
  // Index 0 needs 24 draws and index 2 needs 64. An issue item needs its row, so item 13 needs row
  // 11.
  const RefusalCase cases[] = {
      {"no history", 0, 0, all, "3", "5", "个位", "请先载入开奖记录！"},
      {"no selection", 30, -1, all, "3", "5", "个位", "请先选择验证开始！"},
      {"selection past the list", 30, 40, all, "3", "5", "个位", "请先选择验证开始！"},
      {"最近20期 needs 24 draws", 23, 0, all, "3", "5", "个位", "验证开始超出了已载入的开奖记录：需要至少24期，现有23期。"},
      {"最近60期 needs 64 draws", 30, 2, all, "3", "5", "个位", "验证开始超出了已载入的开奖记录：需要至少64期，现有30期。"},
      {"issue item beyond the rows", 10, 13, 20, "3", "5", "个位", "验证开始超出了已载入的开奖记录：需要至少11期，现有10期。"},
      {"list shorter than the fixed choice needs", 30, 0, 20, "3", "5", "个位", "验证开始列表与开奖记录不符，请重新载入开奖记录！"},
      {"periods 0", 30, 5, all, "0", "5", "个位", "计划期数必须是不小于1的整数！"},
      {"periods 2.5", 30, 5, all, "2.5", "5", "个位", "计划期数必须是不小于1的整数！"},
      {"periods empty", 30, 5, all, "", "5", "个位", "计划期数必须是不小于1的整数！"},
      {"periods negative", 30, 5, all, "-3", "5", "个位", "计划期数必须是不小于1的整数！"},
      {"periods not a number", 30, 5, all, "abc", "5", "个位", "计划期数必须是不小于1的整数！"},
      {"count above 1000", 30, 5, all, "3", "1001", "个位", "计划号数不能超过1000！"},
      {"position of another type", 30, 5, all, "3", "5", "后二", "计划位置“后二”不是定位的位置，请重新选择计划位置！"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawList history = History(1300, std::vector<std::string>(c.rows, "12345"));
    std::vector<std::string> items = StartItems(history);
    // resize either truncates the list or pads it with a filler label, so the list no longer
    // matches the history.
    if (c.items != all) items.resize(c.items, "20180407-0001");
    RunSetup run;
    run.periods = c.periods;
    run.count = c.count;
    run.position = c.position;
    run.start_index = c.start_index;
    const PlanRunResult r = run.On(history, items);
    EXPECT_FALSE(r.walked);
    EXPECT_EQ(U(r.report), c.message);
    // The labels keep what they showed before.
    EXPECT_EQ(r.window_start_label, "LAST");
    EXPECT_EQ(r.window_end_label, "LABEL");
  }
}

TEST(PlanRunTest, AcceptsWholePeriodsWrittenWithADecimalPoint) {
  const DrawList history = History(1254, {"00002", "00004", "00000"});
  // A leading number is read and must be whole and at least 1. So '3.0', ' 3' and '3abc' all give
  // three periods, while '2.5' is refused above.
  for (const char* periods : {"3", "3.0", " 3", "3abc"}) {
    SCOPED_TRACE(periods);
    RunSetup run = With("13579", "5", periods);
    run.start_index = ItemOfRow(3);
    const PlanRunResult r = run.On(history);
    ASSERT_TRUE(r.walked) << U(r.report);
    // Start row 3 is issue 1252, and both later draws miss, so the single window stays open: 1254
    // − 1252 + 1 = 3.
    EXPECT_EQ(ShownLines(r.report), std::vector<std::string>{"1252-1254|岚栖个位计划【13579】准备...[3]"});
  }
}

TEST(PlanRunTest, ACountAtTheLimitStillWalks) {
  const DrawList history = History(1254, {"00002", "00004", "00000"});
  RunSetup run = With("13579", "1000");
  run.start_index = ItemOfRow(3);
  const PlanRunResult r = run.On(history);
  ASSERT_TRUE(r.walked) << U(r.report);
  // Count 1000 is the largest accepted value, and the last ten sorted digits are 0 to 9 once each.
  EXPECT_EQ(r.pending_digits.size(), 1000u);
  EXPECT_EQ(r.pending_digits.substr(990), "0123456789");
}

TEST(PlanRunTest, ReadsOnlyTheSelectedItemOfTheStartList) {
  const DrawList history = History(1254, {"00002", "00004", "00000"});
  std::vector<std::size_t> read;
  PlanRunInput in;
  // Only the size is given. The callback records each read and always returns the label of issue
  // 1252, so building the whole list would record 10000 reads.
  in.start.item_count = 10000;
  in.start.item = [&read](std::size_t k) {
    read.push_back(k);
    return std::string("20180407-1252");
  };
  // Index 5 is an issue item (row 3, issue 1252); the other input fields stay at their defaults.
  in.settings = test::SettingsOf(5, "3", "5", PlanType::kDingwei, G("个位"));
  in.formula = "13579";
  const PlanRunResult r = RunPlan(history, in);
  ASSERT_TRUE(r.walked) << U(r.report);
  EXPECT_EQ(read, std::vector<std::size_t>{5});
}

struct LabelCase {
  const char* start;
  const char* periods;
  const char* new_start;
  const char* end;
};

TEST(PlanRunTest, UpdateWindowLabelsWrapsAt1440AndPads) {
  // The start is padded to four digits and taken past 1440 back to 0001. The end is start plus
  // periods minus one, wrapped the same way: 1440 + 2 − 1 = 1441 gives 0001.
  const LabelCase cases[] = {
      {"1256", "3", "1256", "1258"}, {"1439", "3", "1439", "0001"}, {"1438", "3", "1438", "1440"},
      {"1441", "3", "0001", "0003"}, {"1440", "1", "1440", "1440"}, {"5", "3", "0005", "0007"},
      {"0001", "3", "0001", "0003"}, {"12", "10", "0012", "0021"},  {"288", "1", "0288", "0288"},
      {"1440", "2", "1440", "0001"},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " + " + c.periods);
    std::string start = c.start;
    std::string end = "old";
    UpdateWindowLabels(c.periods, start, end);
    EXPECT_EQ(start, c.new_start);
    EXPECT_EQ(end, c.end);
  }
}

TEST(PlanRunTest, IssueSuffixIsThePartAfterTheFirstDash) {
  const std::pair<const char*, const char*> cases[] = {
      {"20180407-1256", "1256"}, {"1256", "1256"}, {"a-b-c", "b-c"}, {"", ""}, {"20180407-", ""}};
  for (const auto& [issue, suffix] : cases) EXPECT_EQ(IssueSuffix(issue), suffix) << issue;
}

TEST(PlanRunGateTest, ARequestDuringARunRunsOnceAfterIt) {
  // TryBegin succeeds only when no run holds the gate. A refused call is kept as one pending
  // request, and FinishRun reports whether the holder must run again before the gate opens.
  PlanRunGate gate;
  ASSERT_TRUE(gate.TryBegin());
  EXPECT_FALSE(gate.TryBegin());  // held off
  EXPECT_FALSE(gate.TryBegin());  // merged with the first held request
  EXPECT_TRUE(gate.FinishRun());  // run again
  EXPECT_FALSE(gate.FinishRun()); // nothing arrived during the second run
  EXPECT_TRUE(gate.TryBegin());   // the gate is free again
  EXPECT_FALSE(gate.FinishRun());
}

TEST(PlanRunGateTest, RunsNeverOverlapAndTheLastRequestIsServed) {
  PlanRunGate gate;
  std::atomic<int> inside{0};
  std::atomic<bool> overlap{false};
  std::atomic<int> requests{0};
  std::atomic<int> served{0};  // highest request number a run has started after
  // Each call numbers itself. Only a call that wins TryBegin runs, and it loops while FinishRun
  // asks for another run.
  auto request = [&] {
    const int number = ++requests;
    (void)number;
    if (!gate.TryBegin()) return;
    do {
      // Read before the work, so served counts only the requests made before this run started.
      const int seen = requests.load();
      // Two threads inside the loop at once mark an overlap.
      if (++inside != 1) overlap = true;
      std::this_thread::yield();
      --inside;
      int prev = served.load();
      // Raise served to seen as a running maximum. A failed exchange reloads prev, and the loop
      // ends once prev is at least seen.
      while (prev < seen && !served.compare_exchange_weak(prev, seen)) {
      }
    } while (gate.FinishRun());
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int k = 0; k < 500; ++k) request();
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(overlap.load());
  // Every request was followed by a run that started after it.
  EXPECT_EQ(served.load(), requests.load());
}

}  // namespace
}  // namespace lt
