// One way to run work off the user-interface thread: a job runs on a
// std::thread of its own, its result goes to the user-interface thread
// through an injected poster (the windows supply a queued call), and a result
// that is no longer wanted is dropped in one place, on the user-interface
// thread, by the generation counter of the job's lane.
//
// A lane counts the jobs of one kind (the feed's loads, its live fetches, the
// figures of restored formulas, ...). Starting a job takes a ticket of the
// lane; DropAll makes every ticket issued so far stale, Take makes the
// tickets before the one taken stale. A stale job's cancel flag is set so
// that its work may end early; its result is never delivered.
//
// No window toolkit here: tests post into a queue of their own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace lt {

// Queues a call onto the user-interface thread (for the windows, a queued
// call into the event loop). Must be callable from any thread and must not
// run the call inline.
using UiPoster = std::function<void(std::function<void()>)>;

// One job of a lane: its generation and the flag set once it is stale or
// replaced by a newer job of the lane.
struct JobTicket {
  std::uint64_t generation = 0;
  std::shared_ptr<const std::atomic<bool>> cancel;

  bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
  const std::atomic<bool>* CancelFlag() const { return cancel.get(); }
};

// The generation counter of one kind of job. Every member is thread safe.
class JobLane {
 public:
  JobLane();

  // A ticket for a new job. The job started before it (if any) has its
  // cancel flag set; its result stays wanted until DropAll or a later Take.
  JobTicket Start();
  // Every job started so far is stale (cancel flags set).
  void DropAll();
  // Whether a result of `ticket` is still wanted.
  bool Current(const JobTicket& ticket) const { return Current(ticket.generation); }
  // Inline: a search worker asks at every row it tests.
  bool Current(std::uint64_t generation) const { return generation > floor_.load(); }
  // The generation of the newest job started.
  std::uint64_t Latest() const { return issued_.load(); }
  // Takes a result: true when it is current, and every job started before it
  // is stale from now on (results are taken in the order the jobs began).
  bool Take(const JobTicket& ticket);

 private:
  std::atomic<std::uint64_t> issued_{0};
  std::atomic<std::uint64_t> floor_{0};  // generations up to this one are stale
  std::mutex mutex_;
  std::shared_ptr<std::atomic<bool>> cancel_;  // the newest job's (guarded)
};

class UiJobs : public std::enable_shared_from_this<UiJobs> {
 public:
  // Runs on the job's thread and returns the call to deliver on the
  // user-interface thread (an empty function delivers nothing).
  using Work = std::function<std::function<void()>()>;
  // Gets an exception the work threw, on the user-interface thread, under
  // the same rule as a result.
  using Failed = std::function<void(std::exception_ptr)>;

  // `poster` is required.
  static std::shared_ptr<UiJobs> Create(UiPoster poster);

  // Runs `work` on a thread of its own. Its delivery (or `failed` when the
  // work threw) is posted, and runs on the user-interface thread only if the
  // runner is still open and `lane` still holds `ticket` current at that
  // moment. The lane must outlive the runner's Close. False when the runner
  // is closed or no thread could be started (the work then does not run).
  bool Run(const JobLane& lane, JobTicket ticket, Work work, Failed failed = {});

  // For threads the runner did not start (a pool of its own): posts
  // `delivery` under the same rule as Run's.
  void Post(const JobLane& lane, std::uint64_t generation, std::function<void()> delivery);

  // Stops every delivery, also those already posted: call it on the
  // user-interface thread before the lanes and whatever the deliveries use
  // go away. Running jobs finish on their own; no job calls the poster after
  // Close has returned.
  void Close();

  // Waits until no job of the runner runs any more; false on time-out.
  bool WaitIdle(std::chrono::milliseconds timeout);

 private:
  explicit UiJobs(UiPoster poster);
  void Deliver(const JobLane& lane, std::uint64_t generation, std::function<void()> delivery);
  void Finish();

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  UiPoster poster_;
  bool closed_ = false;  // guarded; read by deliveries on the user-interface thread
  int running_ = 0;
};

}  // namespace lt
