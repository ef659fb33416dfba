// The one source of the draw history: the feed announces every new history
// (a load, a live draw, an import, the archive's merge) as one immutable
// snapshot, and everyone who reads draws (the plan run, the search and its
// figures, the export, the archive's side, the history's view, which only
// shows it) takes that snapshot from here. A snapshot never changes;
// a new history is a new snapshot.
#pragma once

#include <functional>
#include <map>
#include <mutex>

#include "base/draw_record.h"

namespace lt {

// How a new snapshot relates to the one before it.
enum class HistoryChange {
  kReplaced,     // a history as a whole (load, import, archive merge)
  kNewestAdded,  // the same draws with new ones on top (live draws)
};

class HistorySource {
 public:
  using Listener = std::function<void(const HistorySnapshot& history, HistoryChange change)>;

  HistorySource();

  // The current snapshot, never null; callable from any thread.
  HistorySnapshot Current() const;

  // User-interface thread: makes `history` (null: no draws) the current
  // snapshot, then hands that very snapshot to every listener in the order
  // they started listening.
  void Announce(HistorySnapshot history, HistoryChange change);

  // User-interface thread. A listener added while the listeners are being
  // told hears from the next announcement on; one removed is not told any
  // more, also during the announcement in progress.
  int Listen(Listener listener);
  void StopListening(int id);

 private:
  mutable std::mutex mutex_;  // guards current_ against readers on other threads
  HistorySnapshot current_;
  std::map<int, Listener> listeners_;
  int next_id_ = 1;
};

}  // namespace lt
