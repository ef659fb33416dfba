// A value that one thread replaces and other threads read at every use.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace lt {

// Holds the current immutable value of T. Publish replaces it (any thread);
// a Reader picks up the newest value on its next Get. A Get whose value has
// not changed costs one atomic load, so a worker can read "at every use"
// without blocking the thread that publishes.
template <class T>
class SharedView {
 public:
  SharedView() = default;
  explicit SharedView(std::shared_ptr<const T> value) : value_(std::move(value)) {}

  SharedView(const SharedView&) = delete;
  SharedView& operator=(const SharedView&) = delete;

  void Publish(std::shared_ptr<const T> value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
    version_.fetch_add(1, std::memory_order_release);
  }

  std::shared_ptr<const T> Current() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  // One reader per thread; not itself thread safe. The pointer Get returns
  // stays valid until the next Get on the same reader.
  class Reader {
   public:
    explicit Reader(const SharedView& view) : view_(&view) { Refresh(); }

    const T* Get() {
      if (view_->version_.load(std::memory_order_acquire) != seen_) Refresh();
      return value_.get();
    }

   private:
    void Refresh() {
      std::lock_guard lock(view_->mutex_);
      value_ = view_->value_;
      seen_ = view_->version_.load(std::memory_order_relaxed);
    }

    const SharedView* view_;
    std::shared_ptr<const T> value_;
    std::uint64_t seen_ = 0;
  };

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const T> value_;
  std::atomic<std::uint64_t> version_{0};
};

}  // namespace lt
