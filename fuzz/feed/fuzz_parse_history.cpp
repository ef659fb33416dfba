// Feeds arbitrary replies to the history scan and the live monitor's first
// record read, and checks what holds for every reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "feed/history_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  const lt::DrawList history = lt::ParseHistory(reply);
  const auto first = lt::ParseFirstRecord(reply);
  // Every record starts at an issue key at least a stride after the previous
  // one, so a reply cannot hold more records than that allows.
  if (history.size() > size / lt::kRecordStride + 1) std::abort();
  if (history.empty() != !first.has_value()) std::abort();
  if (first && (first->issue != history.front().issue || first->code != history.front().code ||
                first->time != history.front().time)) {
    std::abort();
  }
  for (const lt::DrawRecord& record : history) {
    // (A comma can stay in a code as the trail byte of a double-byte character.)
    if (record.time.size() > 5) std::abort();
    if (record.issue.size() > lt::kMaxRecordValueBytes || record.code.size() > lt::kMaxRecordValueBytes) {
      std::abort();
    }
  }
  auto items = lt::VerificationStartItems(history);
  if (items.size() != history.size() + lt::kFixedVerificationItems) std::abort();
  const auto insert = lt::InsertNewIssue(items, "x", static_cast<int>(size % 7) - 1);
  if (insert.index < 0 || static_cast<std::size_t>(insert.index) >= items.size()) std::abort();
  return 0;
}
