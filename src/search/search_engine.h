// The formula search run: worker threads that draw one random formula after
// another, verify each over the draw history and keep those whose accuracy
// reaches the target, newest first, until the list of found formulas holds
// 15 or the search is stopped.
//
// What its user does:
//  - whenever a search setting or the history changes: Publish both together
//    (the workers read the latest at every use, without calling back);
//  - after every change of the list of found formulas: SetListedRows;
//  - to start or stop: if Running() then Stop() else Start(); on kRunning
//    the list starts empty; any other outcome of Start is a refusal with
//    SearchStatusText (nothing was started);
//  - every 30-60 ms: TakeCandidate, the candidate in hand (while the
//    settings cannot judge a candidate, the reason instead);
//  - SearchEvents, called on the user's thread through the poster: a found
//    row (or the rows that arrive together) goes on top of the list; a run
//    that ends by itself gives its SearchStatusText when it is not empty.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/draw_record.h"
#include "base/ui_jobs.h"
#include "search/formula_generator.h"
#include "search/search_figures.h"
#include "search/search_settings.h"
#include "search/shared_view.h"

namespace lt {

// A search stops by itself when the list of found formulas holds this many rows.
inline constexpr int kSearchRowLimit = 15;

enum class SearchStatus : std::uint8_t {
  kRunning,          // the search runs (Start started it)
  kAlreadyRunning,   // Start while running: nothing changed
  kStopped,          // Stop was pressed
  kFull,             // the list holds 15 rows; the run ended by itself
  kNoHistory,        // no draw history: not started, or ended by itself
  kHistoryTooShort,  // the verification start needs more draws than held
  kNothingToVerify,  // the verification start leaves no draw to test
  kBadSettings,      // periods or count the plan run refuses: not started
  // 检验窗口也须达到准确率 with too few draws for a holdout window: not
  // started (a run whose history becomes too short waits instead)
  kHoldoutTooShort,
};

struct SearchOutcome {
  SearchStatus status = SearchStatus::kStopped;
  int rows_needed = 0;     // draws the verification start needs
  int rows_available = 0;  // draws the history holds
  // True when a running search ended with this outcome, false when Start
  // refused it (nothing was started).
  bool ended = false;
  PlanSettingsProblem problem = PlanSettingsProblem::kNone;  // for kBadSettings
};

// A plain text (GBK) for the window about an outcome that needs one, empty
// for kRunning, kAlreadyRunning, kStopped and kFull. Only an outcome that
// ended a run says that the search has stopped.
std::string SearchStatusText(const SearchOutcome& outcome);

// Whether a search can run from this verification start selection over this
// history (kRunning) and, if not, why.
SearchOutcome CheckSearchStart(int start_selection, const DrawList* history);

// The draws a holdout window needs for this verification start selection
// (2 × start row + 1), whether the history holds them, and the reason a
// search with 检验窗口也须达到准确率 shows while it does not (GBK).
int HoldoutRowsNeeded(int start_selection);
bool HoldoutWindowFits(int start_selection, const DrawList& history);
std::string HoldoutTooShortText(int start_selection, const DrawList& history);

// One found formula: the formula, its accuracy and position, and its
// figures. A plain struct: more parts may join it.
struct SearchRow {
  std::string formula;
  float accuracy = 0;
  std::string accuracy_text;  // FloatToText(accuracy)
  std::string position;       // position text in force when it was found
  // The extra columns: computed by the worker that accepted the formula,
  // with the settings and history it was judged on.
  SearchFigures figures;
};

// Called on the window's thread (through the poster), only for the run that
// is current when they arrive: results of a run replaced by a new Start are
// dropped.
struct SearchEvents {
  std::function<void(const SearchRow&)> row_found;
  std::function<void(const SearchOutcome&)> run_ended;  // kFull, kNoHistory, kHistoryTooShort, kNothingToVerify
  // When set, takes the place of row_found: the rows that reached the
  // window's thread together, oldest first, in one call (a list takes them
  // in with one insertion).
  std::function<void(const std::vector<SearchRow>&)> rows_found = nullptr;
};

class SearchEngine {
 public:
  using Task = std::function<void()>;
  // Queues a task for the window's thread. Called from the workers, several
  // at a time, so it must be thread safe. What the workers post goes through
  // the job runner (base/ui_jobs.h): a task of a run that is no longer the
  // current one is dropped there, on the window's thread.
  using Poster = UiPoster;
  // Produces the next candidate; by default the generators' GenerateFormula.
  // Called by every worker, so it must be thread safe.
  using CandidateSource = std::function<std::string()>;

  // The workers a search runs on: one per hardware thread, at least one, at
  // most ClockRandomSource::kStreams (each has its own random stream).
  static int DefaultWorkers();

  // `generator` (default: the program-wide one) serves the first worker; the
  // others get generators of their own, each with its own random stream.
  // `generator` must outlive the engine and be used by no other thread while
  // a search runs. `workers` 0 means DefaultWorkers().
  SearchEngine(Poster post, SearchEvents events, FormulaGenerator* generator = nullptr, int workers = 0);
  // For tests and tools: candidates from `source` (required) instead of
  // generators.
  SearchEngine(Poster post, SearchEvents events, CandidateSource source, int workers = 0);
  // Stops the search, gives up the candidates in hand, drops what the
  // workers posted and waits for them to end. Window's thread.
  ~SearchEngine();

  SearchEngine(const SearchEngine&) = delete;
  SearchEngine& operator=(const SearchEngine&) = delete;

  // Any thread. The settings and the history a worker reads always come
  // from one publication: a verification start selection is never judged
  // against a history it was not published with. The settings take effect
  // at the workers' next use; the history at their next candidate.
  void Publish(SearchSettings settings, HistorySnapshot history);
  // The same, replacing only the settings or only the history.
  void PublishSettings(SearchSettings settings);
  void PublishHistory(HistorySnapshot history);

  // Starts a search with an empty result list (kRunning). Refused with
  // kAlreadyRunning, kNoHistory, kHistoryTooShort, kNothingToVerify,
  // kBadSettings or kHoldoutTooShort. Pressed while a stopped search is still finishing its
  // candidates, the same workers carry on as the new search and the old
  // candidates are dropped; two searches never run together.
  SearchOutcome Start();
  // Requests the stop; each worker finishes the candidate in hand (it may
  // still add its row, up to the 15 rows of the list) unless its walk runs
  // on for more than kStopGrace after the stop, and ends. The rows stay.
  void Stop();
  // Whether a run is in progress.
  bool Running() const;

  // How many rows the list of found formulas holds now (to be called after
  // every change of the list, a refill with restored formulas included). Found rows
  // still on their way to the list count as well; without calls the engine
  // counts the rows it delivered since Start.
  void SetListedRows(int rows);

  // The latest candidate text, when it changed since the previous take:
  // the latest candidate (once the list is full: the formula that filled
  // it), or, while the settings cannot judge a candidate,
  // the plan run's reason (SettingsProblemText). The search then waits and
  // goes on by itself once the settings are usable again.
  bool TakeCandidate(std::string* candidate);

  // The rows the current (or latest) run found, newest first.
  std::vector<SearchRow> Rows() const;
  // Candidates verified since the engine was made.
  std::uint64_t CandidatesVerified() const;
  // Candidates the current (or latest) run has judged: verified to the end
  // or given up once the target was out of reach (JudgeCandidate), not
  // given up on a stop or on settings that became unusable. The
  // corrected p-value of a found row multiplies by this count as it was
  // when the row was accepted. 0 before the first run.
  std::uint64_t CandidatesTried() const;
  // The number of workers a search runs on.
  int Workers() const { return static_cast<int>(slots_.size()); }
  // How long found rows may gather before they go to the window's thread
  // (0, the default: each goes as soon as none is on its way). A row found
  // within `period` of the previous delivery waits, and goes with the rows
  // found after it, at the latest when a worker finishes its next candidate
  // after the period, when the run ends, when a worker stops or waits, or
  // when the window asks for them (DeliverWaitingRows).
  // A run at the initial settings finds a row every few hundred
  // microseconds: delivering each wakes the window's thread for it.
  void SetRowBatchPeriod(std::chrono::nanoseconds period) { row_batch_ns_.store(period.count()); }
  // On the window's thread: hands the rows that wait for the row batch
  // period to the events now (a worker may be busy with a long candidate).
  void DeliverWaitingRows();
  // True when no worker runs (a stopped run has finished its candidates in
  // hand). Does not wait.
  bool Idle() const;
  // Blocks until no worker runs (for tools, never the window).
  void WaitIdle();

  // How long a stopped worker may still walk its candidate in hand (counted
  // from the stop, or from the start of a walk that began after it).
  static constexpr std::chrono::milliseconds kStopGrace{50};
  // How long a verification start that does not fit the history may last
  // before the run ends: a mismatch that passes (a selection and a history
  // on their way) only makes the workers wait.
  static constexpr std::chrono::milliseconds kMismatchGrace{250};

 private:
  // Reads which generator each worker draws from.
  friend class SearchEngineTestPeer;

  // What the posted tasks need; it outlives the engine while tasks wait.
  struct Shared {
    SearchEvents events;
    // The runs: a start makes every earlier run stale (its rows and its end
    // are dropped on the window's thread).
    JobLane runs;
    // The rows of the list (guarded by list_mutex): shown by the window, and
    // found but not yet delivered to it.
    std::mutex list_mutex;
    int shown = 0;
    int in_flight = 0;
    // Found rows waiting for the window's thread, of this generation, and
    // whether a call that delivers them is queued (for this generation).
    std::vector<SearchRow> pending;
    std::uint64_t pending_generation = 0;
    bool delivery_posted = false;
    // When the latest delivery was posted (steady clock nanoseconds), and
    // from when pending rows that wait for the row batch period to pass
    // may go (kNothingDeferred: none wait). Written under list_mutex;
    // `deferred_due` is read by the workers after every candidate without it.
    static constexpr std::int64_t kNothingDeferred = std::numeric_limits<std::int64_t>::max();
    // Long enough before any clock reading that the first row goes at once.
    std::int64_t last_post = std::numeric_limits<std::int64_t>::min() / 2;
    std::atomic<std::int64_t> deferred_due{kNothingDeferred};
  };
  // One publication: settings and the history they go with.
  struct State {
    SearchSettings settings;
    HistorySnapshot history;
  };
  struct Slot {
    FormulaGenerator* generator = nullptr;
    std::unique_ptr<FormulaGenerator> own_generator;
    std::thread thread;
    bool alive = false;
  };

  void Init(int workers, FormulaGenerator* generator);
  void PublishState(std::shared_ptr<const State> state);
  void Loop(std::size_t slot);
  bool StopRequested(std::uint64_t generation, std::int64_t walk_start) const;
  // Waits until a new publication, a stop or a new start, for at most
  // `timeout`.
  void WaitForChange(std::uint64_t generation, std::uint64_t version, std::chrono::steady_clock::duration timeout);
  // Sets a text for the candidate box (a reason, or with `last` the formula
  // that filled the list, kept for the rest of the run).
  void ShowText(std::uint64_t generation, const std::string& text, bool last = false);
  // Sets worker `slot`'s candidate in hand, drawn at `at` (steady clock
  // nanoseconds), in that worker's own box.
  void ShowCandidate(std::size_t slot, std::uint64_t generation, const std::string& formula, std::int64_t at);
  void EndBySelf(std::uint64_t generation, SearchOutcome outcome);
  void Accept(std::uint64_t generation, SearchRow row);
  // Posts the delivery of rows that wait for the row batch period once it
  // has passed, or at once with `now_anyway`.
  void PostDeferredRows(bool now_anyway);
  // On the window's thread, for the current run only: hands the queued rows
  // to row_found, oldest first.
  static void DeliverRows(Shared& shared);
  void PostEnd(std::uint64_t generation, SearchOutcome outcome);

  std::shared_ptr<UiJobs> jobs_;  // posts the workers' results
  std::shared_ptr<Shared> shared_;
  CandidateSource source_;

  std::mutex publish_mutex_;  // orders the read-modify-write of Publish*
  SharedView<State> state_;

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::condition_variable wake_;  // a publication, a stop or a start
  std::uint64_t published_ = 0;   // publications so far (guarded by mutex_)
  std::atomic<bool> running_{false};
  // Rows of the current generation are still taken: true from Start until
  // the run ends by itself (after a Stop the candidates in hand still count).
  std::atomic<bool> accepting_{false};
  bool closing_ = false;
  // A stopped worker gives up its candidate after this time (steady clock
  // nanoseconds).
  std::atomic<std::int64_t> stop_deadline_{0};
  std::atomic<std::int64_t> row_batch_ns_{0};
  int alive_ = 0;
  std::vector<Slot> slots_;
  std::vector<SearchRow> rows_;
  // The judged candidates of the current run (replaced, guarded by mutex_,
  // at every Start; a worker still finishing a candidate of an older run
  // counts it there).
  std::shared_ptr<std::atomic<std::uint64_t>> run_tried_ = std::make_shared<std::atomic<std::uint64_t>>(0);

  // A text for the candidate box and when it was set; the box shows the
  // newest. Each worker sets its candidates in a box of its own, on a cache
  // line of its own: the workers never write to a line the other writes at
  // every candidate. Reasons and the formula that filled the list go to the
  // engine's box.
  struct CandidateBox {
    std::string text;
    std::int64_t at = 0;            // steady clock nanoseconds
    std::uint64_t generation = 0;   // a worker's box: the run it belongs to
    std::uint64_t serial = 0;       // texts set so far (0: none yet)
  };
  struct alignas(64) WorkerBox {
    std::mutex mutex;
    CandidateBox box;
  };
  std::mutex candidate_mutex_;
  CandidateBox candidate_;  // guarded by candidate_mutex_
  std::unique_ptr<WorkerBox[]> worker_boxes_;
  // The box and serial of the text taken last (-1: the engine's box).
  long candidate_taken_box_ = -1;
  std::uint64_t candidate_taken_serial_ = 0;
  // The run whose candidate text is its last: its workers' later
  // candidates are not shown.
  std::atomic<std::uint64_t> candidate_final_{0};

  // Candidates verified, one count per worker, each on a cache line of its
  // own: the workers never write to a line the other reads at every
  // candidate.
  struct alignas(64) VerifiedCount {
    std::atomic<std::uint64_t> value{0};
  };
  std::unique_ptr<VerifiedCount[]> verified_;
};

}  // namespace lt
