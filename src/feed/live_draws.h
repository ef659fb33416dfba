// Which draws of a live reply go into the history: only draws newer than
// row 1 in the one order of draws (base/draw_order.h), never an issue the
// history already holds, and every such draw of the reply, oldest first, so
// an outage longer than one draw leaves no hole.
#pragma once

#include "base/draw_record.h"

namespace lt {

struct LivePlacement {
  // The draws to put on top of the history, oldest first: each orders after
  // row 1 and after the one before it.
  DrawList newer;
  // The reply holds a draw the history lacks that orders before row 1 and
  // after the oldest row, or one that cannot be ordered against row 1: the
  // service may have renumbered its draws.
  bool missing_older = false;
};

// Places the draws of a live reply (`reply`, in reply order) against
// `history` (newest first). With an empty history every draw of the reply is
// newer. Repeated issues of the reply count once. Sorted oldest first by the
// full draw time when every new draw has one, else by the issue when all
// their issues have the same length and are digits and dashes, else in
// reverse reply order (the service lists the newest first); a draw that then
// does not order after the one placed before it is left out.
LivePlacement PlaceLiveDraws(const DrawList& history, const DrawList& reply);

}  // namespace lt
