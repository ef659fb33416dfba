// Computes the figures of formulas the search did not find (those restored
// from a plan type's record) off the user's thread, so that
// filling the list never waits for them. Each request is a job of one lane
// (base/ui_jobs.h): its answer comes back through the poster; a newer
// request or a Drop makes the older answers stale, and a stale answer is
// never delivered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ui_jobs.h"
#include "search/search_figures.h"
#include "search/search_settings.h"

namespace lt {

class FiguresWorker {
 public:
  // One entry per requested formula, in order: none where the settings
  // cannot judge it or the verification start does not fit the history.
  using Figures = std::vector<std::optional<SearchFigures>>;
  using Done = std::function<void(std::uint64_t request, const Figures&)>;

  // `done` runs on the window's thread (through `post`) for the latest
  // request only.
  FiguresWorker(UiPoster post, Done done);
  // Drops the job in hand (no answer comes any more) and waits a moment for
  // it to give up.
  ~FiguresWorker();

  FiguresWorker(const FiguresWorker&) = delete;
  FiguresWorker& operator=(const FiguresWorker&) = delete;

  // Computes the figures of `formulas` over `history` with `settings`.
  // Makes every earlier request stale, and returns
  // this request's number (it goes to `done` with the answer). Window's
  // thread only, as Drop.
  std::uint64_t Request(std::vector<std::string> formulas, SearchSettings settings, HistorySnapshot history);
  // Makes every request so far stale.
  void Drop();

 private:
  std::shared_ptr<UiJobs> jobs_;
  JobLane lane_;
  Done done_;
};

}  // namespace lt
