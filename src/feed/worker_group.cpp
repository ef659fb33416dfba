#include "feed/worker_group.h"

#include <system_error>
#include <thread>

namespace lt {

std::shared_ptr<WorkerGroup> WorkerGroup::Create(UiPoster poster) {
  return std::shared_ptr<WorkerGroup>(new WorkerGroup(std::move(poster)));
}

WorkerGroup::WorkerGroup(UiPoster poster) : poster_(std::move(poster)) {}

bool WorkerGroup::Start(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    ++running_;
  }
  try {
    std::thread([self = shared_from_this(), job = std::move(job)]() mutable {
      std::function<void()> result = job();
      job = nullptr;  // the job's captures go before the group is idle
      self->Finish(std::move(result));
    }).detach();
  } catch (const std::system_error&) {
    std::lock_guard lock(mutex_);
    --running_;
    idle_.notify_all();
    return false;
  }
  return true;
}

void WorkerGroup::Finish(std::function<void()> result) {
  std::lock_guard lock(mutex_);
  // Posting under the lock means Close() returns only after any post in
  // progress has been handed over, and none follows it.
  if (!closed_ && result && poster_) poster_(std::move(result));
  --running_;
  idle_.notify_all();
}

void WorkerGroup::Close() {
  UiPoster poster;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    poster.swap(poster_);
  }
}

bool WorkerGroup::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return running_ == 0; });
}

int WorkerGroup::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

}  // namespace lt
