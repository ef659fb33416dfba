// Where a selection of the verification start list puts a run. The list
// begins with three fixed choices, then holds one item per loaded issue
// (item k for history row k - 2, newest first). The plan run and the formula
// search both start from here.
#pragma once

#include <cstddef>

namespace lt {

// The list item the run starts from: items 22, 42 and 62 for the three fixed
// choices, the issue item itself otherwise. Needs selected >= 0.
constexpr std::size_t VerificationStartItem(std::size_t selected) {
  return selected <= 2 ? 22 + 20 * selected : selected;
}

// The first tested history row (1-based, row 1 the newest draw): the row after the start
// item for the fixed choices (23, 43, 63), k - 3 for issue item k (so 0 for
// the newest issue, and below 0 when nothing is selected).
constexpr int VerificationStartRow(int selected) {
  return selected >= 0 && selected <= 2 ? static_cast<int>(VerificationStartItem(static_cast<std::size_t>(selected))) + 1
                                        : selected - 3;
}

}  // namespace lt
