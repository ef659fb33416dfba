#include "search/search_engine.h"

#include <utility>

#include "expr/conversions.h"
#include "expr/gbk.h"
#include "search/formula_score.h"

namespace lt {

std::string SearchStatusText(const SearchOutcome& outcome) {
  switch (outcome.status) {
    case SearchStatus::kNoHistory:
      return Gbk(u8"请先载入开奖记录！");
    case SearchStatus::kHistoryTooShort:
      return Gbk(u8"开奖记录不足：验证开始需要") + IntToText(outcome.rows_needed) + Gbk(u8"期，现有") +
             IntToText(outcome.rows_available) + Gbk(u8"期，搜索已停止");
    case SearchStatus::kNothingToVerify:
      return Gbk(u8"验证开始之后没有可验证的开奖记录，搜索已停止");
    default:
      return {};
  }
}

SearchOutcome CheckSearchStart(int start_selection, const DrawList* history) {
  SearchOutcome outcome;
  outcome.rows_available = history != nullptr ? static_cast<int>(history->size()) : 0;
  const int start_row = SearchStartRow(start_selection);
  outcome.rows_needed = SearchRowsNeeded(start_row);
  if (outcome.rows_available == 0) {
    outcome.status = SearchStatus::kNoHistory;
  } else if (start_row < 1) {
    outcome.status = SearchStatus::kNothingToVerify;
  } else if (outcome.rows_available < outcome.rows_needed) {
    outcome.status = SearchStatus::kHistoryTooShort;
  } else {
    outcome.status = SearchStatus::kRunning;
  }
  return outcome;
}

SearchEngine::SearchEngine(Poster post, SearchEvents events, FormulaGenerator* generator)
    : post_(std::move(post)),
      shared_(std::make_shared<Shared>()),
      generator_(generator != nullptr ? generator : &ProgramFormulaGenerator()),
      settings_(std::make_shared<const SearchSettings>(MakeSearchSettings({}))) {
  shared_->events = std::move(events);
}

SearchEngine::SearchEngine(Poster post, SearchEvents events, CandidateSource source)
    : post_(std::move(post)),
      shared_(std::make_shared<Shared>()),
      source_(std::move(source)),
      settings_(std::make_shared<const SearchSettings>(MakeSearchSettings({}))) {
  shared_->events = std::move(events);
}

SearchEngine::~SearchEngine() {
  std::thread worker;
  {
    std::lock_guard lock(mutex_);
    running_.store(false);
    worker = std::move(worker_);
  }
  if (worker.joinable()) worker.join();
}

void SearchEngine::PublishSettings(SearchInputs inputs) {
  settings_.Publish(std::make_shared<const SearchSettings>(MakeSearchSettings(std::move(inputs))));
}

void SearchEngine::PublishHistory(HistorySnapshot history) { history_.Publish(std::move(history)); }

SearchOutcome SearchEngine::Start() {
  std::lock_guard lock(mutex_);
  if (running_.load()) return SearchOutcome{SearchStatus::kAlreadyRunning};
  const auto settings = settings_.Current();
  const auto history = history_.Current();
  SearchOutcome outcome = CheckSearchStart(settings->inputs.start_selection, history.get());
  if (outcome.status != SearchStatus::kRunning) return outcome;

  shared_->generation.fetch_add(1);
  rows_.clear();
  last_outcome_ = outcome;
  running_.store(true);
  if (!worker_alive_) {
    // A worker that has ended holds no lock any more and only returns; the
    // join is immediate.
    if (worker_.joinable()) worker_.join();
    worker_alive_ = true;
    worker_ = std::thread(&SearchEngine::Loop, this);
  }
  return outcome;
}

void SearchEngine::Stop() {
  std::lock_guard lock(mutex_);
  if (!running_.load()) return;
  running_.store(false);
  last_outcome_ = SearchOutcome{SearchStatus::kStopped};
}

bool SearchEngine::Running() const { return running_.load(); }

bool SearchEngine::TakeCandidate(std::string* candidate) {
  std::lock_guard lock(candidate_mutex_);
  if (candidate_taken_ == candidate_serial_) return false;
  candidate_taken_ = candidate_serial_;
  *candidate = candidate_;
  return true;
}

std::vector<SearchRow> SearchEngine::Rows() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

SearchOutcome SearchEngine::LastOutcome() const {
  std::lock_guard lock(mutex_);
  return last_outcome_;
}

void SearchEngine::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !worker_alive_; });
}

bool SearchEngine::WaitIdleFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return !worker_alive_; });
}

void SearchEngine::Loop() {
  SharedView<SearchSettings>::Reader settings(settings_);
  SharedView<DrawList>::Reader histories(history_);
  // Every use reads the newest settings. A reference it returns is good only
  // until the next call, so values are taken from it at once.
  auto current = [&settings]() -> const SearchSettings& { return *settings.Get(); };
  std::string formula;
  for (;;) {
    std::uint64_t generation = 0;
    {
      std::lock_guard lock(mutex_);
      if (!running_.load()) {
        worker_alive_ = false;
        idle_.notify_all();
        return;
      }
      generation = shared_->generation.load();
    }

    // One history snapshot per candidate: a draw the feed adds meanwhile
    // does not shift the rows under the walk.
    const DrawList* history = histories.Get();
    const int start_selection = current().inputs.start_selection;
    const int start_row = SearchStartRow(start_selection);
    const SearchOutcome check = CheckSearchStart(start_selection, history);
    if (check.status != SearchStatus::kRunning) {
      EndBySelf(generation, check);
      continue;
    }

    formula = source_ ? source_() : generator_->GenerateFormula();
    {
      std::lock_guard lock(candidate_mutex_);
      candidate_ = formula;
      ++candidate_serial_;
    }

    const ScoreCounts counts = ScoreFormula(formula, *history, start_row, current);
    verified_.fetch_add(1, std::memory_order_relaxed);
    if (counts.aborted) continue;
    const float accuracy = SearchAccuracy(counts.hits, counts.misses);
    if (AccuracyReaches(accuracy, current().target)) {
      Accept(generation, formula, accuracy, current().inputs.position);
    }
  }
}

void SearchEngine::EndBySelf(std::uint64_t generation, const SearchOutcome& outcome) {
  {
    std::lock_guard lock(mutex_);
    if (generation != shared_->generation.load() || !running_.load()) return;
    running_.store(false);
    last_outcome_ = outcome;
  }
  PostEnd(generation, outcome);
}

void SearchEngine::Accept(std::uint64_t generation, const std::string& formula, float accuracy,
                          const std::string& position) {
  SearchRow row{formula, accuracy, FloatToText(accuracy), position};
  bool full = false;
  {
    std::lock_guard lock(mutex_);
    if (generation != shared_->generation.load()) return;
    rows_.insert(rows_.begin(), row);
    if (static_cast<int>(rows_.size()) >= kSearchRowLimit && running_.load()) {
      running_.store(false);
      last_outcome_ = SearchOutcome{SearchStatus::kFull};
      full = true;
    }
  }
  // Posted outside the lock, so a poster that runs tasks at once may call
  // back into the engine. A task checks the generation again when it runs.
  PostRow(generation, std::move(row));
  if (full) PostEnd(generation, SearchOutcome{SearchStatus::kFull});
}

void SearchEngine::PostRow(std::uint64_t generation, SearchRow row) {
  if (!post_) return;
  post_([shared = shared_, generation, row = std::move(row)] {
    if (shared->generation.load() == generation && shared->events.row_found) shared->events.row_found(row);
  });
}

void SearchEngine::PostEnd(std::uint64_t generation, SearchOutcome outcome) {
  if (!post_) return;
  post_([shared = shared_, generation, outcome] {
    if (shared->generation.load() == generation && shared->events.run_ended) shared->events.run_ended(outcome);
  });
}

}  // namespace lt
