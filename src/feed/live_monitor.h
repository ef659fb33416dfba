// The pure parts of the live draw monitor: the tick counter that starts a
// fetch every third tick and the blinking indicator text.
#pragma once

#include <string>

namespace lt {

// Counts the draw timer's ticks since the last fetch was started. Loads do
// not reset it, so the first fetch after a load comes on its first, second
// or third tick.
class TickCounter {
 public:
  static constexpr int kTicksPerFetch = 3;
  // Counts one tick; true when a fetch is due (the count then starts again).
  bool Tick() {
    if (++count_ == kTicksPerFetch) {
      count_ = 0;
      return true;
    }
    return false;
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

// The live indicator's caption for a clock second: "<＋>" in odd seconds,
// ">×<" in even ones (GBK).
const std::string& LiveIndicatorText(int second);

// The indicator's caption before the first tick.
const std::string& InitialLiveIndicatorText();

// The second (0 to 59) of the current local time.
int CurrentLocalSecond();

}  // namespace lt
