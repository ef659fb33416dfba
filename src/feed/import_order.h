// The checks an imported list of draws must pass as a whole: no issue twice,
// and the draws in the one order of draws (OrderDraws), either newest first
// or oldest first.
#pragma once

#include <vector>

#include "base/draw_record.h"

namespace lt {

// Two draws of the list, by index, that show the fault: `later` is the one at
// fault (the second occurrence, the first draw out of order), `earlier` the
// one it conflicts with. None when `later` is negative.
struct DrawConflict {
  int earlier = -1;
  int later = -1;
  bool found() const { return later >= 0; }
};

// The first repeated issue: `later` is the smallest index whose issue occurs
// at a smaller index, `earlier` the first index with that issue.
DrawConflict FindRepeatedIssue(const DrawList& draws);

enum class FileOrder { kNewestFirst, kOldestFirst };

struct OrderCheck {
  FileOrder order = FileOrder::kNewestFirst;
  // Whether any two draws could be ordered at all.
  bool ordered_by_draws = false;
  DrawConflict conflict;  // found() when the list is in neither order
};

// Checks that the draws, in list order, are newest first or oldest first.
// Each draw is compared with a few earlier draws: by full time with the
// nearest earlier draw that has one (when it has one), and by issue (when
// its issue is made of digits and dashes) with the nearest earlier draw of
// the same issue length without a full time; a draw without a full time
// also with the timed draws of its issue length since then that have the
// smallest and the largest issue. These pairs decide the order of every pair
// the order can compare, also where times and issues disagree.
// Pairs the order cannot compare (issues of different lengths or with
// letters, without full times) are left as they stand: such a list is taken
// as it is. The list's order is the one most neighbour pairs show (the first
// pair decides a tie); the first pair against it is the conflict. With no
// comparable pair at all, `order` is what a person reading the issues would
// say: oldest first when the first issue's numbers are smaller than the
// last's (runs of digits compared by value).
OrderCheck CheckDrawOrder(const DrawList& draws);

}  // namespace lt
