// Verifying one candidate formula over the draw history: the hits and misses
// of its plans and the accuracy they give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/conversions.h"
#include "base/draw_record.h"
#include "plan/plan_digits.h"
#include "plan/plan_type.h"
#include "search/search_settings.h"

namespace lt {

struct ScoreCounts {
  int hits = 0;
  int misses = 0;
  // The walk was left early and the candidate is not judged: the settings
  // became unusable (periods not a whole number of at least 1, a count above
  // the plan run's limit), or the caller asked it to stop.
  bool aborted = false;
};

// History rows the walk from `start_row` reads: rows 1 to start_row + 1.
inline int SearchRowsNeeded(int start_row) { return start_row + 1; }

// The walk: the first plan is made from row start_row + 1, rows start_row
// down to 1 are tested. A plan is a hit as soon as a draw's selected digits
// are all among its digits, a miss when the last period of its window passes;
// either way the next plan is made from the deciding draw. A plan still open
// after row 1 counts as neither.
//
// `settings()` returns the settings in force and is read for every window and
// for every tested row (its position, its miss test and the plan made from
// it), so a change takes effect from the next row on. Settings that are not
// Usable() at any of these readings end the walk unjudged. `stop()` is asked
// before every tested row; true ends the walk unjudged, so a long walk can be
// given up at once. A history shorter than the walk needs, or a start row
// below 1, gives no counts.
template <class SettingsFn, class StopFn>
  requires std::is_invocable_r_v<const SearchSettings&, SettingsFn&> && std::is_invocable_r_v<bool, StopFn&>
ScoreCounts ScoreFormula(const PlanFormula& formula, const DrawList& history, int start_row, SettingsFn&& settings,
                         StopFn&& stop) {
  ScoreCounts counts;
  if (start_row < 1 || history.size() < static_cast<std::size_t>(SearchRowsNeeded(start_row))) {
    return counts;
  }
  auto code = [&history](int row) -> std::string_view { return history[static_cast<std::size_t>(row) - 1].code; };
  // The settings for one use, or none when they cannot judge the candidate.
  auto usable = [&settings]() -> const SearchSettings* {
    const SearchSettings& s = settings();
    return s.Usable() ? &s : nullptr;
  };
  auto unjudged = [&counts] {
    counts.aborted = true;
    return counts;
  };
  int l = start_row;
  const SearchSettings* s = usable();
  if (s == nullptr) return unjudged();
  std::string plan = formula.Digits(code(l + 1), s->count);
  while (l > 0) {
    if ((s = usable()) == nullptr) return unjudged();
    const std::int64_t last_period = s->whole_periods + 1;
    for (std::int64_t i = 1; i <= last_period; ++i) {
      if (stop()) return unjudged();
      // One reading serves the tests and the next plan of this row.
      if ((s = usable()) == nullptr) return unjudged();
      const std::string_view target = code(l);
      if (PlanCovers(plan, target, s->positions)) {
        plan = formula.Digits(target, s->count);
        --l;
        ++counts.hits;
        break;
      }
      if (i == s->whole_periods) {
        plan = formula.Digits(target, s->count);
        --l;
        ++counts.misses;
        break;
      }
      --l;
      if (l == 0) break;
    }
  }
  return counts;
}

// The same for a formula text: it is compiled once for the whole walk.
template <class SettingsFn, class StopFn>
  requires std::is_invocable_r_v<const SearchSettings&, SettingsFn&> && std::is_invocable_r_v<bool, StopFn&>
ScoreCounts ScoreFormula(std::string_view formula, const DrawList& history, int start_row, SettingsFn&& settings,
                         StopFn&& stop) {
  return ScoreFormula(PlanFormula(formula), history, start_row, std::forward<SettingsFn>(settings),
                      std::forward<StopFn>(stop));
}

template <class SettingsFn>
  requires std::is_invocable_r_v<const SearchSettings&, SettingsFn&>
ScoreCounts ScoreFormula(std::string_view formula, const DrawList& history, int start_row, SettingsFn&& settings) {
  return ScoreFormula(formula, history, start_row, std::forward<SettingsFn>(settings), [] { return false; });
}

inline ScoreCounts ScoreFormula(std::string_view formula, const DrawList& history, int start_row,
                                const SearchSettings& settings) {
  return ScoreFormula(formula, history, start_row, [&settings]() -> const SearchSettings& { return settings; });
}

// With fixed settings, for a formula already prepared (PlanFormula::TextPath
// gives the text path's walk, the yardstick of the compiled one).
inline ScoreCounts ScoreFormula(const PlanFormula& formula, const DrawList& history, int start_row,
                                const SearchSettings& settings) {
  return ScoreFormula(formula, history, start_row, [&settings]() -> const SearchSettings& { return settings; },
                      [] { return false; });
}

// hits / (hits + misses) * 100 in double precision, rounded to two places
// with RoundNumber and held in single precision; NaN when no plan finished.
float SearchAccuracy(int hits, int misses);

// True when the accuracy, widened to double, is no more than
// kCompareTolerance below the target. A NaN accuracy never reaches a target.
bool AccuracyReaches(float accuracy, double target);

}  // namespace lt
