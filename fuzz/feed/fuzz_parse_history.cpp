// Feeds arbitrary replies to the history scan and the live monitor's
// placement, and checks what holds for every reply.
#include <cstddef>
#include <cstdint>
#include <compare>
#include <cstdlib>
#include <string_view>

#include "base/draw_order.h"
#include "feed/history_scan.h"
#include "feed/live_draws.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  const lt::DrawList history = lt::ParseHistory(reply);
  // Every record starts at an issue key at least a stride after the previous
  // one, so a reply cannot hold more records than that allows.
  if (history.size() > size / lt::kRecordStride + 1) std::abort();
  for (const lt::DrawRecord& record : history) {
    // Only draws: the one issue rule and five digits.
    if (!lt::IsDrawIssue(record.issue) || !lt::IsDrawCode(record.code)) std::abort();
    if (record.time.size() > 5 || record.full_time.size() > lt::kMaxRecordValueBytes) std::abort();
  }
  const lt::HistoryScan scan = lt::ScanHistory(reply);
  if (scan.draws.size() != history.size() || scan.bad_code_issues.size() > scan.bad_codes) std::abort();
  // The live placement against the reply's older half: what it inserts
  // rises strictly and is new to that history.
  const lt::DrawList older(history.begin() + static_cast<std::ptrdiff_t>(history.size() / 2), history.end());
  const lt::LivePlacement placement = lt::PlaceLiveDraws(older, history);
  const lt::DrawRecord* last = older.empty() ? nullptr : &older.front();
  for (const lt::DrawRecord& draw : placement.newer) {
    if (last != nullptr && lt::OrderDraws(draw, *last) != std::strong_ordering::greater) std::abort();
    for (const lt::DrawRecord& row : older) {
      if (row.issue == draw.issue) std::abort();
    }
    last = &draw;
  }
  auto items = lt::VerificationStartItems(history);
  if (items.size() != history.size() + lt::kFixedVerificationItems) std::abort();
  const auto insert = lt::InsertNewIssue(items, "x", static_cast<int>(size % 7) - 1);
  if (insert.index < 0 || static_cast<std::size_t>(insert.index) >= items.size()) std::abort();
  return 0;
}
