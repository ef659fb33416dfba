#include "search/figures_worker.h"

#include <chrono>
#include <utility>

namespace lt {

namespace {

// A job given up stops between two formulas.
constexpr std::chrono::milliseconds kGiveUpWait{5000};

}  // namespace

FiguresWorker::FiguresWorker(UiPoster post, Done done)
    : jobs_(UiJobs::Create(std::move(post))), done_(std::move(done)) {}

FiguresWorker::~FiguresWorker() {
  Drop();
  jobs_->Close();
  jobs_->WaitIdle(kGiveUpWait);
}

std::uint64_t FiguresWorker::Request(std::vector<std::string> formulas, SearchSettings settings,
                                     HistorySnapshot history) {
  lane_.DropAll();
  const JobTicket ticket = lane_.Start();
  jobs_->Run(lane_, ticket,
             [this, ticket, formulas = std::move(formulas), settings = std::move(settings),
              history = std::move(history)]() mutable -> std::function<void()> {
               Figures figures;
               figures.reserve(formulas.size());
               for (const std::string& formula : formulas) {
                 // A stale job is given up between two formulas.
                 if (ticket.Cancelled()) return {};
                 figures.push_back(history ? FiguresOfFormula(*history, formula, settings) : std::nullopt);
               }
               // Runs only while this request is the latest (the job runner
               // judges it on the window's thread).
               return [this, request = ticket.generation, figures = std::move(figures)] {
                 if (done_) done_(request, figures);
               };
             });
  return ticket.generation;
}

void FiguresWorker::Drop() { lane_.DropAll(); }

}  // namespace lt
