/*
 * Fills a zeroed std::tm through the reentrant platform call, so concurrent callers never share
 * the C library's static result buffer.
 */
#include "base/local_time.h"

namespace lt {

std::tm LocalCalendar(std::time_t moment) {
  std::tm parts{};
#ifdef _WIN32
  localtime_s(&parts, &moment);
#else
  localtime_r(&moment, &parts);
#endif
  return parts;
}

std::tm UtcCalendar(std::time_t moment) {
  std::tm parts{};
#ifdef _WIN32
  gmtime_s(&parts, &moment);
#else
  gmtime_r(&moment, &parts);
#endif
  return parts;
}

}  // namespace lt
