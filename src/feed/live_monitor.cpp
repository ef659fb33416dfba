#include "feed/live_monitor.h"

#include <ctime>

#include "base/gbk.h"
#include "base/local_time.h"

namespace lt {

const std::string& LiveIndicatorText(int second) {
  static const std::string& odd = Gbk(u8"<＋>");
  static const std::string& even = Gbk(u8">×<");
  return (second & 1) == 1 ? odd : even;
}

const std::string& InitialLiveIndicatorText() { return Gbk(u8"---"); }

int CurrentLocalSecond() {
  const std::time_t now = std::time(nullptr);
  return LocalCalendar(now).tm_sec;
}

}  // namespace lt
