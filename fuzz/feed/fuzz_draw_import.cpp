// Feeds arbitrary files to the import and checks what holds for every file:
// a refusal names a line within the file, the draws follow the issue and code
// rules, and the CSV export of an imported history imports back to the same
// history, full times included.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/draw_order.h"
#include "feed/draw_csv.h"
#include "feed/draw_import.h"

namespace {

bool Same(const lt::DrawList& a, const lt::DrawList& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const lt::DrawRecord& x, const lt::DrawRecord& y) {
    return x.issue == y.issue && x.code == y.code && x.time == y.time && x.full_time == y.full_time;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const lt::DrawImport imported = lt::ImportDraws(bytes);
  if (!imported.ok) {
    if (!imported.draws.empty() || imported.message.empty()) std::abort();
    if (imported.bad_line < 0 || static_cast<std::size_t>(imported.bad_line) > size + 1) std::abort();
    return 0;
  }
  if (imported.draws.empty() || imported.draws.size() > lt::kMaxImportDraws) std::abort();
  for (const lt::DrawRecord& draw : imported.draws) {
    if (!lt::IsDrawIssue(draw.issue) || !lt::IsDrawCode(draw.code)) std::abort();
    if (!draw.time.empty() && draw.time.size() != 5) std::abort();
  }
  // Newest first: no draw stands before one the order of draws puts after it
  // (every pair of a short list; neighbours of a long one).
  const std::size_t n = imported.draws.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    for (std::size_t j = i + 1; j < (n <= 64 ? n : i + 2); ++j) {
      const auto order = lt::OrderDraws(imported.draws[i], imported.draws[j]);
      if (order && *order == std::strong_ordering::less) std::abort();
    }
  }
  const lt::DrawImport again = lt::ImportDraws(lt::DrawsToCsv(imported.draws));
  if (!again.ok || !Same(again.draws, imported.draws)) std::abort();
  return 0;
}
