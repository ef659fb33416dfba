#include "search/search_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/conversions.h"
#include "base/gbk.h"
#include "plan/plan_stats.h"
#include "search/search_settings.h"

#include "search_test_support.h"

#include "support/draw_histories.h"

namespace lt {
namespace {

using test::History;
using test::SearchSettingsOf;
using test::Units;

DrawList RandomHistory(int draws, std::uint32_t seed) { return test::RandomDraws(draws, seed, 5000); }

// The verification start selection of start row s (an issue item).
int IssueStart(int start_row) { return start_row + 3; }

TEST(CorrectedPValue, MultipliesByTheCandidatesTriedUpToOne) {
  struct Case {
    double p;
    std::uint64_t tried;
    double corrected;
  };
  const Case cases[] = {
      {0.01, 1, 0.01},       {0.01, 5, 0.05},   {1e-4, 37, 3.7e-3}, {0.3, 10, 1},
      {0.1, 10, 1},          {0, 1000000, 0},   {1, 1, 1},          {2e-300, 1'000'000'000'000ull, 2e-288},
      {0.2, 0, 0.2},  // not found by a run: the count is unknown, the p-value stays as it is
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(CorrectedPValue(c.p, c.tried), c.corrected, c.corrected * 1e-12) << c.p << " x " << c.tried;
  }
}

// Formula "7" with one plan digit always plans {7}. The start row 4 tests
// rows 4..1 (first plan from row 5); the holdout window tests rows 8..5
// (first plan from row 9).
TEST(FiguresOfFormula, HandValues) {
  const std::string verify_all_right = "00007000070000700007";
  struct Case {
    const char* name;
    std::vector<std::string> codes;  // oldest first
    int right, wrong;
    std::optional<PlanCounts> holdout;
    double p_value;
    SearchFigureTexts texts;
  };
  const Case cases[] = {
      {"all right, holdout one of four", Units("0" "1711" "7777"), 4, 0, PlanCounts{1, 3}, 1e-4,
       {"4", "10.0%", "25.0%", "0.010%"}},
      {"all wrong, holdout all right", Units("0" "7777" "1234"), 0, 4, PlanCounts{4, 0}, 1,
       {"4", "10.0%", "100.0%", "100%"}},
      {"two of four, holdout all wrong", Units("0" "1111" "7171"), 2, 2, PlanCounts{0, 4}, 1 - 0.9 * 0.9 * 0.9 * 0.9 - 4 * 0.1 * 0.9 * 0.9 * 0.9,
       {"4", "10.0%", "0.0%", "5.2%"}},
      // One row short of the holdout window's first plan.
      {"holdout absent", Units("1711" "7777"), 4, 0, std::nullopt, 1e-4, {"4", "10.0%", Gbk(u8"—"), "0.010%"}},
  };
  const SearchSettings settings = SearchSettingsOf("1", "1", u8"个位", PlanType::kDingwei, IssueStart(4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<SearchFigures> figures = FiguresOfFormula(History(c.codes), "7", settings);
    ASSERT_TRUE(figures.has_value());
    EXPECT_EQ(figures->right, c.right);
    EXPECT_EQ(figures->wrong, c.wrong);
    EXPECT_EQ(figures->holdout, c.holdout);
    EXPECT_DOUBLE_EQ(figures->chance, 0.1);
    EXPECT_NEAR(figures->p_value, c.p_value, c.p_value * 1e-12);
    EXPECT_EQ(figures->tried, 0u);
    EXPECT_EQ(figures->corrected_p, figures->p_value);  // restored: not corrected
    const SearchFigureTexts texts = FigureTexts(*figures);
    EXPECT_EQ(texts.finished, c.texts.finished);
    EXPECT_EQ(texts.chance, c.texts.chance);
    EXPECT_EQ(texts.holdout, c.texts.holdout);
    EXPECT_EQ(texts.corrected_p, c.texts.corrected_p);
  }
}

TEST(FiguresOf, TheCorrectedPValueUsesTheCandidatesTried) {
  const DrawList history = History(Units("0" "1711" "7777"));
  const SearchSettings settings = SearchSettingsOf("1", "1", u8"个位", PlanType::kDingwei, IssueStart(4));
  const SearchFigures figures = FiguresOf(history, "7", settings, 4, 4, 0, 37);
  EXPECT_EQ(figures.tried, 37u);
  EXPECT_NEAR(figures.p_value, 1e-4, 1e-16);
  EXPECT_NEAR(figures.corrected_p, 3.7e-3, 1e-15);
  EXPECT_EQ(FigureTexts(figures).corrected_p, "0.37%");
  // Tried so often that luck explains it: capped at one.
  EXPECT_EQ(FiguresOf(history, "7", settings, 4, 4, 0, 20000).corrected_p, 1.0);
}

// The search's walk and the statistics module's walk agree, for every plan
// type, several counts, periods and verification starts, with and without a
// holdout window.
TEST(FiguresOfFormula, MatchesStatsOfFormula) {
  struct Case {
    PlanType type;
    const char8_t* position;
    const char* count;
    const char* periods;
    int start_row;
    int draws;
  };
  const Case cases[] = {
      {PlanType::kDingwei, u8"十位", "4", "3", 43, 120},  {PlanType::kDingwei, u8"万位", "1", "1", 23, 60},
      {PlanType::kErma, u8"前二", "6", "2", 30, 61},      {PlanType::kSanma, u8"后三", "7", "4", 40, 80},
      {PlanType::kSima, u8"前四", "8", "3", 60, 90},      {PlanType::kWuma, u8"五星", "9", "5", 50, 101},
      {PlanType::kDingwei, u8"个位", "5", "3", 43, 86},   // holdout one row short
      {PlanType::kErma, u8"后二", "0", "3", 20, 50},      // empty plans: never right
  };
  const char* formulas[] = {"ABC69+985*8D-EE2", "A+B", "C*D+7", "E8+6G", "3D-E"};
  for (const Case& c : cases) {
    const DrawList history = RandomHistory(c.draws, 7u + static_cast<std::uint32_t>(c.start_row));
    const SearchSettings settings = SearchSettingsOf(c.periods, c.count, c.position, c.type, IssueStart(c.start_row));
    ASSERT_TRUE(settings.Usable());
    for (const char* formula : formulas) {
      SCOPED_TRACE(std::string(formula) + " start " + IntToText(c.start_row) + " count " + c.count);
      const std::optional<SearchFigures> figures = FiguresOfFormula(history, formula, settings);
      ASSERT_TRUE(figures.has_value());
      const PlanStats stats =
          StatsOfFormula(history, formula, settings.plan, static_cast<std::size_t>(c.start_row));
      EXPECT_EQ(figures->right, stats.right);
      EXPECT_EQ(figures->wrong, stats.wrong);
      EXPECT_GT(figures->finished(), 0);
      EXPECT_EQ(figures->chance, stats.chance);
      EXPECT_EQ(figures->p_value, stats.p_value);
      EXPECT_EQ(figures->holdout, stats.holdout);
      EXPECT_EQ(figures->holdout.has_value(), c.draws >= 2 * c.start_row + 1);
    }
  }
}

TEST(FiguresOfFormula, NoneWhenNothingCanBeJudged) {
  const DrawList history = RandomHistory(50, 3);
  // Periods the plan run refuses, a count above its limit, a start beyond
  // the history (最近60期 over 50 draws), the newest issue (nothing after
  // it), no selection, no history.
  EXPECT_FALSE(FiguresOfFormula(history, "A+B", SearchSettingsOf("2.5", "5", u8"个位", PlanType::kDingwei, 1)));
  EXPECT_FALSE(FiguresOfFormula(history, "A+B", SearchSettingsOf("3", "99999", u8"个位", PlanType::kDingwei, 1)));
  EXPECT_FALSE(FiguresOfFormula(history, "A+B", SearchSettingsOf("3", "5", u8"个位", PlanType::kDingwei, 2)));
  EXPECT_FALSE(FiguresOfFormula(history, "A+B", SearchSettingsOf("3", "5", u8"个位", PlanType::kDingwei, 3)));
  EXPECT_FALSE(FiguresOfFormula(history, "A+B", SearchSettingsOf("3", "5", u8"个位", PlanType::kDingwei, -1)));
  EXPECT_FALSE(FiguresOfFormula({}, "A+B", SearchSettingsOf("3", "5", u8"个位", PlanType::kDingwei, 0)));
  EXPECT_TRUE(FiguresOfFormula(history, "A+B", SearchSettingsOf("3", "5", u8"个位", PlanType::kDingwei, 0)));
}

TEST(HoldoutReaches, ComparesAsTheSearchComparesItsAccuracy) {
  struct Case {
    std::optional<PlanCounts> holdout;
    double target;
    bool reaches;
  };
  const Case cases[] = {
      {std::nullopt, 0, false},     // no holdout window: never
      {PlanCounts{0, 0}, 0, false}, // no finished plan in it: never
      {PlanCounts{0, 3}, 0, true},  {PlanCounts{3, 0}, 100, true}, {PlanCounts{9, 1}, 90, true},
      {PlanCounts{8, 1}, 90, false},
      // 66.67 held in single precision is below 66.67: not reached.
      {PlanCounts{2, 1}, 66.67, false}, {PlanCounts{2, 1}, 66.66, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HoldoutReaches(c.holdout, c.target), c.reaches)
        << (c.holdout ? IntToText(c.holdout->right) + "/" + IntToText(c.holdout->wrong) : "none") << " target "
        << c.target;
  }
}

}  // namespace
}  // namespace lt
