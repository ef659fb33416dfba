/*
 * Computes the figures shown beside a found or restored formula's accuracy. From the verification
 * hits and misses and the plan settings it takes the chance of a random plan, the binomial p-value
 * and that p-value corrected by the candidates tried. When the verification window starts past the
 * first row, it also walks the holdout window before it. FiguresOfFormula re-scores a formula the
 * way a running search would, refusing the same settings and starts that Start refuses.
 * FigureTexts then formats the figures for the extra columns.
 */
#include "search/search_figures.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "base/conversions.h"
#include "base/gbk.h"
#include "plan/plan_stats_text.h"
#include "search/formula_score.h"
#include "search/search_engine.h"

namespace lt {

// A count of 0 means the count is not known, as for a restored formula, so the p-value is left
// uncorrected.
double CorrectedPValue(double p_value, std::uint64_t tried) {
  if (tried == 0) return p_value;
  // The product is capped at 1: with p 0.003, 200 tried gives 0.6, while 1000 tried gives 3, shown
  // as 1.
  return std::min(1.0, static_cast<double>(tried) * p_value);
}

namespace {

// The figures but the holdout walk.
SearchFigures FiguresOfCounts(const SearchSettings& settings, int hits, int misses, std::uint64_t tried) {
  // Callers must pass usable settings, but only debug builds check this.
  assert(settings.Usable());
  const PlanSettings& walk = settings.plan;
  SearchFigures figures;
  figures.right = hits;
  figures.wrong = misses;
  figures.chance = PlanChance(walk);
  // The trial count is widened to 64 bits before the sum, so that hits plus misses cannot overflow
  // int. For example, 30 hits and 10 misses give BinomialTail(30, 40, chance).
  figures.p_value = BinomialTail(hits, static_cast<std::int64_t>(hits) + misses, figures.chance);
  figures.tried = tried;
  figures.corrected_p = CorrectedPValue(figures.p_value, tried);
  return figures;
}

}  // namespace

SearchFigures FiguresOf(const DrawList& history, std::string_view formula, const SearchSettings& settings,
                        int start_row, int hits, int misses, std::uint64_t tried) {
  SearchFigures figures = FiguresOfCounts(settings, hits, misses, tried);
  // A start row of 0 leaves no draws before the window, so holdout stays empty and FigureTexts
  // shows a dash for it.
  if (start_row >= 1) {
    figures.holdout = HoldoutWalk(history, formula, settings.plan, static_cast<std::size_t>(start_row));
  }
  return figures;
}

SearchFigures FiguresOf(const DrawList& history, const PlanFormula& formula, const SearchSettings& settings,
                        int start_row, int hits, int misses, std::uint64_t tried) {
  SearchFigures figures = FiguresOfCounts(settings, hits, misses, tried);
  if (start_row >= 1) {
    figures.holdout = HoldoutWalk(history, formula, settings.plan, static_cast<std::size_t>(start_row));
  }
  return figures;
}

std::optional<SearchFigures> FiguresOfFormula(const DrawList& history, std::string_view formula,
                                              const SearchSettings& settings) {
  if (!settings.Usable()) return std::nullopt;
  // This applies the same start check as SearchEngine::Start, so a formula gets figures only where
  // a search could have run.
  if (CheckSearchStart(settings.plan.start_selection, &history).status != SearchStatus::kRunning) {
    return std::nullopt;
  }
  const int start_row = SearchStartRow(settings.plan.start_selection);
  const ScoreCounts counts = ScoreFormula(formula, history, start_row, settings);
  // A tried count of 0 keeps corrected_p equal to p_value.
  return FiguresOf(history, formula, settings, start_row, counts.hits, counts.misses, 0);
}

bool HoldoutReaches(const std::optional<PlanCounts>& holdout, double target) {
  if (!holdout) return false;
  // This uses the same rounding and comparison as the search uses for verification accuracy.
  return AccuracyReaches(SearchAccuracy(holdout->right, holdout->wrong), target);
}

SearchFigureTexts FigureTexts(const SearchFigures& figures) {
  SearchFigureTexts texts;
  texts.finished = IntToText(figures.finished());
  texts.chance = ChancePercentText(figures.chance);
  // Holdout accuracy is right over right plus wrong; an absent holdout shows as a dash.
  texts.holdout = figures.holdout ? AccuracyPercentText(figures.holdout->right,
                                                        figures.holdout->right + figures.holdout->wrong)
                                  : Gbk(u8"—");
  texts.corrected_p = ProbabilityPercentText(figures.corrected_p);
  return texts;
}

}  // namespace lt
