/*
 * Runs archive jobs one at a time on a single worker thread, in the order they were posted, and
 * hands each job's result callback to the poster. Post queues a job under mutex_ and wakes Loop.
 * Open, Take and Track wrap their work as jobs whose callbacks capture the result by value. jobs_,
 * busy_, stopping_ and posting_ are shared under mutex_: StopPosting silences results, WaitIdle
 * waits on idle_, and the destructor drains the queue, joins the thread and only then closes the
 * archive.
 */
#include "archive/archive_service.h"

#include <exception>
#include <utility>

namespace lt {

// Without an open archive, the given draws alone become the history. A store failure is kept in
// error, but the read still runs. A read failure falls back to the given draws and records its
// message only when no store error came first.
ArchiveView TakeDraws(DrawArchive& archive, const std::string& lottery, const DrawList& draws, DrawSource source) {
  ArchiveView view;
  if (!archive.IsOpen()) {
    view.error = "the archive is not open";
    view.history = draws;
    view.gaps = FindGaps(view.history);
    return view;
  }
  try {
    if (!draws.empty()) view.stored = archive.Store(lottery, draws, source);
    view.records_changed = UpdateForwardRecords(archive, lottery);
  } catch (const std::exception& e) {
    view.error = std::string("the draws could not be stored: ") + e.what();
  }
  try {
    view.history = archive.History(lottery, draws);
    view.conflicts = archive.Conflicts(lottery);
  } catch (const std::exception& e) {
    if (view.error.empty()) view.error = std::string("the archive could not be read: ") + e.what();
    view.history = draws;
  }
  view.gaps = FindGaps(view.history);
  return view;
}

// thread_ is declared last, so it starts only after the mutex, the queue and the flags that Loop
// uses are constructed.
ArchiveService::ArchiveService(Poster post) : post_(std::move(post)), thread_([this] { Loop(); }) {}

// posting_ is cleared so that the jobs Loop still drains run without posting. Close comes after
// join, so no job can still be using the archive.
ArchiveService::~ArchiveService() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    posting_ = false;
  }
  wake_.notify_all();
  thread_.join();
  archive_.Close();
}

void ArchiveService::Post(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

void ArchiveService::Open(std::filesystem::path path, std::function<void(const ArchiveOpenResult&)> done) {
  Post([path = std::move(path), done = std::move(done)](DrawArchive& archive) -> std::function<void()> {
    ArchiveOpenResult result = archive.Open(path);
    return [done, result = std::move(result)] { done(result); };
  });
}

void ArchiveService::Take(std::string lottery, DrawList draws, DrawSource source,
                          std::function<void(const ArchiveView&)> done) {
  Post([lottery = std::move(lottery), draws = std::move(draws), source,
        done = std::move(done)](DrawArchive& archive) -> std::function<void()> {
    ArchiveView view = TakeDraws(archive, lottery, draws, source);
    return [done, view = std::move(view)] { done(view); };
  });
}

void ArchiveService::Track(TrackedKey key, DrawRecord since, std::optional<PlanCounts> backtest,
                           std::function<void(const TrackResult&)> done) {
  Post([key = std::move(key), since = std::move(since), backtest,
        done = std::move(done)](DrawArchive& archive) -> std::function<void()> {
    const TrackResult result = TrackFormula(archive, key, since, backtest);
    // The lottery's forward records are brought up to date in the same job, before the result is
    // posted.
    UpdateForwardRecords(archive, key.lottery);
    return [done, result] { done(result); };
  });
}

void ArchiveService::StopPosting() {
  std::lock_guard<std::mutex> lock(mutex_);
  posting_ = false;
}

bool ArchiveService::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate needs both an empty queue and busy_ false, so a job that has been popped but not
  // finished still counts as work.
  return idle_.wait_for(lock, timeout, [this] { return jobs_.empty() && !busy_; });
}

void ArchiveService::Loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // An empty queue after waking means stopping_ is set. Until then, queued jobs keep running,
      // so stopping drops no work.
      if (jobs_.empty()) return;  // stopping, and nothing left to run
      job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
    }
    std::function<void()> result;
    try {
      // The job runs outside the lock, so Post and WaitIdle callers are not blocked while it works
      // on the file.
      result = job(archive_);
    } catch (const std::exception&) {
      // A job that fails without saying so in its result posts nothing.
    }
    bool post = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // posting_ is read under the lock because StopPosting and the destructor may clear it from
      // another thread.
      post = posting_ && result;
    }
    if (post) post_(std::move(result));
    // Idle only once the result is posted: a waiter then finds it queued.
    {
      std::lock_guard<std::mutex> lock(mutex_);
      busy_ = false;
      if (jobs_.empty()) idle_.notify_all();
    }
  }
}

}  // namespace lt
