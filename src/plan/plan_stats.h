// What a plan run's accuracy is worth: the accuracy a plan drawn at random
// would have, how likely the run's result is by luck, the runs of right and
// wrong plans, and the same walk over the draws just before the verification
// window (the holdout window), which a formula found on the verification
// window has not been chosen on.
//
// Everything here is a pure function and thread safe. The pieces a formula
// search needs per candidate are cheap on their own: PlanChance once per
// settings, BinomialTail per result, HoldoutWalk per candidate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/draw_record.h"
#include "plan/plan_walk.h"

namespace lt {

struct PlanRunInput;
struct PlanRunResult;

struct PlanCounts {
  std::int32_t right = 0;
  std::int32_t wrong = 0;
  friend bool operator==(const PlanCounts&, const PlanCounts&) = default;
};

// The probability that one finished plan is right when every draw digit is
// independent and uniform: 1 - (1 - (k/10)^m)^periods, k being `count`
// clamped to 0..10 and m the number of draw characters the plan is about.
double PlanChance(int count, int selected_chars, std::int64_t periods);
double PlanChance(const PlanSettings& settings);

// P(X >= successes) for X ~ Binomial(trials, chance): 1 when successes <= 0
// (so when trials is 0), 0 when successes > trials. Accurate for trials in
// the tens of thousands; always within [0, 1].
double BinomialTail(std::int64_t successes, std::int64_t trials, double chance);

// Runs of consecutive outcomes, oldest first (true: right).
struct OutcomeRuns {
  std::int32_t longest_right = 0;
  std::int32_t longest_wrong = 0;
  // +n when the last n outcomes were right, -n when wrong, 0 with none.
  std::int32_t current = 0;
};
OutcomeRuns RunsOf(const std::vector<bool>& outcomes);

// The holdout window of a run that tests rows start_row to 1: the same walk
// over the start_row draws before them (first plan from row 2 * start_row + 1,
// tested rows 2 * start_row to start_row + 1; a window still open at row
// start_row is not counted). None when the history has fewer than
// 2 * start_row + 1 rows.
std::optional<PlanCounts> HoldoutWalk(const DrawList& history, std::string_view formula,
                                      const PlanSettings& settings, std::size_t start_row);
// The same with the formula compiled by the caller.
std::optional<PlanCounts> HoldoutWalk(const DrawList& history, const PlanFormula& formula,
                                      const PlanSettings& settings, std::size_t start_row);

struct PlanStats {
  std::int32_t right = 0;
  std::int32_t wrong = 0;
  double chance = 0;   // PlanChance of the settings, 0 to 1
  double p_value = 1;  // BinomialTail(right, right + wrong, chance)
  OutcomeRuns runs;
  std::optional<PlanCounts> holdout;

  std::int32_t finished() const { return right + wrong; }
};

// The statistics of a walk's outcomes with the given settings and holdout.
PlanStats StatsOfOutcomes(const std::vector<bool>& outcomes, const PlanSettings& settings,
                          std::optional<PlanCounts> holdout);

// The statistics of a plan run over `history` with `input` (the history,
// formula and settings the run used): its own outcomes, plus the holdout
// walk. None when the run was refused.
std::optional<PlanStats> StatsOfRun(const DrawList& history, const PlanRunInput& input, const PlanRunResult& run);

// The statistics of a formula without a report: the walk from `start_row`
// (tested rows start_row to 1) and the holdout walk. Needs
// start_row < history.size().
PlanStats StatsOfFormula(const DrawList& history, std::string_view formula, const PlanSettings& settings,
                         std::size_t start_row);

}  // namespace lt
