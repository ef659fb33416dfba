// What the 统计 page names as the data its figures stand on: the lottery, the
// formula, the settings as the run read them and the issues it tested.
#include "plan/plan_stats_basis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan/plan_run.h"
#include "plan_test_support.h"

namespace lt {
namespace {

using test::G;
using test::History;
using test::StartItems;
using test::U;

struct BasisCase {
  const char* name;
  int draws;         // issues 20180407-1254 down, newest first
  int start_item;    // item k >= 3 of the start list: the first tested row is k - 3
  const char* periods;
  const char* tested;
  const char* holdout;
};

class StatsBasis : public testing::TestWithParam<BasisCase> {};

TEST_P(StatsBasis, NamesTheTestedAndHoldoutIssues) {
  const BasisCase& c = GetParam();
  const DrawList history = History(1254, std::vector<std::string>(static_cast<std::size_t>(c.draws), "13579"));
  const std::vector<std::string> items = StartItems(history);
  PlanRunInput in;
  in.start = VerificationStart::Over(items);
  in.settings = test::SettingsOf(c.start_item, c.periods, "4", PlanType::kErma, G("百十位"));
  in.formula = "A+1";
  in.lottery = G("币安比特币分分彩");
  const PlanRunResult run = RunPlan(history, in);
  ASSERT_TRUE(run.walked) << U(run.report);
  const StatsBasisTexts texts = BasisTexts(history, in, run);
  EXPECT_EQ(U(texts.lottery), "彩种：币安比特币分分彩");
  EXPECT_EQ(U(texts.formula), "公式：A+1");
  EXPECT_EQ(U(texts.tested), c.tested);
  EXPECT_EQ(U(texts.holdout), c.holdout);
}

// Eleven draws 1254..1244. Start item 6 tests rows 3..1 (1252..1254); its
// holdout window is rows 6..4 (1249..1251), needing seven draws.
INSTANTIATE_TEST_SUITE_P(
    Windows, StatsBasis,
    testing::Values(
        BasisCase{"holdout_fits", 11, 6, "1", "验证期号：20180407-1252至20180407-1254",
                  "检验期号：20180407-1249至20180407-1251"},
        BasisCase{"holdout_needs_one_more_draw", 6, 6, "3", "验证期号：20180407-1252至20180407-1254",
                  "检验期号：记录不足"},
        BasisCase{"holdout_exactly_fits", 7, 6, "2", "验证期号：20180407-1252至20180407-1254",
                  "检验期号：20180407-1249至20180407-1251"},
        BasisCase{"the_oldest_issue", 11, 13, "1", "验证期号：20180407-1245至20180407-1254", "检验期号：记录不足"},
        BasisCase{"the_newest_issue_tests_nothing", 11, 3, "1", "验证期号：—", "检验期号：—"},
        BasisCase{"recent_20_over_50_draws", 50, 0, "1", "验证期号：20180407-1232至20180407-1254",
                  "检验期号：20180407-1209至20180407-1231"}),
    [](const testing::TestParamInfo<BasisCase>& p) { return std::string(p.param.name); });

TEST(StatsBasisSettings, AreTheValuesTheRunRead) {
  const DrawList history = History(1254, std::vector<std::string>(8, "20374"));
  const std::vector<std::string> items = StartItems(history);
  PlanRunInput in;
  in.start = VerificationStart::Over(items);
  // Periods "3.0" are read as 3; an empty lottery caption reads "—".
  in.settings = test::SettingsOf(6, "3.0", "7", PlanType::kDingwei, G("十位"));
  in.formula = "ABC69+985*8D-EE2";
  const PlanRunResult run = RunPlan(history, in);
  ASSERT_TRUE(run.walked) << U(run.report);
  const StatsBasisTexts texts = BasisTexts(history, in, run);
  EXPECT_EQ(U(texts.settings), "方案：定位 十位，计划期数3，计划号数7");
  EXPECT_EQ(U(texts.lottery), "彩种：—");
  EXPECT_EQ(U(texts.formula), "公式：ABC69+985*8D-EE2");
  const StatsBasisTexts none = NoBasisTexts();
  for (const std::string* line : {&none.lottery, &none.formula, &none.settings, &none.tested, &none.holdout}) {
    EXPECT_TRUE(U(*line).ends_with("：—")) << U(*line);
  }
}

}  // namespace
}  // namespace lt
