#include "feed/live_monitor.h"

#include <ctime>

#include "base/gbk.h"
#include "base/local_time.h"

namespace lt {

// Odd and even seconds give two different texts, so refreshing this every second makes the
// indicator alternate.
const std::string& LiveIndicatorText(int second) {
  return (second & 1) == 1 ? Gbk(u8"<＋>") : Gbk(u8">×<");
}

const std::string& InitialLiveIndicatorText() { return Gbk(u8"---"); }

int CurrentLocalSecond() {
  const std::time_t now = std::time(nullptr);
  return LocalCalendar(now).tm_sec;
}

}  // namespace lt
