// The demo service's stop: the user's Ctrl+C or the system's request to end
// (SIGINT/SIGTERM on POSIX systems; the console's Ctrl+C, Ctrl+Break and
// close events on Windows) calls `stop` once, on a thread of its own.
#pragma once

#include <functional>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#endif

namespace lt::demo {

class StopSignal {
 public:
  // Make it before any other thread starts: on POSIX systems the signals are
  // blocked in this thread and so in every thread started after it, and one
  // thread of its own waits for them.
  explicit StopSignal(std::function<void()> stop);
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

 private:
  std::function<void()> stop_;
#ifndef _WIN32
  sigset_t signals_;
  std::thread waiter_;
#endif
};

}  // namespace lt::demo
