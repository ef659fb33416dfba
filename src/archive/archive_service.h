// The archive on a thread of its own, so that a window never waits for the
// file: opening (with its check of every page), storing a load or a live
// draw, bringing the forward records up to date and reading the history all
// run there, one after the other in the order they were asked for; each
// result comes back through the poster (for a window, a queued call onto its
// thread).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive/draw_archive.h"
#include "archive/draw_merge.h"
#include "archive/tracked_formulas.h"

namespace lt {

// What the history and its status line need once draws were taken in.
struct ArchiveView {
  StoreResult stored;
  DrawList history;                     // the newest HistorySize() draws of the archive and the draws given
  GapReport gaps;                       // between the issues of `history`
  std::vector<DrawConflict> conflicts;  // every conflict of the lottery
  std::size_t records_changed = 0;      // forward records brought up to date
  std::string error;                    // UTF-8; empty when all went through
};

// Stores `draws` of `lottery` (none for a failed load), brings its forward
// records up to date and reads the history to show. A failed store still
// gives the history of what the archive and the draws hold, with the error.
ArchiveView TakeDraws(DrawArchive& archive, const std::string& lottery, const DrawList& draws, DrawSource source);

class ArchiveService {
 public:
  using Poster = std::function<void(std::function<void()>)>;
  // Runs on the archive's thread and returns the call to post (an empty
  // function posts nothing).
  using Job = std::function<std::function<void()>(DrawArchive&)>;

  explicit ArchiveService(Poster post);
  // Runs the jobs still queued (nothing committed is given up on closing)
  // without posting their results, then closes the archive.
  ~ArchiveService();
  ArchiveService(const ArchiveService&) = delete;
  ArchiveService& operator=(const ArchiveService&) = delete;

  void Post(Job job);
  void Open(std::filesystem::path path, std::function<void(const ArchiveOpenResult&)> done);
  void Take(std::string lottery, DrawList draws, DrawSource source, std::function<void(const ArchiveView&)> done);
  void Track(TrackedKey key, DrawRecord since, std::optional<PlanCounts> backtest,
             std::function<void(const TrackResult&)> done);

  // No result is posted any more; queued jobs still run.
  void StopPosting();
  // Waits until every job asked for so far has run and its result has been
  // handed to the poster; false on time-out.
  bool WaitIdle(std::chrono::milliseconds timeout);

 private:
  void Loop();

  Poster post_;
  DrawArchive archive_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  bool posting_ = true;
  std::thread thread_;
};

}  // namespace lt
