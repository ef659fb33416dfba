#pragma once
// Item views tell screen readers when their rows go.
//
// Qt's accessibility bridge passes nothing on to a screen reader when rows of
// an item view are removed or its model is reset: a reader that cached the
// view's child count before a list was cleared or refilled (a new search, a
// plan-type click, a reloaded grid) keeps asking for cells past the new end,
// and Qt answers each ask with a log line ("Invalid index"). After rows went,
// the view announces that its children changed (children-changed on the
// view, with the new count), which makes a reader count them again. One
// announcement per event-loop turn: a clear followed by a refill in one go
// sends one, with the final count, and none is sent while no reader listens.

class QAbstractItemView;

namespace lt::ui {

// Watches the view's current model (set the model first).
void AnnounceRowRemovals(QAbstractItemView* view);

}  // namespace lt::ui
