// Verifying one candidate formula over the draw history: the hits and misses
// of its plans and the accuracy they give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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
  // Only from JudgeCandidate: the walk was given up because even a hit on
  // every row still to test could not reach the target. The candidate is
  // judged and rejected; hits and misses are those counted until then.
  bool hopeless = false;
};

// History rows the walk from `start_row` reads: rows 1 to start_row + 1.
inline int SearchRowsNeeded(int start_row) { return start_row + 1; }

// hits / (hits + misses) * 100 in double precision, rounded to two places
// with RoundNumber and held in single precision; NaN when no plan finished.
float SearchAccuracy(int hits, int misses);

// True when the accuracy, widened to double, is no more than
// kCompareTolerance below the target. A NaN accuracy never reaches a target.
bool AccuracyReaches(float accuracy, double target);

// Whether a candidate with `misses` misses and at most `hits_at_most` hits
// could still reach a target: AccuracyReaches(SearchAccuracy(h, misses),
// target) for some h <= hits_at_most. The accuracy only grows with the hits
// (the division, the rounding and the narrowing keep the order), so that is
// the test for h = hits_at_most. The fewest hits that reach the target is
// kept for every count of misses until the target changes, so a row costs
// a comparison and every candidate of a search (all judged against the same
// target) shares the answers: a search worker keeps one object for all its
// walks.
// Found again only for a new target, or when a larger bound is asked after
// none was found up to the bound it was found with. Any order of calls
// gives the right answer.
class TargetReach {
 public:
  bool Reachable(int hits_at_most, int misses, double target) {
    if (!(target == target_)) {
      by_misses_.clear();
      target_ = target;
    }
    const auto m = static_cast<std::size_t>(misses < 0 ? 0 : misses);
    if (m >= by_misses_.size()) by_misses_.resize(m + 1);
    Entry& e = by_misses_[m];
    if (e.cap < 0 || (e.needed > e.cap && hits_at_most > e.cap)) {
      e.needed = Find(hits_at_most, misses, target);
      e.cap = hits_at_most;
    }
    return hits_at_most >= e.needed;
  }

 private:
  // The fewest hits in [0, cap] that reach the target with `misses`, or
  // cap + 1 when none does.
  static int Find(int cap, int misses, double target);

  struct Entry {
    int cap = -1;  // the bound `needed` was found with; -1: not yet
    int needed = 0;
  };
  double target_ = 0;
  std::vector<Entry> by_misses_;
};

namespace score_detail {

// The walk of ScoreFormula; with kGiveUp, left as soon as the candidate can
// no longer reach the target (JudgeCandidate), the answers kept in `reach`.
template <bool kGiveUp, class SettingsFn, class StopFn>
ScoreCounts Walk(const PlanFormula& formula, const DrawList& history, int start_row, SettingsFn& settings,
                 StopFn& stop, TargetReach* reach) {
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
  // Every row from l down to 1 may still be a hit of its own.
  auto hopeless = [&](int l, const SearchSettings& s) {
    if constexpr (kGiveUp) {
      if (!reach->Reachable(counts.hits + l, counts.misses, s.plan.target)) {
        counts.hopeless = true;
        return true;
      }
    } else {
      static_cast<void>(l);
      static_cast<void>(s);
    }
    return false;
  };
  int l = start_row;
  const SearchSettings* s = usable();
  if (s == nullptr) return unjudged();
  // Only the set of a plan's digits decides its tests.
  std::uint16_t plan = formula.DigitSet(code(l + 1), s->plan.count);
  while (l > 0) {
    if ((s = usable()) == nullptr) return unjudged();
    const std::int64_t last_period = s->plan.periods + 1;
    for (std::int64_t i = 1; i <= last_period; ++i) {
      if (stop()) return unjudged();
      // One reading serves the tests and the next plan of this row.
      if ((s = usable()) == nullptr) return unjudged();
      if (hopeless(l, *s)) return counts;
      const std::string_view target = code(l);
      if (PlanSetCovers(plan, target, s->plan.positions)) {
        plan = formula.DigitSet(target, s->plan.count);
        --l;
        ++counts.hits;
        break;
      }
      if (i == s->plan.periods) {
        --l;
        ++counts.misses;
        // Given up before the next plan is made.
        if (hopeless(l, *s)) return counts;
        plan = formula.DigitSet(target, s->plan.count);
        break;
      }
      --l;
      if (l == 0) break;
    }
  }
  return counts;
}

}  // namespace score_detail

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
  return score_detail::Walk<false>(formula, history, start_row, settings, stop, nullptr);
}

// The search's walk of a candidate: the walk of ScoreFormula, given up
// (`hopeless`) as soon as the hits so far plus one hit for every row still
// to test can no longer reach the target: at every tested row, before its
// test, and after every miss, before the next plan is made, with the target
// of the settings read for that row. A candidate that is not given up is
// walked to the end and gets exactly ScoreFormula's counts; one that is
// given up would not have been accepted by the full walk with the same
// target, whatever its remaining rows hold. `reach` keeps the answers of the
// give-up test for the caller's next walks (one object per thread; it is
// not shared); a caller without one gets them found for this walk alone.
template <class SettingsFn, class StopFn>
  requires std::is_invocable_r_v<const SearchSettings&, SettingsFn&> && std::is_invocable_r_v<bool, StopFn&>
ScoreCounts JudgeCandidate(const PlanFormula& formula, const DrawList& history, int start_row,
                           SettingsFn&& settings, StopFn&& stop, TargetReach& reach) {
  return score_detail::Walk<true>(formula, history, start_row, settings, stop, &reach);
}

template <class SettingsFn, class StopFn>
  requires std::is_invocable_r_v<const SearchSettings&, SettingsFn&> && std::is_invocable_r_v<bool, StopFn&>
ScoreCounts JudgeCandidate(const PlanFormula& formula, const DrawList& history, int start_row,
                           SettingsFn&& settings, StopFn&& stop) {
  TargetReach reach;
  return JudgeCandidate(formula, history, start_row, settings, stop, reach);
}

// With fixed settings (the bare scoring loops and the tests).
inline ScoreCounts JudgeCandidate(const PlanFormula& formula, const DrawList& history, int start_row,
                                  const SearchSettings& settings, TargetReach& reach) {
  return JudgeCandidate(formula, history, start_row, [&settings]() -> const SearchSettings& { return settings; },
                        [] { return false; }, reach);
}

inline ScoreCounts JudgeCandidate(const PlanFormula& formula, const DrawList& history, int start_row,
                                  const SearchSettings& settings) {
  TargetReach reach;
  return JudgeCandidate(formula, history, start_row, settings, reach);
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

}  // namespace lt
