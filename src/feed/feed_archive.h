// What the draw feed asks of a local draw archive while one is on: every
// load's draws are handed to it before they are shown, and the history the
// archive gives back (the archived draws and the reply's together) is the one
// shown; every live draw is handed to it once it is in the history. The
// feed knows nothing of how the archive keeps its draws.
#pragma once

#include <functional>
#include <string>

#include "base/draw_record.h"

namespace lt {

class FeedArchive {
 public:
  virtual ~FeedArchive() = default;
  // A load of `lottery_code` finished on the user-interface thread: `draws`
  // are the reply's (empty when the load failed; shared, not copied). The archive stores them and
  // later calls `done` on the user-interface thread with the history to
  // show (newest first; none when the archive cannot give one); the feed
  // drops it when another load started meanwhile.
  virtual void TakeLoad(const std::string& lottery_code, HistorySnapshot draws,
                        std::function<void(DrawList history)> done) = 0;
  // Live draws of `lottery_code` just put into the history, oldest first.
  virtual void TakeLive(const std::string& lottery_code, const DrawList& draws) = 0;
};

}  // namespace lt
