/*
 * Orders draw lists newest first, merges archived draws with a reply, and counts the gaps between
 * consecutive issues. SortNewestFirst splits draws by whether DrawTimeKey reads their full time,
 * sorts each run and interleaves the two runs with OrderDraws. MergeNewest and FindGaps both rely
 * on that newest-first order.
 */
#include "archive/draw_merge.h"

#include <algorithm>
#include <unordered_set>

#include "base/draw_order.h"

namespace lt {
namespace {

// Empty text is not all digits, so an issue with nothing on one side of the dash yields no gap.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Draws with a time key, newest first by (time, issue); the others newest
// first by issue text.
struct Keyed {
  std::int64_t key;
  DrawRecord draw;
};

}  // namespace

// Draws are moved out into the two runs and back, so the list is rebuilt rather than sorted in
// place.
void SortNewestFirst(DrawList& draws) {
  std::vector<Keyed> timed;
  DrawList untimed;
  for (DrawRecord& draw : draws) {
    if (const std::optional<std::int64_t> key = DrawTimeKey(draw.full_time)) {
      timed.push_back({*key, std::move(draw)});
    } else {
      untimed.push_back(std::move(draw));
    }
  }
  std::sort(timed.begin(), timed.end(), [](const Keyed& a, const Keyed& b) {
    // Equal time keys fall back to issue text, descending, so the order does not depend on the
    // input order.
    return a.key != b.key ? a.key > b.key : a.draw.issue > b.draw.issue;
  });
  std::sort(untimed.begin(), untimed.end(), [](const DrawRecord& a, const DrawRecord& b) { return a.issue > b.issue; });

  // Merge the two runs; a timed draw goes first unless OrderDraws puts the
  // untimed one after it.
  draws.clear();
  draws.reserve(timed.size() + untimed.size());
  std::size_t t = 0;
  std::size_t u = 0;
  while (t < timed.size() || u < untimed.size()) {
    bool take_timed = u == untimed.size();
    if (t < timed.size() && u < untimed.size()) {
      const std::optional<std::strong_ordering> order = OrderDraws(timed[t].draw, untimed[u]);
      // When OrderDraws gives no answer, the timed draw goes first; the untimed draw is taken only
      // when the timed one compares less.
      take_timed = !order || *order != std::strong_ordering::less;
    }
    if (take_timed) {
      draws.push_back(std::move(timed[t++].draw));
    } else {
      draws.push_back(std::move(untimed[u++]));
    }
  }
}

DrawList MergeNewest(DrawList archived, const DrawList& reply, std::size_t limit) {
  std::unordered_set<std::string> issues;
  issues.reserve(archived.size() + reply.size());
  for (const DrawRecord& draw : archived) issues.insert(draw.issue);
  for (const DrawRecord& draw : reply) {
    // An issue in both lists keeps the archived record, because the reply's copy fails the insert.
    // A duplicate within the reply is added only once.
    if (issues.insert(draw.issue).second) archived.push_back(draw);
  }
  SortNewestFirst(archived);
  if (archived.size() > limit) archived.resize(limit);
  return archived;
}

std::optional<std::int64_t> MissingBetween(const std::string& older, const std::string& newer) {
  const std::size_t dash = older.find('-');
  // Both issues need the same length and the dash in the same place. Example: "12-007" and
  // "12-010" give 10 - 7 - 1 = 2 missing, while "12-99" and "12-100" give nullopt.
  if (dash == std::string::npos || newer.size() != older.size() || newer.find('-') != dash) return std::nullopt;
  const std::string_view a(older);
  const std::string_view b(newer);
  if (a.substr(0, dash) != b.substr(0, dash) || !AllDigits(a.substr(0, dash))) return std::nullopt;
  const std::string_view an = a.substr(dash + 1);
  const std::string_view bn = b.substr(dash + 1);
  // At most nine digits fit in int64, so stoll cannot overflow.
  if (!AllDigits(an) || !AllDigits(bn) || an.size() > 9) return std::nullopt;
  const std::int64_t x = std::stoll(std::string(an));
  const std::int64_t y = std::stoll(std::string(bn));
  if (y <= x) return std::nullopt;
  return y - x - 1;
}

GapReport FindGaps(const DrawList& newest_first, std::size_t named) {
  GapReport report;
  for (std::size_t i = 0; i + 1 < newest_first.size(); ++i) {
    const std::string& newer = newest_first[i].issue;
    const std::string& older = newest_first[i + 1].issue;
    const std::optional<std::int64_t> missing = MissingBetween(older, newer);
    // Consecutive issues, equal or out-of-order issues, and pairs that cannot be compared count
    // for nothing.
    if (!missing || *missing == 0) continue;
    ++report.gaps;
    report.missing += *missing;
    // Only the first `named` gaps in newest-first order are listed, but gaps and missing count
    // every gap.
    if (report.first.size() < named) report.first.push_back({older, newer, *missing});
  }
  return report;
}

}  // namespace lt
