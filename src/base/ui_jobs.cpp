/*
 * Runs work on detached threads and hands each result to the user-interface thread only while its
 * lane still counts it current. A lane issues tickets with rising generations and moves a floor
 * up; generations at or below the floor are stale. Each job thread keeps the runner alive through
 * shared_from_this, counts itself in running_ and passes its result through Deliver. Deliver
 * checks the closed flag and the lane both before posting and again on the user-interface thread.
 * Close clears the poster under the same mutex, so no post starts after it returns.
 */
#include "base/ui_jobs.h"

#include <cassert>
#include <system_error>
#include <thread>
#include <utility>

namespace lt {

JobLane::JobLane() : cancel_(std::make_shared<std::atomic<bool>>(false)) {}

JobTicket JobLane::Start() {
  std::lock_guard lock(mutex_);
  // The job started before this one is told to stop early before its flag is replaced.
  cancel_->store(true, std::memory_order_relaxed);
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  // The first ticket gets generation 1, which is above the initial floor of 0, so it is current.
  return JobTicket{issued_.fetch_add(1) + 1, cancel_};
}

void JobLane::DropAll() {
  std::lock_guard lock(mutex_);
  cancel_->store(true, std::memory_order_relaxed);
  // Setting the floor to the issued count makes every ticket so far fail Current.
  floor_.store(issued_.load());
}

bool JobLane::Take(const JobTicket& ticket) {
  std::uint64_t floor = floor_.load();
  // A failed exchange reloads floor; the loop stops once another thread raised it to or past this
  // generation. With floor 3 and ticket 5, floor becomes 5 and Take returns true; a second Take of
  // 5 returns false.
  while (ticket.generation > floor) {
    if (floor_.compare_exchange_weak(floor, ticket.generation)) return true;
  }
  return false;
}

std::shared_ptr<UiJobs> UiJobs::Create(UiPoster poster) {
  assert(poster);
  return std::shared_ptr<UiJobs>(new UiJobs(std::move(poster)));
}

UiJobs::UiJobs(UiPoster poster) : poster_(std::move(poster)) {}

bool UiJobs::Run(const JobLane& lane, JobTicket ticket, Work work, Failed failed) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    ++running_;
  }
  try {
    std::thread([self = shared_from_this(), lane = &lane, ticket = std::move(ticket), work = std::move(work),
                 failed = std::move(failed)]() mutable {
      std::function<void()> delivery;
      try {
        delivery = work();
      } catch (...) {
        if (failed) {
          delivery = [failed = std::move(failed), error = std::current_exception()] { failed(error); };
        }
      }
      work = nullptr;  // the work's captures go before the runner is idle
      if (delivery) self->Deliver(*lane, ticket.generation, std::move(delivery));
      self->Finish();
    }).detach();
  } catch (const std::system_error&) {
    Finish();
    return false;
  }
  return true;
}

void UiJobs::Post(const JobLane& lane, std::uint64_t generation, std::function<void()> delivery) {
  if (delivery) Deliver(lane, generation, std::move(delivery));
}

void UiJobs::Deliver(const JobLane& lane, std::uint64_t generation, std::function<void()> delivery) {
  std::lock_guard lock(mutex_);
  // Posting under the lock: Close returns only after a post in progress has
  // been handed over, and none follows it.
  if (closed_ || !poster_ || !lane.Current(generation)) return;
  poster_([self = shared_from_this(), lane = &lane, generation, delivery = std::move(delivery)] {
    {
      std::lock_guard closed_lock(self->mutex_);
      if (self->closed_) return;
    }
    // The one place a result is judged: on the user-interface thread, when
    // it is about to be used.
    if (lane->Current(generation)) delivery();
  });
}

void UiJobs::Finish() {
  std::lock_guard lock(mutex_);
  --running_;
  idle_.notify_all();
}

void UiJobs::Close() {
  // Declared before the lock, so the old poster is destroyed after the mutex is released.
  UiPoster poster;
  std::lock_guard lock(mutex_);
  closed_ = true;
  poster.swap(poster_);
}

bool UiJobs::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate covers spurious wake-ups; the result is false if jobs still run at the time-out.
  return idle_.wait_for(lock, timeout, [this] { return running_ == 0; });
}

}  // namespace lt
