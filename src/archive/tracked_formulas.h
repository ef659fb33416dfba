// The tracked formulas kept in the archive: one record per (lottery,
// formula, plan type, position, periods, count), tracked from the issue that
// was newest when the formula was first put in use, with its forward record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/draw_archive.h"
#include "archive/draw_merge.h"
#include "archive/forward_record.h"
#include "plan/plan_stats.h"
#include "plan/plan_type.h"

namespace lt {

// What identifies a tracked formula. Texts are GBK.
struct TrackedKey {
  std::string lottery;
  std::string formula;
  PlanType type = PlanType::kDingwei;
  std::string position;
  std::int64_t periods = 1;
  int count = 0;
  friend bool operator==(const TrackedKey&, const TrackedKey&) = default;
};

struct TrackedFormula {
  std::int64_t id = 0;
  TrackedKey key;
  std::string since_issue;
  std::string since_time;  // the full time of that draw (empty when unknown)
  std::int64_t tracked_at_ms = 0;
  std::optional<PlanCounts> backtest;  // the backtest when tracking began, if known
  ForwardState state;
};

struct TrackResult {
  std::int64_t id = 0;
  bool added = false;  // false: the formula was tracked already (its record is kept)
};

// Starts tracking from the draw `since` (the newest draw at the moment). A
// formula tracked already keeps its record and its first issue.
TrackResult TrackFormula(DrawArchive& archive, const TrackedKey& key, const DrawRecord& since,
                         std::optional<PlanCounts> backtest = std::nullopt, std::int64_t now_ms = NowMs());
// Stops tracking; false when there was no such record.
bool UntrackFormula(DrawArchive& archive, std::int64_t id);
// Every tracked formula (of one lottery when given), oldest tracking first.
std::vector<TrackedFormula> TrackedFormulas(DrawArchive& archive, const std::optional<std::string>& lottery = {});

// The walk settings of a tracked formula.
PlanSettings WalkSettingsOf(const TrackedKey& key);

// Brings the forward record of every tracked formula of `lottery` up to the
// newest archived draw, in one transaction. Returns how many records changed.
std::size_t UpdateForwardRecords(DrawArchive& archive, const std::string& lottery);

// Where the archived draws since the tracking issue have gaps (each ends a
// stretch of the forward record), newest first; at most `named` listed.
GapReport ForwardGaps(DrawArchive& archive, const TrackedFormula& tracked, std::size_t named = 5);

// The statistics of the forward plans (the 统计 page's definitions; no
// holdout window).
PlanStats ForwardStats(const TrackedFormula& tracked);

}  // namespace lt
