#include "search/figures_worker.h"

#include <utility>

namespace lt {

FiguresWorker::FiguresWorker(Poster post, Done done) : post_(std::move(post)), shared_(std::make_shared<Shared>()) {
  shared_->done = std::move(done);
  thread_ = std::thread(&FiguresWorker::Loop, this);
}

FiguresWorker::~FiguresWorker() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    job_.reset();
  }
  Drop();
  wake_.notify_all();
  thread_.join();
}

std::uint64_t FiguresWorker::Request(std::vector<std::string> formulas, SearchInputs inputs,
                                     HistorySnapshot history) {
  std::uint64_t request = 0;
  {
    std::lock_guard lock(mutex_);
    request = shared_->latest.fetch_add(1) + 1;
    job_ = Job{request, std::move(formulas), std::move(inputs), std::move(history)};
  }
  wake_.notify_all();
  return request;
}

void FiguresWorker::Drop() { shared_->latest.fetch_add(1); }

void FiguresWorker::Loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return closing_ || job_.has_value(); });
      if (closing_) return;
      job = std::move(*job_);
      job_.reset();
    }
    const SearchSettings settings = MakeSearchSettings(std::move(job.inputs));
    Figures figures;
    figures.reserve(job.formulas.size());
    bool stale = false;
    for (const std::string& formula : job.formulas) {
      // A stale job is given up between two formulas.
      if (shared_->latest.load() != job.request) {
        stale = true;
        break;
      }
      figures.push_back(job.history ? FiguresOfFormula(*job.history, formula, settings) : std::nullopt);
    }
    if (stale || !post_) continue;
    post_([shared = shared_, request = job.request, figures = std::move(figures)] {
      // Checked again on the window's thread: a request or a drop made there
      // since the answer was posted wins.
      if (shared->latest.load() == request && shared->done) shared->done(request, figures);
      shared->answered.fetch_add(1);
    });
  }
}

}  // namespace lt
