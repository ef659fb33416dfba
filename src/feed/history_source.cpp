/*
 * Holds the current history snapshot behind a mutex so any thread can read it, and hands each new
 * snapshot to registered listeners on the user-interface thread.
 */
#include "feed/history_source.h"

#include <utility>
#include <vector>

namespace lt {

HistorySource::HistorySource() : current_(std::make_shared<const DrawList>()) {}

HistorySnapshot HistorySource::Current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

void HistorySource::Announce(HistorySnapshot history, HistoryChange change) {
  if (!history) history = std::make_shared<const DrawList>();
  {
    std::lock_guard lock(mutex_);
    current_ = history;
  }
  // The ids are copied first so that a listener may add or remove listeners without breaking this
  // walk.
  std::vector<int> ids;
  ids.reserve(listeners_.size());
  for (const auto& entry : listeners_) ids.push_back(entry.first);
  for (const int id : ids) {
    // One that stopped listening meanwhile is not told.
    const auto found = listeners_.find(id);
    if (found == listeners_.end() || !found->second) continue;
    // A copy, so a listener that stops listening during its own call is not destroyed while it
    // runs.
    const Listener listener = found->second;
    listener(history, change);
  }
}

int HistorySource::Listen(Listener listener) {
  const int id = next_id_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void HistorySource::StopListening(int id) { listeners_.erase(id); }

}  // namespace lt
