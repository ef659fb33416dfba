// The walk of a plan run: a plan made from one draw is tested against the
// draws after it, one per period, until it comes right or its last period has
// passed; the next plan is made from the draw that decided it. The plan run,
// its holdout window and the statistics of a formula all walk this way.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/draw_record.h"
#include "plan/plan_digits.h"
#include "plan/plan_settings.h"
#include "plan/plan_type.h"

namespace lt {

// One finished plan, as the walk hands it over.
struct PlanDecision {
  const DrawRecord& draw;   // the draw that decided the plan
  std::string_view digits;  // the plan digits
  std::int64_t period;      // period number within the window, 1 to periods
  bool right;
  std::size_t next_row;     // the row the walk goes on from (the deciding row - 1)
};

// Walks from history row `first_row` (tested first; the first plan is made from
// row first_row + 1) towards the newer rows, and stops before row `end_row`
// (0: after the newest draw). Rows are 1-based, row r being history[r - 1].
// Calls on_window() whenever a plan window opens and on_decided(decision)
// for each finished plan, oldest first. A window still open when end_row is
// reached gives no decision. Returns the digits of the pending plan.
//
// Needs end_row <= first_row < history.size() and settings whose periods
// are not refused (JudgesWalks).
//
// The same walk with a formula compiled by the caller (a search worker's
// candidate, walked again over its holdout window).
template <class OnWindow, class OnDecided>
std::string WalkPlans(const DrawList& history, const PlanFormula& plan_formula, const PlanSettings& settings,
                      std::size_t first_row, std::size_t end_row, OnWindow&& on_window, OnDecided&& on_decided) {
  assert(end_row <= first_row && first_row < history.size() && settings.periods >= 1);
  std::string plan = plan_formula.Digits(history[first_row].code, settings.count);
  std::size_t row = first_row;
  while (row > end_row) {
    on_window();
    for (std::int64_t period = 1; period <= settings.periods; ++period) {
      const DrawRecord& draw = history[row - 1];
      const bool right = PlanCovers(plan, draw.code, settings.positions);
      if (!right && period != settings.periods) {
        --row;
        if (row == end_row) break;  // the walk ends inside this window
        continue;
      }
      on_decided(PlanDecision{draw, plan, period, right, row - 1});
      plan = plan_formula.Digits(draw.code, settings.count);
      --row;
      break;
    }
  }
  return plan;
}

template <class OnWindow, class OnDecided>
std::string WalkPlans(const DrawList& history, std::string_view formula, const PlanSettings& settings,
                      std::size_t first_row, std::size_t end_row, OnWindow&& on_window, OnDecided&& on_decided) {
  // The formula is compiled once for the whole walk.
  const PlanFormula plan_formula(formula);
  return WalkPlans(history, plan_formula, settings, first_row, end_row, std::forward<OnWindow>(on_window),
                   std::forward<OnDecided>(on_decided));
}

}  // namespace lt
