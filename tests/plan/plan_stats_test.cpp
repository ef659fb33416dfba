#include "plan/plan_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plan/plan_run.h"
#include "plan/plan_stats_text.h"
#include "plan_test_support.h"

namespace lt {
namespace {

using test::G;
using test::History;
using test::StartItems;
using test::U;

// `count` five-digit codes from a small linear congruential generator.
std::vector<std::string> PseudoRandomCodes(int count, unsigned seed) {
  std::vector<std::string> codes;
  unsigned x = seed;
  for (int i = 0; i < count; ++i) {
    std::string code;
    for (int d = 0; d < 5; ++d) {
      x = x * 1103515245u + 12345u;
      code += static_cast<char>('0' + (x >> 16) % 10);
    }
    codes.push_back(code);
  }
  return codes;
}

// --- chance ----------------------------------------------------------------

TEST(PlanChance, IsOneMinusTheMissOfEveryPeriod) {
  struct Case {
    int count;
    int chars;
    std::int64_t periods;
    double chance;
  };
  const Case cases[] = {
      {4, 1, 3, 0.784},                       // 1 - 0.6^3, the initial 定位 settings with 4 digits
      {5, 1, 3, 0.875},                       // 1 - 0.5^3
      {5, 2, 1, 0.25},                        // 二码: both digits among five
      {5, 5, 2, 63.0 / 1024},                 // 五码: 1 - (31/32)^2
      {9, 3, 2, 1 - (1 - 0.729) * (1 - 0.729)},
      {10, 5, 1, 1},                          // ten digits hold every draw
      {15, 1, 1, 1},                          // a count above ten is clamped to ten
      {0, 1, 3, 0},                           // empty plans are never right
      {-4, 2, 3, 0},                          // a negative count gives empty plans too
      {1, 5, 1, 1e-5},                        // tiny single-period chance kept exactly
  };
  for (const Case& c : cases) {
    const double got = PlanChance(c.count, c.chars, c.periods);
    EXPECT_NEAR(got, c.chance, c.chance * 1e-12 + 1e-15) << c.count << " digits, " << c.chars << " chars, P "
                                                         << c.periods;
  }
  // A huge periods setting approaches certainty without leaving [0, 1].
  const double long_window = PlanChance(1, 5, 1'000'000'000'000'000);
  EXPECT_LE(long_window, 1.0);
  EXPECT_GT(long_window, 0.999999);
}

// --- p-value ----------------------------------------------------------------

// P(X >= r) for small n by the plain sum of the binomial terms.
double PlainTail(int r, int n, double c) {
  long double sum = 0;
  for (int j = r; j <= n; ++j) {
    long double choose = 1;
    for (int i = 0; i < j; ++i) choose = choose * (n - i) / (i + 1);
    sum += choose * std::pow(static_cast<long double>(c), j) * std::pow(1.0L - c, n - j);
  }
  return static_cast<double>(sum);
}

TEST(BinomialTail, MatchesThePlainSumForSmallRuns) {
  for (const double c : {0.05, 0.25, 0.5, 0.784, 0.875, 0.99}) {
    for (const int n : {1, 2, 7, 24, 60}) {
      for (int r = 0; r <= n; ++r) {
        const double want = PlainTail(r, n, c);
        EXPECT_NEAR(BinomialTail(r, n, c), want, want * 1e-10) << "r " << r << " n " << n << " c " << c;
      }
    }
  }
}

TEST(BinomialTail, StaysAccurateForTenThousandPlans) {
  // Reference values summed exactly in rational arithmetic (c = 98/125 = 0.784).
  struct Case {
    int r;
    int n;
    double c;
    double tail;
  };
  const Case cases[] = {
      {22, 24, 0.784, 8.30573670370040873e-02},  // 90 % over 24 plans by luck
      {8000, 10000, 0.784, 4.62550252789131351e-05},
      {9000, 10000, 0.784, 2.90715751083506070e-207},  // far beyond the reach of the plain terms
      {7840, 10000, 0.784, 5.05764652461043962e-01},   // at the mean
      {7700, 10000, 0.784, 9.99651158351059888e-01},   // below the mean
      {600, 1000, 0.5, 1.36423207803300919e-10},
      {5, 10000, 0.001, 9.70804049841772265e-01},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(BinomialTail(c.r, c.n, c.c), c.tail, c.tail * 1e-9) << c.r << " of " << c.n;
  }
}

TEST(BinomialTail, EdgesAreExactAndNeverLeaveZeroToOne) {
  EXPECT_EQ(BinomialTail(0, 0, 0.784), 1.0);   // no plan finished
  EXPECT_EQ(BinomialTail(0, 50, 0.3), 1.0);    // no plan right
  EXPECT_EQ(BinomialTail(51, 50, 0.3), 0.0);   // more right than plans
  EXPECT_EQ(BinomialTail(3, 10, 0.0), 0.0);    // a plan that cannot be right
  EXPECT_EQ(BinomialTail(10, 10, 1.0), 1.0);   // a plan that is always right
  EXPECT_NEAR(BinomialTail(3, 3, 0.5), 0.125, 1e-15);
  // All right over 10,000 plans: 0.784^10000 underflows; the tail is 0, not
  // negative or NaN.
  const double all_right = BinomialTail(10000, 10000, 0.784);
  EXPECT_GE(all_right, 0.0);
  EXPECT_LT(all_right, 1e-300);
  for (int r = 0; r <= 10000; r += 37) {
    const double p = BinomialTail(r, 10000, 0.875);
    ASSERT_GE(p, 0.0) << r;
    ASSERT_LE(p, 1.0) << r;
  }
}

TEST(BinomialTail, FallsAsTheRightCountRises) {
  double before = 1;
  for (int r = 0; r <= 2000; ++r) {
    const double p = BinomialTail(r, 2000, 0.784);
    ASSERT_LE(p, before * (1 + 1e-12)) << r;
    before = p;
  }
}

TEST(BinomialTail, SearchingThreadsMayComputeItTogether) {
  // The formula search computes p-values on its worker threads: no shared
  // state may be written (the log-factorial table is made once, safely).
  auto tails = [] {
    std::vector<double> out;
    for (int r = 0; r <= 5000; r += 7) out.push_back(BinomialTail(r, 5000, 0.784));
    return out;
  };
  std::vector<std::vector<double>> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results) threads.emplace_back([&result, &tails] { result = tails(); });
  for (std::thread& t : threads) t.join();
  const std::vector<double> alone = tails();
  for (const auto& result : results) EXPECT_EQ(result, alone);
}

// --- runs --------------------------------------------------------------------

TEST(RunsOf, CountsTheLongestRunsAndTheCurrentOne) {
  struct Case {
    std::string outcomes;  // oldest first: R right, W wrong
    int longest_right;
    int longest_wrong;
    int current;
  };
  const Case cases[] = {
      {"", 0, 0, 0},
      {"R", 1, 0, 1},
      {"W", 0, 1, -1},
      {"RRWRRR", 3, 1, 3},
      {"WWRWWWR", 1, 3, 1},
      {"RRRWWRW", 3, 2, -1},
      {"WWWW", 0, 4, -4},
  };
  for (const Case& c : cases) {
    std::vector<bool> outcomes;
    for (char o : c.outcomes) outcomes.push_back(o == 'R');
    const OutcomeRuns runs = RunsOf(outcomes);
    EXPECT_EQ(runs.longest_right, c.longest_right) << c.outcomes;
    EXPECT_EQ(runs.longest_wrong, c.longest_wrong) << c.outcomes;
    EXPECT_EQ(runs.current, c.current) << c.outcomes;
  }
}

// --- the run's outcomes and its holdout window ------------------------------

// Codes whose 个位 digits are `units`, oldest first; the constant plan 13579
// (count 5) makes a draw right exactly when its unit digit is odd.
DrawList UnitsHistory(const std::string& units_oldest_first) {
  std::vector<std::string> codes;
  for (auto it = units_oldest_first.rbegin(); it != units_oldest_first.rend(); ++it) codes.push_back(std::string("2468") + *it);
  return History(static_cast<int>(units_oldest_first.size()), codes);
}

// A run's input but its verification-start list: 5 plan digits.
PlanRunInput RunInput(int start_item, const std::string& periods, const char* formula = "13579",
                      PlanType type = PlanType::kDingwei, const char* position = "个位") {
  PlanRunInput in;
  in.settings = test::SettingsOf(start_item, periods, "5", type, G(position));
  in.formula = formula;
  in.publish = PublishTexts{"S", G("对"), G("错"), "P", "100000", ""};
  return in;
}

// The run of `input` with the list a load of `history` fills.
PlanRunResult RunOver(const DrawList& history, PlanRunInput input) {
  const std::vector<std::string> items = StartItems(history);
  input.start = VerificationStart::Over(items);
  return RunPlan(history, input);
}

TEST(PlanRunOutcomes, FollowTheReportLinesOldestFirst) {
  // Periods 3 over 24 rows: windows of one to three draws, some open at the end.
  const DrawList history = UnitsHistory("135200412680031300220247");
  const PlanRunResult run = RunOver(history, RunInput(24, "3"));  // item 24: first plan from row 22, tests rows 21 to 1
  ASSERT_TRUE(run.walked);
  ASSERT_EQ(run.outcomes.size(), static_cast<std::size_t>(run.right + run.wrong));
  std::string markers;
  const std::string box = U(run.report);
  for (std::size_t at = box.find("〗"); at != std::string::npos; at = box.find("〗", at + 1)) {
    markers += box.compare(at + std::string("〗").size(), std::string("对").size(), "对") == 0 ? 'R' : 'W';
  }
  std::string outcomes;
  for (bool right : run.outcomes) outcomes += right ? 'R' : 'W';
  EXPECT_EQ(outcomes, markers);
  EXPECT_EQ(run.start_row, 21u);
}

TEST(HoldoutWalk, TestsTheDrawsBeforeTheVerificationWindow) {
  // Periods 1: each draw decides one plan, right when its unit digit is odd.
  // Start item 6 tests rows 3..1; the holdout makes its first plan from row 7
  // and tests rows 6..4. Oldest first: row 7, holdout 6 5 4, run 3 2 1.
  const DrawList history = UnitsHistory("0" "132" "245");
  const PlanRunResult run = RunOver(history, RunInput(6, "1"));
  ASSERT_TRUE(run.walked);
  EXPECT_EQ(run.start_row, 3u);
  const std::optional<PlanStats> stats = StatsOfRun(history, RunInput(6, "1"), run);
  ASSERT_TRUE(stats.has_value());
  EXPECT_EQ(stats->right, 1);  // 2 4 5
  EXPECT_EQ(stats->wrong, 2);
  ASSERT_TRUE(stats->holdout.has_value());
  EXPECT_EQ(*stats->holdout, (PlanCounts{2, 1}));  // 1 3 2

  // One row fewer: the holdout needs 2s + 1 = 7 rows.
  const DrawList shorter(history.begin(), history.end() - 1);
  const std::optional<PlanStats> none = StatsOfRun(shorter, RunInput(6, "1"), RunOver(shorter, RunInput(6, "1")));
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->holdout.has_value());
}

TEST(HoldoutWalk, DropsTheWindowStillOpenAtTheVerificationStart) {
  // Periods 3, s = 4. Holdout: plan from row 9, tests rows 8..5: 8 even, 7 odd
  // (right at period 2), then 6 and 5 even: that window is still open when
  // row 4 is reached and is not counted. Nor does it spill into rows 4..1.
  const DrawList history = UnitsHistory("0" "2122" "2222");
  const PlanSettings walk = TypedPlanSettings(PlanType::kDingwei, G("个位"), 3, 5);
  EXPECT_EQ(HoldoutWalk(history, "13579", walk, 4), (PlanCounts{1, 0}));
  // The main walk of the same settings: rows 4..1 all even: one wrong
  // (rows 4, 3, 2), the window opened at row 1 still open.
  const PlanStats stats = StatsOfFormula(history, "13579", walk, 4);
  EXPECT_EQ(stats.right, 0);
  EXPECT_EQ(stats.wrong, 1);
  EXPECT_EQ(stats.holdout, (PlanCounts{1, 0}));
  // Start row 0 (the newest issue chosen): nothing is tested, the holdout is
  // an empty walk too.
  EXPECT_EQ(HoldoutWalk(history, "13579", walk, 0), (PlanCounts{0, 0}));
}

TEST(HoldoutWalk, ACompiledFormulaReusedForEachCandidateWalksAsItsText) {
  // A search worker compiles each candidate into the storage of the one
  // before and walks its holdout window with that compiled form. Formulas of
  // other shapes and lengths in turn (one the compiled form cannot take, a
  // division by zero, letters that repeat), each after a longer one.
  const std::vector<std::string> codes = PseudoRandomCodes(30, 11);
  const DrawList history = History(900, codes);
  const PlanSettings walk = TypedPlanSettings(PlanType::kDingwei, G("十位"), 3, 4);
  PlanFormula reused{std::string_view{}};
  for (const char* formula : {"(A+B)*(C-D)/E+AB", "7", "A/(B-B)", "E*E+E", "ABCDE*3-12", "(A", "b+c*d"}) {
    reused.Reset(formula);
    for (const std::size_t start_row : {std::size_t{3}, std::size_t{9}, std::size_t{14}}) {
      EXPECT_EQ(HoldoutWalk(history, reused, walk, start_row), HoldoutWalk(history, formula, walk, start_row))
          << formula << " from row " << start_row;
    }
  }
  // Too few rows for the window: none, as for the text.
  reused.Reset("A+1");
  EXPECT_FALSE(HoldoutWalk(history, reused, walk, 15).has_value());
}

TEST(StatsOfFormula, AgreesWithTheStatisticsOfTheRun) {
  // A formula that depends on the draw, every plan type, two period settings.
  const std::vector<std::string> codes = PseudoRandomCodes(90, 7);
  const DrawList history = History(900, codes);
  const char* const positions[] = {"十位", "百十位", "中三", "前四", "五星"};
  for (int t = 0; t < 5; ++t) {
    for (const char* periods : {"2", "4"}) {
      const auto type = static_cast<PlanType>(t);
      const PlanRunInput input = RunInput(1, periods, "A*7+BC2", type, positions[t]);
      const PlanRunResult run = RunOver(history, input);
      ASSERT_TRUE(run.walked);
      const std::optional<PlanStats> from_run = StatsOfRun(history, input, run);
      const PlanStats direct = StatsOfFormula(history, "A*7+BC2", input.settings, run.start_row);
      ASSERT_TRUE(from_run.has_value());
      EXPECT_EQ(from_run->right, run.right);
      EXPECT_EQ(from_run->wrong, run.wrong);
      EXPECT_EQ(direct.right, run.right) << t << " " << periods;
      EXPECT_EQ(direct.wrong, run.wrong) << t << " " << periods;
      EXPECT_EQ(direct.p_value, from_run->p_value);
      EXPECT_EQ(direct.holdout, from_run->holdout);
      EXPECT_TRUE(direct.holdout.has_value());  // 最近40期: s = 43, 87 rows needed, 90 held
      EXPECT_DOUBLE_EQ(direct.chance, PlanChance(5, t + 1, std::stoi(periods)));
    }
  }
}

TEST(StatsOfRun, NoneForARefusedRun) {
  const DrawList history = UnitsHistory("1357913579");
  EXPECT_FALSE(StatsOfRun(history, RunInput(5, "2.5"), RunOver(history, RunInput(5, "2.5"))).has_value());
  EXPECT_FALSE(StatsOfRun(history, RunInput(5, "0"), RunOver(history, RunInput(5, "0"))).has_value());
}

// --- texts -------------------------------------------------------------------

TEST(StatsTexts, WriteEachFigureAsThePageShowsIt) {
  PlanStats stats;
  stats.right = 2;
  stats.wrong = 1;
  stats.chance = 0.784;
  stats.p_value = BinomialTail(2, 3, 0.784);  // 3c²(1-c) + c³ = 0.8802
  stats.runs = OutcomeRuns{2, 1, -1};
  stats.holdout = PlanCounts{3, 0};
  const PlanStatsTexts texts = StatsTexts(stats);
  EXPECT_EQ(U(texts.finished), "已完成计划：3（对2，错1）");
  EXPECT_EQ(U(texts.accuracy), "准确率：66.7%");
  EXPECT_EQ(U(texts.chance), "随机基准：78.4%");
  EXPECT_EQ(U(texts.p_value), "随机达到此成绩的概率：88%");
  EXPECT_EQ(U(texts.longest_right), "最长连对：2");
  EXPECT_EQ(U(texts.longest_wrong), "最长连错：1");
  EXPECT_EQ(U(texts.current), "当前：-1");
  EXPECT_EQ(U(texts.holdout), "检验窗口：对3，错0，准确率100.0%");

  const PlanStatsTexts empty = StatsTexts(PlanStats{0, 0, 0.875, 1, {}, std::nullopt});
  EXPECT_EQ(U(empty.finished), "已完成计划：0（对0，错0）");
  EXPECT_EQ(U(empty.accuracy), "准确率：—");
  EXPECT_EQ(U(empty.p_value), "随机达到此成绩的概率：100%");
  EXPECT_EQ(U(empty.current), "当前：0");
  EXPECT_EQ(U(empty.holdout), "检验窗口：记录不足");
  stats.runs.current = 4;
  EXPECT_EQ(U(StatsTexts(stats).current), "当前：+4");
}

TEST(StatsTexts, ProbabilityHasTwoSignificantDigits) {
  struct Case {
    double p;
    const char* text;
  };
  const Case cases[] = {
      {1, "100%"},          {0.0830573670, "8.3%"}, {0.0996, "10%"},   {0.5057646, "51%"},
      {0.000462550, "0.046%"}, {0.0000012, "0.00012%"}, {0.05, "5.0%"}, {0.999651, "100%"},
      {0.0000000012, "<0.0001%"}, {0, "<0.0001%"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProbabilityPercentText(c.p), c.text) << c.p;
  EXPECT_EQ(ChancePercentText(0.875), "87.5%");
  EXPECT_EQ(ChancePercentText(63.0 / 1024), "6.2%");
  EXPECT_EQ(AccuracyPercentText(1, 3), "33.3%");
}

}  // namespace
}  // namespace lt
