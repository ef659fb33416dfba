#include "stop_signal.h"

#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace lt::demo {

#ifdef _WIN32

namespace {

// The console calls its handlers on a thread it starts for each event.
std::function<void()>* g_stop = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      if (g_stop != nullptr) (*g_stop)();
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

StopSignal::StopSignal(std::function<void()> stop) : stop_(std::move(stop)) {
  g_stop = &stop_;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignal::~StopSignal() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  g_stop = nullptr;
}

#else

StopSignal::StopSignal(std::function<void()> stop) : stop_(std::move(stop)) {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  waiter_ = std::thread([this] {
    int signal_number = 0;
    sigwait(&signals_, &signal_number);
    stop_();
  });
}

StopSignal::~StopSignal() {
  if (waiter_.joinable()) {
    // The program may end by itself; wake the waiter so it can end. Its stop
    // then finds nothing left to stop.
    pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
  }
}

#endif

}  // namespace lt::demo
