// Detached worker threads that hand their results to the user-interface
// thread through a poster. A worker is never killed or joined: it runs its job
// to the end, and its result is posted only while the group is open. After
// Close() no worker calls the poster any more, so the owner of the poster may
// go away while workers are still running.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace lt {

// Queues a call onto the user-interface thread (for the windows, a queued
// call into the event loop). Must be callable from any thread.
using UiPoster = std::function<void(std::function<void()>)>;

class WorkerGroup : public std::enable_shared_from_this<WorkerGroup> {
 public:
  // The work of one thread: runs on the worker and returns the call to post
  // to the user-interface thread (an empty function posts nothing).
  using Job = std::function<std::function<void()>()>;

  static std::shared_ptr<WorkerGroup> Create(UiPoster poster);

  // Starts a detached thread running `job`. False when the group is closed
  // or no thread could be started (the job then does not run).
  bool Start(Job job);

  // Stops all posting; running workers finish on their own.
  void Close();

  // Waits until no worker of the group runs its job any more; false on
  // time-out.
  bool WaitIdle(std::chrono::milliseconds timeout);

  int running() const;

 private:
  explicit WorkerGroup(UiPoster poster);
  void Finish(std::function<void()> result);

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  UiPoster poster_;
  bool closed_ = false;
  int running_ = 0;
};

}  // namespace lt
