#include "plan/plan_stats.h"

#include <algorithm>
#include <cassert>
#include <array>
#include <numbers>

#include "base/portable_math.h"
#include "plan/plan_run.h"

namespace lt {
namespace {

// The logarithms and exponentials are the portable ones, so the figures,
// written to full precision by plan-cli, have the same bits on every system.
//
// log(n!) exactly summed below the table's end, by Stirling's series above
// it (its error there is below 1e-17 relative). std::lgamma may write the
// global sign variable, which would race between searching threads.
constexpr std::size_t kLogFactorialTable = 256;

double LogFactorial(std::int64_t n) {
  static const std::array<double, kLogFactorialTable> table = [] {
    std::array<double, kLogFactorialTable> t{};
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] + portable::Log(static_cast<double>(i));
    return t;
  }();
  if (n < static_cast<std::int64_t>(kLogFactorialTable)) return table[static_cast<std::size_t>(n)];
  const double x = static_cast<double>(n) + 1;  // log(n!) = log Gamma(n + 1)
  const double inv = 1 / x;
  const double inv2 = inv * inv;
  const double series = inv * (1.0 / 12 - inv2 * (1.0 / 360 - inv2 * (1.0 / 1260 - inv2 / 1680)));
  return (x - 0.5) * portable::Log(x) - x + 0.5 * portable::Log(2 * std::numbers::pi) + series;
}

// log of P(X = j) for X ~ Binomial(n, c), 0 < c < 1.
double LogBinomialTerm(std::int64_t j, std::int64_t n, double log_c, double log_not_c) {
  return LogFactorial(n) - LogFactorial(j) - LogFactorial(n - j) + static_cast<double>(j) * log_c +
         static_cast<double>(n - j) * log_not_c;
}

}  // namespace

double PlanChance(int count, int selected_chars, std::int64_t periods) {
  const double k = std::clamp(count, 0, 10);
  const double one_draw = portable::PowInt(k / 10, selected_chars);  // a single period is right
  if (one_draw >= 1) return 1;
  // 1 - (1 - q)^P without losing the small q to rounding.
  return -portable::Expm1(static_cast<double>(periods) * portable::Log1p(-one_draw));
}

double PlanChance(const PlanSettings& settings) {
  return PlanChance(settings.count, settings.positions.count, settings.periods);
}

double BinomialTail(std::int64_t successes, std::int64_t trials, double chance) {
  if (successes <= 0) return 1;
  if (successes > trials) return 0;
  if (!(chance > 0)) return 0;
  if (!(chance < 1)) return 1;
  const double log_c = portable::Log(chance);
  const double log_not_c = portable::Log1p(-chance);
  // Sum from the end nearer the mean outwards: there the terms only shrink,
  // so the sum stops once they no longer count and nothing overflows.
  const double mean = static_cast<double>(trials) * chance;
  if (static_cast<double>(successes) >= mean) {
    // Upper tail P(X >= s) = t_s (1 + t_{s+1}/t_s + ...).
    const double step = chance / (1 - chance);
    double term = 1;
    double sum = 1;
    for (std::int64_t j = successes; j < trials; ++j) {
      term *= static_cast<double>(trials - j) / static_cast<double>(j + 1) * step;
      sum += term;
      if (term < sum * 1e-17) break;
    }
    const double tail = portable::Exp(LogBinomialTerm(successes, trials, log_c, log_not_c) + portable::Log(sum));
    return std::clamp(tail, 0.0, 1.0);
  }
  // Below the mean the tail is at least about one half: 1 - P(X <= s - 1),
  // the lower part summed downwards from s - 1.
  const double step = (1 - chance) / chance;
  double term = 1;
  double sum = 1;
  for (std::int64_t j = successes - 1; j > 0; --j) {
    term *= static_cast<double>(j) / static_cast<double>(trials - j + 1) * step;
    sum += term;
    if (term < sum * 1e-17) break;
  }
  const double lower = portable::Exp(LogBinomialTerm(successes - 1, trials, log_c, log_not_c) + portable::Log(sum));
  return std::clamp(1 - lower, 0.0, 1.0);
}

OutcomeRuns RunsOf(const std::vector<bool>& outcomes) {
  OutcomeRuns runs;
  for (const bool right : outcomes) {
    if (right) {
      runs.current = runs.current > 0 ? runs.current + 1 : 1;
      runs.longest_right = std::max(runs.longest_right, runs.current);
    } else {
      runs.current = runs.current < 0 ? runs.current - 1 : -1;
      runs.longest_wrong = std::max(runs.longest_wrong, -runs.current);
    }
  }
  return runs;
}

std::optional<PlanCounts> HoldoutWalk(const DrawList& history, std::string_view formula,
                                      const PlanSettings& settings, std::size_t start_row) {
  if (history.size() < 2 * start_row + 1) return std::nullopt;
  return HoldoutWalk(history, PlanFormula(formula), settings, start_row);
}

std::optional<PlanCounts> HoldoutWalk(const DrawList& history, const PlanFormula& formula,
                                      const PlanSettings& settings, std::size_t start_row) {
  if (history.size() < 2 * start_row + 1) return std::nullopt;
  PlanCounts counts;
  WalkPlans(
      history, formula, settings, 2 * start_row, start_row, [] {},
      [&counts](const PlanDecision& decided) { ++(decided.right ? counts.right : counts.wrong); });
  return counts;
}

PlanStats StatsOfOutcomes(const std::vector<bool>& outcomes, const PlanSettings& settings,
                          std::optional<PlanCounts> holdout) {
  PlanStats stats;
  stats.right = static_cast<std::int32_t>(std::count(outcomes.begin(), outcomes.end(), true));
  stats.wrong = static_cast<std::int32_t>(outcomes.size()) - stats.right;
  stats.chance = PlanChance(settings);
  stats.p_value = BinomialTail(stats.right, stats.finished(), stats.chance);
  stats.runs = RunsOf(outcomes);
  stats.holdout = holdout;
  return stats;
}

std::optional<PlanStats> StatsOfRun(const DrawList& history, const PlanRunInput& input, const PlanRunResult& run) {
  if (!run.walked) return std::nullopt;
  return StatsOfOutcomes(run.outcomes, input.settings,
                         HoldoutWalk(history, input.formula, input.settings, run.start_row));
}

PlanStats StatsOfFormula(const DrawList& history, std::string_view formula, const PlanSettings& settings,
                         std::size_t start_row) {
  assert(start_row < history.size());
  std::vector<bool> outcomes;
  WalkPlans(
      history, formula, settings, start_row, 0, [] {},
      [&outcomes](const PlanDecision& decided) { outcomes.push_back(decided.right); });
  return StatsOfOutcomes(outcomes, settings, HoldoutWalk(history, formula, settings, start_row));
}

}  // namespace lt
