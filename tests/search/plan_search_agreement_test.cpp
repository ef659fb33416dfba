// The plan run and the search's verification of one formula are two walks
// over the same rules: for whole-number periods, over any history and any
// verification start, the run's right and wrong counts must be the score's
// hits and misses. A fault in either walk (window end, next plan's draw,
// start row, position test) shows up as a difference here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/conversions.h"
#include "base/gbk.h"
#include "feed/history_scan.h"
#include "plan/plan_run.h"
#include "plan/plan_type.h"
#include "search/formula_score.h"
#include "search/search_settings.h"

#include "support/draw_histories.h"
#include "support/plan_settings_of.h"

namespace lt {
namespace {

// A pseudo-random history; `digits` limits each character to 0 .. digits - 1,
// so small values give long runs of hits and large ones long runs of misses.
struct HistoryCase {
  const char* name;
  int rows;
  std::uint32_t seed;
  int digits;
};

struct SettingsCase {
  const char* formula;
  const char* periods;
  const char* count;
  PlanType type;
  int position;  // index into PlanTypePositions(type)
};

TEST(PlanRunAndSearchScore, AgreeOnRightAndWrongForWholeNumberPeriods) {
  const HistoryCase histories[] = {
      {"short, every digit", 30, 1, 10},
      {"long, every digit", 140, 7, 10},
      {"three digits only", 90, 42, 3},
      {"one digit only", 70, 5, 1},
  };
  const SettingsCase settings[] = {
      {"E", "1", "1", PlanType::kDingwei, 4},
      {"7", "3", "1", PlanType::kDingwei, 3},
      {"A+B", "2", "3", PlanType::kDingwei, 0},
      {"DB*97+49", "3", "5", PlanType::kErma, 0},
      {"C*D+E", "2", "6", PlanType::kErma, 3},
      {"13579", "1", "5", PlanType::kSanma, 0},
      {"A*B*C+D", "4", "7", PlanType::kSima, 1},
      {"A+E", "2", "9", PlanType::kWuma, 0},
      {"E", "5", "0", PlanType::kDingwei, 2},                    // no digits: never right
      {"B+C", "3.00000005", "4", PlanType::kDingwei, 1},         // whole within the tolerance
      {"E*3", "1", "1000", PlanType::kDingwei, 4},               // the largest count: always right
  };

  int walks = 0;
  std::int64_t total_right = 0;
  std::int64_t total_wrong = 0;
  for (const HistoryCase& h : histories) {
    const DrawList history = test::RandomDraws(h.rows, h.seed, 5000, h.digits);
    const std::vector<std::string> items = VerificationStartItems(history);
    const int last_item = static_cast<int>(items.size()) - 1;
    // The three fixed choices, the newest issues, one in the middle and the
    // oldest (its plan made from the oldest row).
    const int selections[] = {0, 1, 2, 3, 4, 5, 3 + h.rows / 2, last_item - 1, last_item};
    for (const SettingsCase& s : settings) {
      const std::string position = PlanTypePositions(s.type).at(static_cast<std::size_t>(s.position));
      for (const int selection : selections) {
        SCOPED_TRACE(std::string(h.name) + ", formula " + s.formula + ", periods " + s.periods + ", count " +
                     s.count + ", position " + Utf8FromGbk(position) + ", selection " + IntToText(selection));
        PlanRunInput run_input;
        run_input.start = VerificationStart::Over(items);
        run_input.settings = test::SettingsOf(selection, s.periods, s.count, s.type, position);
        run_input.formula = s.formula;
        const PlanRunResult run = RunPlan(history, run_input);

        // The search judges with the very value the run read.
        const SearchSettings search_settings{run_input.settings};
        ASSERT_TRUE(search_settings.Usable());
        const ScoreCounts score =
            ScoreFormula(s.formula, history, SearchStartRow(selection), search_settings);

        ASSERT_FALSE(score.aborted);
        if (!run.walked) {
          // Refused for a start beyond the history: the score finds no plan either.
          EXPECT_EQ(score.hits, 0);
          EXPECT_EQ(score.misses, 0);
          continue;
        }
        EXPECT_EQ(static_cast<int>(run.start_row), SearchStartRow(selection));
        EXPECT_EQ(run.right, score.hits);
        EXPECT_EQ(run.wrong, score.misses);
        ++walks;
        total_right += run.right;
        total_wrong += run.wrong;
      }
    }
  }
  // The table exercises both outcomes in earnest, not just empty walks.
  EXPECT_GT(walks, 200);
  EXPECT_GT(total_right, 1000);
  EXPECT_GT(total_wrong, 1000);
}

}  // namespace
}  // namespace lt
