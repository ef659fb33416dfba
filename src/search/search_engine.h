// The formula search run: a worker thread that draws one random formula after
// another, verifies each over the draw history and keeps those whose accuracy
// reaches the target, newest first, until 15 are found or it is stopped.
//
// The window side stays thin:
//  - on every edit of a search setting: PublishSettings (the worker reads the
//    latest at every use, without calling into the window);
//  - whenever the feed replaces the history: PublishHistory;
//  - the link 搜索新公式超级链接框: if Running() then Stop() else Start();
//    the caption is "停止搜索" while Running() and "搜索新公式" otherwise;
//    on kRunning clear 搜索列表框; on kNoHistory show "请先载入开奖记录！";
//  - a 30-60 ms timer: TakeCandidate into 找公式编辑框;
//  - SearchEvents, called on the window's thread through the poster: insert
//    a found row at the top; when the run ends by itself, set the caption
//    back and show SearchStatusText if it is not empty.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "feed/draw_record.h"
#include "search/formula_generator.h"
#include "search/search_settings.h"
#include "search/shared_view.h"

namespace lt {

// A search stops by itself when this many formulas have been found.
inline constexpr int kSearchRowLimit = 15;

enum class SearchStatus : std::uint8_t {
  kRunning,          // the search runs (Start started it)
  kAlreadyRunning,   // Start while running: nothing changed
  kStopped,          // Stop was pressed
  kFull,             // 15 formulas found; the run ended by itself
  kNoHistory,        // no draw history: not started, or ended by itself
  kHistoryTooShort,  // the verification start needs more draws than held
  kNothingToVerify,  // the verification start leaves no draw to test
};

struct SearchOutcome {
  SearchStatus status = SearchStatus::kStopped;
  int rows_needed = 0;     // draws the verification start needs
  int rows_available = 0;  // draws the history holds
};

// A plain text (GBK) for the window about an outcome that needs one, empty
// for kRunning, kAlreadyRunning, kStopped and kFull.
std::string SearchStatusText(const SearchOutcome& outcome);

// Whether a search can run from this verification start selection over this
// history (kRunning) and, if not, why.
SearchOutcome CheckSearchStart(int start_selection, const DrawList* history);

// One found formula: 搜索列表框's columns 0, 1 and 2.
struct SearchRow {
  std::string formula;
  float accuracy = 0;
  std::string accuracy_text;  // FloatToText(accuracy)
  std::string position;       // position text in force when it was found
};

// Called on the window's thread (through the poster), only for the run that
// is current when they arrive: results of a run replaced by a new Start are
// dropped.
struct SearchEvents {
  std::function<void(const SearchRow&)> row_found;
  std::function<void(const SearchOutcome&)> run_ended;  // kFull, kNoHistory, kHistoryTooShort, kNothingToVerify
};

class SearchEngine {
 public:
  using Task = std::function<void()>;
  // Queues a task for the window's thread.
  using Poster = std::function<void(Task)>;
  // Produces the next candidate; by default the generator's GenerateFormula.
  using CandidateSource = std::function<std::string()>;

  // `generator` (default: the program-wide one) must outlive the engine and
  // be used by no other thread while a search runs.
  SearchEngine(Poster post, SearchEvents events, FormulaGenerator* generator = nullptr);
  // For tests and tools: candidates from `source` instead of a generator.
  SearchEngine(Poster post, SearchEvents events, CandidateSource source);
  // Stops the search and waits for the worker to finish its candidate.
  ~SearchEngine();

  SearchEngine(const SearchEngine&) = delete;
  SearchEngine& operator=(const SearchEngine&) = delete;

  // Any thread. Takes effect at the worker's next use of a setting.
  void PublishSettings(SearchInputs inputs);
  // Any thread. The worker takes the newest history at each candidate.
  void PublishHistory(HistorySnapshot history);

  // Starts a search with an empty result list (kRunning). Refused with
  // kAlreadyRunning, kNoHistory, kHistoryTooShort or kNothingToVerify.
  // Pressed while a stopped search is still finishing its candidate, the same
  // worker carries on as the new search and the old candidate is dropped;
  // two workers never run together.
  SearchOutcome Start();
  // Requests the stop; the worker finishes the candidate in hand (it may
  // still add its row) and ends. The rows stay.
  void Stop();
  // The run state the link's caption shows.
  bool Running() const;

  // The latest candidate, when it changed since the previous take.
  bool TakeCandidate(std::string* candidate);

  // The rows of the current (or latest) run, newest first.
  std::vector<SearchRow> Rows() const;
  // Why the latest run ended (kRunning while it runs).
  SearchOutcome LastOutcome() const;
  // Candidates verified since the engine was made.
  std::uint64_t CandidatesVerified() const { return verified_.load(std::memory_order_relaxed); }
  // Blocks until no worker runs (for tools and tests, never the window).
  void WaitIdle();
  // The same, for at most `timeout`; false when a worker still runs.
  bool WaitIdleFor(std::chrono::milliseconds timeout);

 private:
  struct Shared {
    SearchEvents events;
    std::atomic<std::uint64_t> generation{0};
  };

  void Loop();
  void EndBySelf(std::uint64_t generation, const SearchOutcome& outcome);
  void Accept(std::uint64_t generation, const std::string& formula, float accuracy,
              const std::string& position);
  void PostRow(std::uint64_t generation, SearchRow row);
  void PostEnd(std::uint64_t generation, SearchOutcome outcome);

  Poster post_;
  std::shared_ptr<Shared> shared_;
  FormulaGenerator* generator_ = nullptr;
  CandidateSource source_;

  SharedView<SearchSettings> settings_;
  SharedView<DrawList> history_;

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::atomic<bool> running_{false};
  bool worker_alive_ = false;
  std::thread worker_;
  std::vector<SearchRow> rows_;
  SearchOutcome last_outcome_;

  std::mutex candidate_mutex_;
  std::string candidate_;
  std::uint64_t candidate_serial_ = 0;
  std::uint64_t candidate_taken_ = 0;

  std::atomic<std::uint64_t> verified_{0};
};

}  // namespace lt
