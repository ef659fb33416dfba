#include "feed/import_order.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>

#include "base/draw_order.h"

namespace lt {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool DigitsAndDashes(std::string_view issue) {
  return std::all_of(issue.begin(), issue.end(), [](char c) { return IsDigit(c) || c == '-'; });
}

// Compares issues as a person would: runs of digits by their value, other
// bytes as they are.
bool IssueBefore(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t ie = i;
      std::size_t je = j;
      while (ie < a.size() && IsDigit(a[ie])) ++ie;
      while (je < b.size() && IsDigit(b[je])) ++je;
      std::string_view na = a.substr(i, ie - i);
      std::string_view nb = b.substr(j, je - j);
      while (na.size() > 1 && na.front() == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb.front() == '0') nb.remove_prefix(1);
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ie;
      j = je;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

// Calls visit(earlier, later, later_is_newer) for neighbour pairs the order
// of draws can tell apart, in increasing order of `later`, chosen so that
// every pair the order can compare agrees with the list when these do:
// - draws with a full time are compared by it, each with the nearest earlier
//   one; the times order them all;
// - a draw with a digit-and-dash issue is compared by issue with the nearest
//   earlier draw without a full time whose issue has the same length; a draw
//   without a full time also with the timed draws of that length since then
//   that have the smallest and the largest issue. Two timed draws are never
//   compared by issue: their times order them, and where times and issues
//   disagree the issue pairs with the draws between them show it.
template <class Visit>
void VisitNeighbours(const DrawList& draws, Visit&& visit) {
  struct IssueRun {
    int last_untimed = -1;
    int low = -1;   // the timed draw with the smallest issue since last_untimed
    int high = -1;  // ... with the largest
  };
  int last_timed = -1;
  std::array<IssueRun, kMaxIssueBytes + 1> runs;
  const auto compare = [&](int earlier, int later) {
    if (earlier < 0) return;
    const std::optional<std::strong_ordering> order =
        OrderDraws(draws[static_cast<std::size_t>(earlier)], draws[static_cast<std::size_t>(later)]);
    if (order && *order != std::strong_ordering::equal) visit(earlier, later, *order == std::strong_ordering::less);
  };
  const auto issue = [&](int index) -> const std::string& { return draws[static_cast<std::size_t>(index)].issue; };
  for (int i = 0; i < static_cast<int>(draws.size()); ++i) {
    const DrawRecord& draw = draws[static_cast<std::size_t>(i)];
    const bool timed = DrawTimeKey(draw.full_time).has_value();
    if (timed) {
      compare(last_timed, i);
      last_timed = i;
    }
    if (draw.issue.size() <= kMaxIssueBytes && DigitsAndDashes(draw.issue)) {
      IssueRun& run = runs[draw.issue.size()];
      compare(run.last_untimed, i);
      if (timed) {
        if (run.low < 0 || draw.issue < issue(run.low)) run.low = i;
        if (run.high < 0 || draw.issue > issue(run.high)) run.high = i;
      } else {
        compare(run.low, i);
        if (run.high != run.low) compare(run.high, i);
        run = IssueRun{i, -1, -1};
      }
    }
  }
}

}  // namespace

DrawConflict FindRepeatedIssue(const DrawList& draws) {
  std::vector<std::uint32_t> by_issue(draws.size());
  std::iota(by_issue.begin(), by_issue.end(), 0u);
  std::stable_sort(by_issue.begin(), by_issue.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return draws[a].issue < draws[b].issue; });
  DrawConflict first;
  std::size_t group = 0;
  for (std::size_t k = 1; k <= by_issue.size(); ++k) {
    if (k < by_issue.size() && draws[by_issue[k]].issue == draws[by_issue[group]].issue) continue;
    // by_issue[group..k) hold one issue, in list order.
    if (k - group > 1 && (!first.found() || static_cast<int>(by_issue[group + 1]) < first.later)) {
      first = {static_cast<int>(by_issue[group]), static_cast<int>(by_issue[group + 1])};
    }
    group = k;
  }
  return first;
}

OrderCheck CheckDrawOrder(const DrawList& draws) {
  OrderCheck check;
  std::size_t newer_later = 0;  // pairs whose later draw (in the list) is the newer one
  std::size_t older_later = 0;
  std::optional<bool> first_pair;
  VisitNeighbours(draws, [&](int, int, bool later_is_newer) {
    ++(later_is_newer ? newer_later : older_later);
    if (!first_pair) first_pair = later_is_newer;
  });
  if (!first_pair) {
    check.order = !draws.empty() && IssueBefore(draws.front().issue, draws.back().issue) ? FileOrder::kOldestFirst
                                                                                         : FileOrder::kNewestFirst;
    return check;
  }
  check.ordered_by_draws = true;
  const bool oldest_first = newer_later != older_later ? newer_later > older_later : *first_pair;
  check.order = oldest_first ? FileOrder::kOldestFirst : FileOrder::kNewestFirst;
  VisitNeighbours(draws, [&](int earlier, int later, bool later_is_newer) {
    if (!check.conflict.found() && later_is_newer != oldest_first) check.conflict = {earlier, later};
  });
  return check;
}

}  // namespace lt
