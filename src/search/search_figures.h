// The figures of a found or restored formula beside its accuracy: its finished
// plans, the chance a random plan is right, its accuracy over the holdout
// window and the probability of its result by luck, corrected for how many
// candidates the search tried before it. Display only: nothing of these is
// stored with the formula list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/draw_record.h"
#include "plan/plan_digits.h"
#include "plan/plan_stats.h"
#include "plan/plan_walk.h"
#include "search/search_settings.h"

namespace lt {

struct SearchFigures {
  std::int32_t right = 0;  // hits of the verification walk
  std::int32_t wrong = 0;  // misses
  double chance = 0;       // PlanChance of the settings, 0 to 1
  // The same walk over the draws before the verification window; none when
  // the history has too few rows for it.
  std::optional<PlanCounts> holdout;
  double p_value = 1;  // BinomialTail(right, right + wrong, chance)
  // Candidates the run had judged when it accepted this one (this one
  // included); 0 for a formula no run of this search found (restored from
  // the settings file), whose p-value stays uncorrected.
  std::uint64_t tried = 0;
  double corrected_p = 1;  // CorrectedPValue(p_value, tried)

  std::int32_t finished() const { return right + wrong; }
};

// min(1, tried * p_value); p_value itself when tried is 0 (not known).
double CorrectedPValue(double p_value, std::uint64_t tried);


// The figures of a formula whose verification walk from `start_row` gave
// `hits` and `misses`: the chance and p-value from the settings, the holdout
// walk over the `start_row` draws before the window. Needs usable settings.
SearchFigures FiguresOf(const DrawList& history, std::string_view formula, const SearchSettings& settings,
                        int start_row, int hits, int misses, std::uint64_t tried);
// The same with the formula compiled by the caller (the worker's candidate,
// which need not be compiled again for its holdout walk).
SearchFigures FiguresOf(const DrawList& history, const PlanFormula& formula, const SearchSettings& settings,
                        int start_row, int hits, int misses, std::uint64_t tried);

// The figures of a formula the search did not find (tried 0): its
// verification walk as the search walks it, then FiguresOf. None when the
// settings cannot judge it or the verification start does not fit the
// history.
std::optional<SearchFigures> FiguresOfFormula(const DrawList& history, std::string_view formula,
                                              const SearchSettings& settings);

// Whether the holdout accuracy, rounded and compared as the search compares
// the verification accuracy, reaches `target`. No holdout window, or one
// without a finished plan, never does.
bool HoldoutReaches(const std::optional<PlanCounts>& holdout, double target);

// The texts of the extra columns (GBK): the number of finished plans, the
// chance ("78.4%"), the holdout accuracy ("66.7%", or "—" without a holdout
// window or finished plan in it), the corrected p-value ("0.52%").
struct SearchFigureTexts {
  std::string finished;
  std::string chance;
  std::string holdout;
  std::string corrected_p;
};
SearchFigureTexts FigureTexts(const SearchFigures& figures);

}  // namespace lt
