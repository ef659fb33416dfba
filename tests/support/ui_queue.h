// The user-interface thread of a test: workers post calls into it, the test
// runs the posted calls on its own thread. Needs nothing but the standard
// library, so the engine tests use it as the feed tests do.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace lt::test {

class UiQueue {
 public:
  using Call = std::function<void()>;

  // The poster the workers are given (the shape of every worker's poster).
  std::function<void(Call)> Poster() {
    return [this](Call call) {
      std::lock_guard lock(mutex_);
      calls_.push_back(std::move(call));
      posted_.notify_all();
    };
  }

  // Runs the calls queued so far (and those they queue); the number run.
  int RunPending() {
    int count = 0;
    for (;;) {
      Call call;
      {
        std::lock_guard lock(mutex_);
        if (calls_.empty()) return count;
        call = std::move(calls_.front());
        calls_.pop_front();
      }
      call();
      ++count;
    }
  }

  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }

  // Waits until at least `count` calls wait to be run; false after `limit`.
  bool WaitQueued(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, limit, [&] { return calls_.size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Call> calls_;
};

}  // namespace lt::test
