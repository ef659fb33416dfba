// The archive's history: the newest draws of a lottery out of the archived
// draws and a reply's draws, in the one order of draws, and the gaps between
// the issues that are present.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/draw_record.h"

namespace lt {

// The newest `limit` draws of `archived` and `reply` together, newest first.
// A draw of the reply whose issue is archived already is left out: the
// archived code is the one the history uses. Draws with a full time are
// ordered by it (then by issue), the others by issue text; the two runs are
// then merged by OrderDraws, a timed draw first where it cannot say.
DrawList MergeNewest(DrawList archived, const DrawList& reply, std::size_t limit);

// Sorts draws newest first as MergeNewest does (the same issue twice is kept).
void SortNewestFirst(DrawList& draws);

// The number of issues missing between two issues of the form
// DATE-NUMBER (the same date and the same width of both parts, digits only),
// e.g. 2 between 20180407-0119 and 20180407-0122; 0 when `newer` follows
// `older` directly. None when the rule cannot tell: another form, another
// date (the numbering starts again each day) or `newer` not after `older`.
std::optional<std::int64_t> MissingBetween(const std::string& older, const std::string& newer);

struct IssueGap {
  std::string older;    // the issue before the gap
  std::string newer;    // the issue after it
  std::int64_t missing = 0;
  friend bool operator==(const IssueGap&, const IssueGap&) = default;
};

struct GapReport {
  std::size_t gaps = 0;        // how many places issues are missing
  std::int64_t missing = 0;    // how many issues are missing in all
  std::vector<IssueGap> first;  // the newest few, newest first
};

// The gaps between neighbouring draws of a history (newest first); at most
// `named` are listed.
GapReport FindGaps(const DrawList& newest_first, std::size_t named = 5);

}  // namespace lt
