// Calendar fields of a moment, thread-safe on every system (localtime_r and
// gmtime_r on POSIX systems, localtime_s and gmtime_s on Windows).
#pragma once

#include <ctime>

namespace lt {

// In the local time zone.
std::tm LocalCalendar(std::time_t moment);
// In UTC.
std::tm UtcCalendar(std::time_t moment);

}  // namespace lt
