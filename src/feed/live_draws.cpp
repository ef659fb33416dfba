/*
 * Chooses which draws of a live reply go on top of a newest-first history. It drops issues already
 * known, collects the draws that order after row 1 and sorts them oldest first. It then keeps only
 * a chain in which each draw orders after the one before. OrderDraws decides every comparison;
 * where it gives no order, a draw does not count as after.
 */
#include "feed/live_draws.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/draw_order.h"

namespace lt {
namespace {

bool DigitsAndDashes(std::string_view issue) {
  return std::all_of(issue.begin(), issue.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

bool After(const DrawRecord& a, const DrawRecord& b) {
  const std::optional<std::strong_ordering> order = OrderDraws(a, b);
  return order && *order == std::strong_ordering::greater;
}

// Puts `draws` (in reverse reply order) oldest first with a comparison that
// is a strict weak order whatever they hold.
void SortOldestFirst(DrawList& draws) {
  if (draws.size() < 2) return;
  // With a time key on every draw, the sort key is one integer. Otherwise issues are sorted only
  // when all have one length and hold just digits and dashes, so that string order ranks them.
  // Failing both, the reverse reply order stays.
  const bool all_timed = std::all_of(draws.begin(), draws.end(),
                                     [](const DrawRecord& d) { return DrawTimeKey(d.full_time).has_value(); });
  if (all_timed) {
    std::vector<std::pair<std::int64_t, DrawRecord>> keyed;
    keyed.reserve(draws.size());
    for (DrawRecord& d : draws) keyed.emplace_back(*DrawTimeKey(d.full_time), std::move(d));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < draws.size(); ++i) draws[i] = std::move(keyed[i].second);
    return;
  }
  const std::size_t length = draws.front().issue.size();
  const bool all_numbered = std::all_of(draws.begin(), draws.end(), [length](const DrawRecord& d) {
    return d.issue.size() == length && DigitsAndDashes(d.issue);
  });
  if (all_numbered) {
    std::stable_sort(draws.begin(), draws.end(),
                     [](const DrawRecord& a, const DrawRecord& b) { return a.issue < b.issue; });
  }
}

}  // namespace

LivePlacement PlaceLiveDraws(const DrawList& history, const DrawList& reply) {
  LivePlacement placement;
  if (reply.empty()) return placement;
  // Views into the issues of history and reply, both of which outlive the set.
  std::unordered_set<std::string_view> known;
  known.reserve(history.size() + reply.size());
  for (const DrawRecord& row : history) known.insert(row.issue);

  DrawList candidates;
  // Walked from the reply's end, so that the candidates come in reverse
  // reply order: oldest first for a service that lists the newest first.
  for (auto it = reply.rbegin(); it != reply.rend(); ++it) {
    const DrawRecord& draw = *it;
    if (known.contains(draw.issue)) continue;
    if (history.empty()) {
      known.insert(draw.issue);
      candidates.push_back(draw);
      continue;
    }
    const std::optional<std::strong_ordering> order = OrderDraws(draw, history.front());
    if (order && *order == std::strong_ordering::greater) {
      known.insert(draw.issue);
      candidates.push_back(draw);
    } else if (!order || After(draw, history.back())) {
      placement.missing_older = true;
    }
  }
  SortOldestFirst(candidates);

  for (DrawRecord& draw : candidates) {
    // Each draw must order after the last one placed, with row 1 at first. This way a fallback
    // order cannot put an older draw above a newer one: candidates 105 then 103 over row 1 = 100
    // keep only 105.
    const DrawRecord* last = !placement.newer.empty() ? &placement.newer.back()
                             : history.empty()         ? nullptr
                                                       : &history.front();
    if (last != nullptr && !After(draw, *last)) continue;
    placement.newer.push_back(std::move(draw));
  }
  return placement;
}

}  // namespace lt
