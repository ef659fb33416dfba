#include "search/search_engine.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "base/conversions.h"
#include "base/gbk.h"
#include "plan/plan_run.h"
#include "search/formula_score.h"

namespace lt {

namespace {

std::int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A run that ended says so; a refused start says that nothing was started.
std::string Ending(const SearchOutcome& outcome) {
  return outcome.ended ? Gbk(u8"，搜索已停止") : Gbk(u8"，搜索未开始");
}

}  // namespace

std::string SearchStatusText(const SearchOutcome& outcome) {
  switch (outcome.status) {
    case SearchStatus::kNoHistory:
      return NoHistoryRefusal();
    case SearchStatus::kHistoryTooShort:
      return Gbk(u8"开奖记录不足：验证开始需要") + IntToText(outcome.rows_needed) + Gbk(u8"期，现有") +
             IntToText(outcome.rows_available) + Gbk(u8"期") + Ending(outcome);
    case SearchStatus::kNothingToVerify:
      return Gbk(u8"验证开始之后没有可验证的开奖记录") + Ending(outcome);
    case SearchStatus::kBadSettings:
      return SettingsProblemText(outcome.problem);
    case SearchStatus::kHoldoutTooShort:
      return Gbk(u8"开奖记录不足：检验窗口需要") + IntToText(outcome.rows_needed) + Gbk(u8"期，现有") +
             IntToText(outcome.rows_available) + Gbk(u8"期") + Ending(outcome);
    default:
      return {};
  }
}

int HoldoutRowsNeeded(int start_selection) { return 2 * SearchStartRow(start_selection) + 1; }

bool HoldoutWindowFits(int start_selection, const DrawList& history) {
  return history.size() >= static_cast<std::size_t>(HoldoutRowsNeeded(start_selection));
}

std::string HoldoutTooShortText(int start_selection, const DrawList& history) {
  return Gbk(u8"开奖记录不足：检验窗口需要") + IntToText(HoldoutRowsNeeded(start_selection)) + Gbk(u8"期，现有") +
         IntToText(static_cast<std::int64_t>(history.size())) + Gbk(u8"期");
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

int SearchEngine::DefaultWorkers() {
  const unsigned hardware = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(hardware, 1u, ClockRandomSource::kStreams));
}

SearchEngine::SearchEngine(Poster post, SearchEvents events, FormulaGenerator* generator, int workers)
    : jobs_(UiJobs::Create(std::move(post))), shared_(std::make_shared<Shared>()) {
  shared_->events = std::move(events);
  Init(workers, generator != nullptr ? generator : &ProgramFormulaGenerator());
}

SearchEngine::SearchEngine(Poster post, SearchEvents events, CandidateSource source, int workers)
    : jobs_(UiJobs::Create(std::move(post))), shared_(std::make_shared<Shared>()), source_(std::move(source)) {
  assert(source_);
  shared_->events = std::move(events);
  Init(workers, nullptr);
}

void SearchEngine::Init(int workers, FormulaGenerator* generator) {
  const int count = workers > 0 ? std::min(workers, static_cast<int>(ClockRandomSource::kStreams)) : DefaultWorkers();
  slots_.resize(static_cast<std::size_t>(count));
  verified_ = std::make_unique<VerifiedCount[]>(static_cast<std::size_t>(count));
  worker_boxes_ = std::make_unique<WorkerBox[]>(static_cast<std::size_t>(count));
  if (generator != nullptr) {
    // The first worker draws from the given generator (the program's, stream
    // 0); every other one from its own stream.
    slots_[0].generator = generator;
    for (std::size_t i = 1; i < slots_.size(); ++i) {
      slots_[i].own_generator = std::make_unique<FormulaGenerator>(nullptr, static_cast<unsigned>(i));
      slots_[i].generator = slots_[i].own_generator.get();
    }
  }
  state_.Publish(std::make_shared<const State>(State{SearchSettings{ParsePlanSettings({}), false}, nullptr}));
}

SearchEngine::~SearchEngine() {
  jobs_->Close();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    running_.store(false);
    accepting_.store(false);
    // The candidates in hand are given up at once; their rows would be
    // dropped anyway.
    shared_->runs.DropAll();
  }
  wake_.notify_all();
  for (Slot& slot : slots_) {
    if (slot.thread.joinable()) slot.thread.join();
  }
}

void SearchEngine::PublishState(std::shared_ptr<const State> state) {
  state_.Publish(std::move(state));
  {
    std::lock_guard lock(mutex_);
    ++published_;
  }
  wake_.notify_all();
}

void SearchEngine::Publish(SearchSettings settings, HistorySnapshot history) {
  auto state = std::make_shared<const State>(State{std::move(settings), std::move(history)});
  std::lock_guard lock(publish_mutex_);
  PublishState(std::move(state));
}

void SearchEngine::PublishSettings(SearchSettings settings) {
  std::lock_guard lock(publish_mutex_);
  HistorySnapshot history = state_.Current()->history;
  PublishState(std::make_shared<const State>(State{std::move(settings), std::move(history)}));
}

void SearchEngine::PublishHistory(HistorySnapshot history) {
  std::lock_guard lock(publish_mutex_);
  SearchSettings settings = state_.Current()->settings;
  PublishState(std::make_shared<const State>(State{std::move(settings), std::move(history)}));
}

SearchOutcome SearchEngine::Start() {
  std::lock_guard lock(mutex_);
  if (running_.load()) return SearchOutcome{SearchStatus::kAlreadyRunning};
  const std::shared_ptr<const State> state = state_.Current();
  SearchOutcome outcome = CheckSearchStart(state->settings.plan.start_selection, state->history.get());
  if (outcome.status != SearchStatus::kRunning) return outcome;
  if (!state->settings.Usable()) {
    outcome.status = SearchStatus::kBadSettings;
    outcome.problem = state->settings.plan.problem;
    return outcome;
  }
  // With 检验窗口也须达到准确率 and too few draws for a holdout window no
  // candidate could be accepted: the user hears so now, not from a run that
  // only waits.
  const int start_selection = state->settings.plan.start_selection;
  if (state->settings.holdout_required && !HoldoutWindowFits(start_selection, *state->history)) {
    outcome.status = SearchStatus::kHoldoutTooShort;
    outcome.rows_needed = HoldoutRowsNeeded(start_selection);
    return outcome;
  }

  {
    std::lock_guard list_lock(shared_->list_mutex);
    shared_->runs.DropAll();
    shared_->runs.Start();
    shared_->shown = 0;  // the window clears the list
    shared_->in_flight = 0;
  }
  rows_.clear();
  run_tried_ = std::make_shared<std::atomic<std::uint64_t>>(0);
  accepting_.store(true);
  running_.store(true);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    if (slot.alive) continue;  // still finishing: it carries on as the new search
    slot.alive = true;
    ++alive_;
    // The threads are made by the first start and then wait between runs:
    // a search at the initial settings may last well under a millisecond,
    // and starting threads for each would be a good part of it.
    if (!slot.thread.joinable()) slot.thread = std::thread(&SearchEngine::Loop, this, i);
  }
  wake_.notify_all();
  return outcome;
}

void SearchEngine::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!running_.load()) return;
    // The deadline first: a worker that sees the stop reads it next.
    stop_deadline_.store(SteadyNanoseconds() +
                         std::chrono::duration_cast<std::chrono::nanoseconds>(kStopGrace).count());
    running_.store(false);
  }
  wake_.notify_all();
}

bool SearchEngine::Running() const { return running_.load(); }

std::uint64_t SearchEngine::CandidatesVerified() const {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) sum += verified_[i].value.load(std::memory_order_relaxed);
  return sum;
}

void SearchEngine::SetListedRows(int rows) {
  std::lock_guard lock(shared_->list_mutex);
  shared_->shown = rows;
}

bool SearchEngine::TakeCandidate(std::string* candidate) {
  std::lock_guard lock(candidate_mutex_);
  const std::uint64_t final_run = candidate_final_.load();
  // The newest text of all boxes; a worker's candidate of a run whose list
  // is full does not count.
  long newest_box = -1;
  std::uint64_t newest_serial = candidate_.serial;
  std::int64_t newest_at = candidate_.at;
  std::string newest_text;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    WorkerBox& worker = worker_boxes_[i];
    std::lock_guard box_lock(worker.mutex);
    const CandidateBox& box = worker.box;
    if (box.serial == 0 || box.generation == final_run) continue;
    if (newest_serial != 0 && box.at <= newest_at) continue;
    newest_box = static_cast<long>(i);
    newest_serial = box.serial;
    newest_at = box.at;
    newest_text = box.text;
  }
  if (newest_serial == 0) return false;
  if (newest_box == candidate_taken_box_ && newest_serial == candidate_taken_serial_) return false;
  candidate_taken_box_ = newest_box;
  candidate_taken_serial_ = newest_serial;
  *candidate = newest_box < 0 ? candidate_.text : std::move(newest_text);
  return true;
}

std::vector<SearchRow> SearchEngine::Rows() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

std::uint64_t SearchEngine::CandidatesTried() const {
  std::lock_guard lock(mutex_);
  return run_tried_->load();
}

bool SearchEngine::Idle() const {
  std::lock_guard lock(mutex_);
  return alive_ == 0;
}

void SearchEngine::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return alive_ == 0; });
}

bool SearchEngine::StopRequested(std::uint64_t generation, std::int64_t walk_start) const {
  if (!shared_->runs.Current(generation)) return true;  // its row would be dropped
  if (running_.load()) return false;
  if (!accepting_.load()) return true;  // the run ended by itself
  // Stopped by the user: the candidate in hand may still finish, for a short
  // while after the stop or after its walk began, whichever is later.
  constexpr std::int64_t kGrace = std::chrono::duration_cast<std::chrono::nanoseconds>(kStopGrace).count();
  return SteadyNanoseconds() > std::max(stop_deadline_.load(), walk_start + kGrace);
}

void SearchEngine::WaitForChange(std::uint64_t generation, std::uint64_t version,
                                 std::chrono::steady_clock::duration timeout) {
  PostDeferredRows(/*now_anyway=*/true);  // no candidate ends while it waits
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, timeout, [&] {
    return published_ != version || !running_.load() || closing_ || !shared_->runs.Current(generation);
  });
}

void SearchEngine::ShowText(std::uint64_t generation, const std::string& text, bool last) {
  std::lock_guard lock(candidate_mutex_);
  // Once a run has filled the list, its box keeps the formula that did.
  if (candidate_final_.load() == generation) return;
  candidate_.text = text;
  candidate_.at = SteadyNanoseconds();
  ++candidate_.serial;
  if (last) candidate_final_.store(generation);
}

void SearchEngine::ShowCandidate(std::size_t slot, std::uint64_t generation, const std::string& formula,
                                 std::int64_t at) {
  if (candidate_final_.load(std::memory_order_relaxed) == generation) return;
  WorkerBox& worker = worker_boxes_[slot];
  std::lock_guard lock(worker.mutex);
  worker.box.text = formula;
  worker.box.at = at;
  worker.box.generation = generation;
  ++worker.box.serial;
}

void SearchEngine::Loop(std::size_t slot_index) {
  SharedView<State>::Reader states(state_);
  FormulaGenerator* const generator = slots_[slot_index].generator;
  std::atomic<std::uint64_t>& verified = verified_[slot_index].value;
  // The history of the candidate in hand, kept from one candidate to the
  // next while it stays the one published (taking a share of it for each
  // candidate would make both workers write its count).
  HistorySnapshot history;
  // Every use reads the newest settings. A reference it returns is good only
  // until the next call, so values are taken from it at once.
  auto current = [&states]() -> const SearchSettings& { return states.Get()->settings; };
  std::string formula;
  // One compiled form for all the worker's candidates: each is compiled
  // into the storage of the one before.
  PlanFormula candidate{std::string_view{}};
  // The answers of the give-up test, shared by all the worker's walks.
  TargetReach reach;
  // Since when (and in which run) the verification start has not fitted the
  // history.
  std::chrono::steady_clock::time_point mismatch_since;
  std::uint64_t mismatch_generation = 0;
  bool mismatch = false;
  std::uint64_t generation = 0;
  std::uint64_t version = 0;
  std::shared_ptr<std::atomic<std::uint64_t>> tried_counter;
  // The previous round judged a candidate of the run still current: the
  // next may start without taking the engine's lock (which the other
  // workers and the window take as well). A start bumps the generation and
  // a stop clears running_, so either sends the worker the long way.
  bool judged = false;
  for (;;) {
    if (!(judged && running_.load() && shared_->runs.Current(generation))) {
      // Rows waiting for the row batch period go before the worker stops,
      // waits or turns to another run.
      PostDeferredRows(/*now_anyway=*/true);
      std::unique_lock lock(mutex_);
      if (!running_.load() || closing_) {
        history.reset();  // an idle worker keeps no history alive
        slots_[slot_index].alive = false;
        if (--alive_ == 0) idle_.notify_all();
        // Idle until a start marks the worker busy again, or the engine goes.
        wake_.wait(lock, [&] { return slots_[slot_index].alive || closing_; });
        if (closing_) return;
        continue;
      }
      generation = shared_->runs.Latest();
      version = published_;
      tried_counter = run_tried_;
    }
    judged = false;

    // Settings and history of one publication; the history stays for the
    // whole candidate, so a draw the feed adds meanwhile does not shift the
    // rows under the walk.
    const State* state = states.Get();
    if (!state->settings.Usable()) {
      // Nothing can be judged: say why, and wait for usable settings.
      ShowText(generation, SettingsProblemText(state->settings.plan.problem));
      WaitForChange(generation, version, std::chrono::seconds(1));
      continue;
    }
    const int start_selection = state->settings.plan.start_selection;
    if (history != state->history) history = state->history;
    const SearchOutcome check = CheckSearchStart(start_selection, history.get());
    if (check.status != SearchStatus::kRunning) {
      const auto now = std::chrono::steady_clock::now();
      if (!mismatch || mismatch_generation != generation) {
        mismatch = true;
        mismatch_since = now;
        mismatch_generation = generation;
      }
      if (now - mismatch_since >= kMismatchGrace) {
        EndBySelf(generation, check);
      } else {
        WaitForChange(generation, version, kMismatchGrace - (now - mismatch_since));
      }
      continue;
    }
    mismatch = false;
    if (state->settings.holdout_required && !HoldoutWindowFits(start_selection, *history)) {
      // With 检验窗口也须达到准确率 and too few draws for a holdout window no
      // candidate could be accepted: say why, and wait for more draws or
      // other settings instead of trying candidates in vain.
      ShowText(generation, HoldoutTooShortText(start_selection, *history));
      WaitForChange(generation, version, std::chrono::seconds(1));
      continue;
    }

    if (source_) {
      formula = source_();
    } else {
      formula = generator->Generate();
    }
    const std::int64_t walk_start = SteadyNanoseconds();
    ShowCandidate(slot_index, generation, formula, walk_start);

    candidate.Reset(formula);
    const int start_row = SearchStartRow(start_selection);
    // A candidate that can no longer reach the target is given up at once
    // (judged and rejected); one that can is walked to the end.
    const ScoreCounts counts =
        JudgeCandidate(candidate, *history, start_row, current,
                       [this, generation, walk_start] { return StopRequested(generation, walk_start); }, reach);
    verified.fetch_add(1, std::memory_order_relaxed);
    judged = true;
    // Rows waiting for the row batch period go once it has passed (the
    // time this candidate's walk began is near enough).
    if (walk_start >= shared_->deferred_due.load(std::memory_order_relaxed)) PostDeferredRows(/*now_anyway=*/false);
    if (counts.aborted) continue;
    const std::uint64_t tried = tried_counter->fetch_add(1) + 1;
    if (counts.hopeless) continue;
    const float accuracy = SearchAccuracy(counts.hits, counts.misses);
    // Settings that became unusable after the walk accept nothing either.
    const SearchSettings& settings = current();
    if (!settings.Usable() || !AccuracyReaches(accuracy, settings.plan.target)) continue;
    // Only an accepted candidate gets its figures (and its holdout walk,
    // with the candidate as it was compiled for its judgement).
    SearchRow row{formula, accuracy, FloatToText(accuracy), settings.plan.position,
                  FiguresOf(*history, candidate, settings, start_row, counts.hits, counts.misses, tried)};
    if (settings.holdout_required && !HoldoutReaches(row.figures.holdout, settings.plan.target)) continue;
    Accept(generation, std::move(row));
  }
}

void SearchEngine::EndBySelf(std::uint64_t generation, SearchOutcome outcome) {
  outcome.ended = true;
  {
    std::lock_guard lock(mutex_);
    if (!shared_->runs.Current(generation) || !running_.load()) return;
    running_.store(false);
    accepting_.store(false);
  }
  wake_.notify_all();
  PostEnd(generation, outcome);
}

void SearchEngine::Accept(std::uint64_t generation, SearchRow row) {
  SearchOutcome full_outcome{SearchStatus::kFull};
  full_outcome.ended = true;
  bool full = false;
  bool post = false;
  {
    std::lock_guard lock(mutex_);
    if (!shared_->runs.Current(generation) || !accepting_.load()) return;
    std::lock_guard list_lock(shared_->list_mutex);
    const int listed = shared_->shown + shared_->in_flight;
    const bool running = running_.load();
    // After a stop the candidates in hand still count, but several workers
    // never take the list past the limit.
    if (!running && listed >= kSearchRowLimit) return;
    rows_.insert(rows_.begin(), row);
    ++shared_->in_flight;
    if (running && listed + 1 >= kSearchRowLimit) {
      running_.store(false);
      accepting_.store(false);
      full = true;
    }
    // Queued for the window in the order accepted: a row found while an
    // earlier one still waits goes with it, and the end of the run brings
    // every row accepted before it, whichever worker posts first.
    if (shared_->pending_generation != generation) {
      // Rows of an older run, and its delivery (dropped as stale), go.
      shared_->pending.clear();
      shared_->delivery_posted = false;
      shared_->deferred_due.store(Shared::kNothingDeferred, std::memory_order_relaxed);
    }
    shared_->pending_generation = generation;
    if (!shared_->delivery_posted) {
      // Within the row batch period after the previous delivery the row
      // waits (the run's end brings it anyway).
      const std::int64_t now = SteadyNanoseconds();
      const std::int64_t period = row_batch_ns_.load(std::memory_order_relaxed);
      if (full || period <= 0 || now - shared_->last_post >= period) {
        post = true;
        shared_->delivery_posted = true;
        shared_->last_post = now;
        shared_->deferred_due.store(Shared::kNothingDeferred, std::memory_order_relaxed);
      } else if (shared_->deferred_due.load(std::memory_order_relaxed) == Shared::kNothingDeferred) {
        shared_->deferred_due.store(shared_->last_post + period, std::memory_order_relaxed);
      }
    }
    shared_->pending.push_back(full ? row : std::move(row));
  }
  if (full) {
    ShowText(generation, row.formula, /*last=*/true);
    wake_.notify_all();
  }
  // Posted outside the engine's lock. The job runner judges the run again
  // when the task is about to run.
  if (post) jobs_->Post(shared_->runs, generation, [shared = shared_] { DeliverRows(*shared); });
  if (full) PostEnd(generation, full_outcome);
}

void SearchEngine::PostDeferredRows(bool now_anyway) {
  std::uint64_t generation = 0;
  {
    std::lock_guard list_lock(shared_->list_mutex);
    const std::int64_t due = shared_->deferred_due.load(std::memory_order_relaxed);
    if (due == Shared::kNothingDeferred) return;
    const std::int64_t now = SteadyNanoseconds();
    if (!now_anyway && now < due) return;
    shared_->deferred_due.store(Shared::kNothingDeferred, std::memory_order_relaxed);
    if (shared_->delivery_posted) return;  // the delivery on its way takes them
    shared_->delivery_posted = true;
    shared_->last_post = now;
    generation = shared_->pending_generation;
  }
  // The job runner drops it if that run is no longer the current one.
  jobs_->Post(shared_->runs, generation, [shared = shared_] { DeliverRows(*shared); });
}

void SearchEngine::DeliverWaitingRows() {
  {
    std::lock_guard list_lock(shared_->list_mutex);
    if (shared_->deferred_due.load(std::memory_order_relaxed) == Shared::kNothingDeferred) return;
    // Rows of a run that is no longer the current one go with it.
    if (!shared_->runs.Current(shared_->pending_generation)) return;
  }
  DeliverRows(*shared_);
}

void SearchEngine::DeliverRows(Shared& shared) {
  std::vector<SearchRow> rows;
  {
    std::lock_guard lock(shared.list_mutex);
    shared.delivery_posted = false;
    shared.deferred_due.store(Shared::kNothingDeferred, std::memory_order_relaxed);
    rows.swap(shared.pending);
    // From now on the rows are ones the list shows.
    shared.in_flight -= static_cast<int>(rows.size());
    shared.shown += static_cast<int>(rows.size());
  }
  if (rows.empty()) return;
  if (shared.events.rows_found) {
    shared.events.rows_found(rows);
    return;
  }
  if (!shared.events.row_found) return;
  for (const SearchRow& found : rows) shared.events.row_found(found);
}

void SearchEngine::PostEnd(std::uint64_t generation, SearchOutcome outcome) {
  jobs_->Post(shared_->runs, generation, [shared = shared_, outcome] {
    DeliverRows(*shared);
    if (shared->events.run_ended) shared->events.run_ended(outcome);
  });
}

}  // namespace lt
