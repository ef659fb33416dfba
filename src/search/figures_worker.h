// Computes the figures of formulas the search did not find (those restored
// into 搜索列表框 from the settings file) on a worker thread of its own, so
// that filling the list never waits for them. The answer comes back through
// the poster; a newer request or a Drop makes the older answers stale, and a
// stale answer is never delivered.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "search/search_figures.h"
#include "search/search_settings.h"
#include "search/shared_view.h"

namespace lt {

class FiguresWorker {
 public:
  using Task = std::function<void()>;
  // Queues a task for the window's thread; called from the worker.
  using Poster = std::function<void(Task)>;
  // One entry per requested formula, in order: none where the settings
  // cannot judge it or the verification start does not fit the history.
  using Figures = std::vector<std::optional<SearchFigures>>;
  using Done = std::function<void(std::uint64_t request, const Figures&)>;

  // `done` runs on the window's thread (through `post`) for the latest
  // request only.
  FiguresWorker(Poster post, Done done);
  // Drops the job in hand and waits for the worker to end.
  ~FiguresWorker();

  FiguresWorker(const FiguresWorker&) = delete;
  FiguresWorker& operator=(const FiguresWorker&) = delete;

  // Computes the figures of `formulas` over `history` with `inputs` (read as
  // the search reads them). Makes every earlier request stale, and returns
  // this request's number (it goes to `done` with the answer).
  std::uint64_t Request(std::vector<std::string> formulas, SearchInputs inputs, HistorySnapshot history);
  // Makes every request so far stale.
  void Drop();
  // Answers whose task has run on the window's thread, delivered or found
  // stale there; for tests.
  std::uint64_t Answered() const { return shared_->answered.load(); }

 private:
  struct Job {
    std::uint64_t request = 0;
    std::vector<std::string> formulas;
    SearchInputs inputs;
    HistorySnapshot history;
  };
  // What the posted tasks need; it outlives the worker while tasks wait.
  struct Shared {
    Done done;
    std::atomic<std::uint64_t> latest{0};  // the request that is not stale
    std::atomic<std::uint64_t> answered{0};
  };

  void Loop();

  Poster post_;
  std::shared_ptr<Shared> shared_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> job_;  // the next job (only the newest is kept)
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace lt
