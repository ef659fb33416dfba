// Verifying one candidate formula over the draw history: the hits and misses
// of its plans and the accuracy they give.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "expr/conversions.h"
#include "feed/draw_record.h"
#include "plan/plan_digits.h"
#include "plan/plan_type.h"
#include "search/search_settings.h"

namespace lt {

struct ScoreCounts {
  int hits = 0;
  int misses = 0;
  // The walk was left early because the periods setting leaves no period in
  // a plan window (periods + 1 truncates below 1); such a candidate is not
  // judged.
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
// `settings()` returns the settings in force and is called at every use:
// periods at each window and again at each miss test, count at each plan,
// plan type and position at each test. A history shorter than the walk needs,
// or a start row below 1, gives no counts.
template <class SettingsFn>
  requires std::is_invocable_r_v<const SearchSettings&, SettingsFn&>
ScoreCounts ScoreFormula(std::string_view formula, const DrawList& history, int start_row,
                         SettingsFn&& settings) {
  ScoreCounts counts;
  if (start_row < 1 || history.size() < static_cast<std::size_t>(SearchRowsNeeded(start_row))) {
    return counts;
  }
  auto code = [&history](int row) -> std::string_view { return history[static_cast<std::size_t>(row) - 1].code; };
  int l = start_row;
  std::string plan = MakePlanDigits(formula, code(l + 1), settings().count);
  while (l > 0) {
    const int last_period = TruncateToInteger(settings().periods + 1);
    if (last_period < 1) {
      counts.aborted = true;
      return counts;
    }
    for (int i = 1; i <= last_period; ++i) {
      const std::string_view target = code(l);
      if (PlanCovers(plan, target, settings().positions)) {
        plan = MakePlanDigits(formula, target, settings().count);
        --l;
        ++counts.hits;
        break;
      }
      if (std::fabs(i - settings().periods) <= 1e-7) {
        plan = MakePlanDigits(formula, target, settings().count);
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

inline ScoreCounts ScoreFormula(std::string_view formula, const DrawList& history, int start_row,
                                const SearchSettings& settings) {
  return ScoreFormula(formula, history, start_row, [&settings]() -> const SearchSettings& { return settings; });
}

// hits / (hits + misses) * 100 in double precision, rounded to two places
// with RoundNumber and held in single precision; NaN when no plan finished.
float SearchAccuracy(int hits, int misses);

// True when the accuracy, widened to double, is no more than 1e-7 below the
// target. A NaN accuracy never reaches a target.
bool AccuracyReaches(float accuracy, double target);

}  // namespace lt
