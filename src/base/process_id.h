// The number the system gives this process (getpid on POSIX systems,
// GetCurrentProcessId on Windows), for names of private files that two
// running copies must not share.
#pragma once

#include <cstdint>

namespace lt {

std::uint64_t CurrentProcessId();

}  // namespace lt
