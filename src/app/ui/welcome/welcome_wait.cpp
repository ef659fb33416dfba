#include "app/ui/welcome/welcome_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace lt::ui {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

struct WaitState {
  std::mutex mutex;
  std::condition_variable woken_cv;
  bool woken = false;  // guarded: set by wake, taken by wait

  // Used on the user-interface thread only.
  QEventLoop* loop = nullptr;        // the nested loop of the running wait
  bool loop_left_by_hook = false;    // it was quit by the limit or a wake-up
  bool ending = false;               // the application has been told to end
};

// Takes a recorded wake-up; true when there was one.
bool TakeWake(WaitState& s) {
  std::lock_guard lock(s.mutex);
  const bool woken = s.woken;
  s.woken = false;
  return woken;
}

// Sleeps without processing events until a wake-up or the deadline.
void SleepUntilWoken(WaitState& s, steady_clock::time_point deadline) {
  std::unique_lock lock(s.mutex);
  s.woken_cv.wait_until(lock, deadline, [&s] { return s.woken; });
  s.woken = false;
}

void Wait(WaitState& s, milliseconds limit) {
  limit = std::max(limit, milliseconds(0));
  const auto deadline = steady_clock::now() + limit;
  if (TakeWake(s)) {
    if (limit == milliseconds(0) && !s.ending) QCoreApplication::processEvents();
    return;
  }
  if (!s.ending) {
    if (limit == milliseconds(0)) {
      QCoreApplication::processEvents();
      return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&s, &loop] {
      s.loop_left_by_hook = true;
      loop.quit();
    });
    QEventLoop* const outer = s.loop;
    s.loop = &loop;
    s.loop_left_by_hook = false;
    timer.start(limit);
    loop.exec();
    s.loop = outer;
    if (s.loop_left_by_hook) {
      TakeWake(s);
      return;
    }
    // Neither the limit nor a wake-up left the loop (or it did not even
    // start): the application is ending. No further loop is run.
    s.ending = true;
  }
  SleepUntilWoken(s, deadline);
}

}  // namespace

WaitHook EventLoopWaitHook(std::function<bool()> give_up) {
  auto state = std::make_shared<WaitState>();
  WaitHook hook;
  hook.wait = [state](milliseconds limit) { Wait(*state, limit); };
  hook.cancel = [state, give_up = std::move(give_up)] {
    return state->ending || (give_up && give_up());
  };
  hook.wake = [weak = std::weak_ptr<WaitState>(state)] {
    const std::shared_ptr<WaitState> s = weak.lock();
    if (!s) return;
    {
      std::lock_guard lock(s->mutex);
      s->woken = true;
    }
    s->woken_cv.notify_all();
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    QMetaObject::invokeMethod(
        app,
        [weak] {
          const std::shared_ptr<WaitState> current = weak.lock();
          if (!current || current->loop == nullptr) return;
          {
            // Already taken by a wait that saw it before entering its loop.
            std::lock_guard lock(current->mutex);
            if (!current->woken) return;
          }
          current->loop_left_by_hook = true;
          current->loop->quit();
        },
        Qt::QueuedConnection);
  };
  return hook;
}

}  // namespace lt::ui
