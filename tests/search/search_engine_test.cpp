#include "search/search_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/conversions.h"
#include "base/gbk.h"
#include "plan/plan_stats.h"
#include "search/formula_generator.h"
#include "search/formula_score.h"
#include "search/search_figures.h"

#include "search_test_peers.h"
#include "search_test_support.h"

#include "support/draw_histories.h"
#include "support/ui_queue.h"
#include "support/wait_until.h"

namespace lt {
namespace {

using namespace std::chrono_literals;
using test::Inputs;
using test::WaitUntil;

HistorySnapshot MakeHistory(int draws) {
  return std::make_shared<const DrawList>(test::RandomDraws(draws, 12345u, 2000));
}

// Stands in for the window: tasks posted by the worker wait here until the
// test, as the window's thread, runs them.
class Window {
 public:
  SearchEngine::Poster Poster() { return queue_.Poster(); }
  SearchEvents Events() {
    return {[this](const SearchRow& row) { rows.insert(rows.begin(), row); },
            [this](const SearchOutcome& outcome) { endings.push_back(outcome.status); }};
  }
  void RunPosted() { queue_.RunPending(); }
  // Runs what the workers posted, then how the latest run ended by itself
  // (kRunning when no end has come).
  SearchStatus LatestEnding() {
    RunPosted();
    return endings.empty() ? SearchStatus::kRunning : endings.back();
  }
  // What a press on the link does, as the binding will do it.
  SearchOutcome Press(SearchEngine& engine) {
    if (engine.Running()) {
      engine.Stop();
      return {SearchStatus::kStopped};
    }
    const SearchOutcome outcome = engine.Start();
    if (outcome.status == SearchStatus::kRunning) rows.clear();
    return outcome;
  }

  std::vector<SearchRow> rows;  // 搜索列表框, newest first
  std::vector<SearchStatus> endings;

 private:
  test::UiQueue queue_;
};

// Candidates "1+1", "1+2", ... handed out one at a time as the test
// releases them, so the test knows which candidate the worker holds.
class GatedCandidates {
 public:
  SearchEngine::CandidateSource Source() {
    return [this] {
      std::unique_lock lock(mutex_);
      const int n = ++entered_;
      threads_.insert(std::this_thread::get_id());
      changed_.notify_all();
      changed_.wait(lock, [&] { return released_ >= n; });
      return Formula(n);
    };
  }
  static std::string Formula(int n) { return "1+" + IntToText(n); }
  void Release(int n) {
    std::lock_guard lock(mutex_);
    released_ += n;
    changed_.notify_all();
  }
  bool WaitEntered(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return entered_ >= n; });
  }
  int Entered() {
    std::lock_guard lock(mutex_);
    return entered_;
  }
  std::size_t Threads() {
    std::lock_guard lock(mutex_);
    return threads_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int entered_ = 0;
  int released_ = 0;
  std::set<std::thread::id> threads_;
};

// A window and an engine whose candidates are "1+1", "1+2", ..., drawn as
// fast as the workers ask; `calls` counts them.
struct CountingRun {
  explicit CountingRun(int workers)
      : engine(window.Poster(), window.Events(), [this] { return GatedCandidates::Formula(++calls); }, workers) {}

  Window window;
  std::atomic<int> calls{0};
  SearchEngine engine;
};

// A window and an engine whose candidates pass the gate one at a time as the
// test releases them; the found rows and endings go to the window unless
// other events are given.
struct GatedRun {
  explicit GatedRun(int workers = 1, std::optional<SearchEvents> events = std::nullopt)
      : engine(window.Poster(), events ? std::move(*events) : window.Events(), gate.Source(), workers) {}
  // Lets a worker blocked in the gate finish before the engine is destroyed.
  ~GatedRun() { gate.Release(1 << 20); }

  // Stops the run with a press on the link and lets the candidate in hand
  // go; false if the workers are still busy after ten seconds.
  bool PressToStopAndWait() {
    window.Press(engine);
    gate.Release(1);
    return test::WaitIdle(engine);
  }

  Window window;
  GatedCandidates gate;
  SearchEngine engine;
};

// Publishes the settings and a history of `draws` draws, then presses the
// link as the window does.
template <class Run>
SearchOutcome PublishAndPress(Run& run, const PlanSettingsTexts& inputs, int draws = 120) {
  run.engine.PublishSettings(test::Read(inputs));
  run.engine.PublishHistory(MakeHistory(draws));
  return run.window.Press(run.engine);
}

// The inputs of the holdout tests: the formula "7" with one plan digit on
// 个位, one period, target 90, started at the issue of row 5 (start row 4).
SearchSettings HoldoutInputs(bool holdout_required) {
  PlanSettingsTexts inputs;
  inputs.start_selection = 3 + 4;
  inputs.periods = "1";
  inputs.count = "1";
  inputs.target = "90";
  inputs.type = PlanType::kDingwei;
  inputs.position = Gbk(u8"个位");
  return test::Read(inputs, holdout_required);
}

std::vector<std::string> Formulas(const std::vector<SearchRow>& rows) {
  std::vector<std::string> formulas;
  for (const SearchRow& row : rows) formulas.push_back(row.formula);
  return formulas;
}

TEST(SearchEngine, NoHistoryDoesNotStart) {
  for (const bool empty_list : {false, true}) {
    CountingRun run(1);
    if (empty_list) run.engine.PublishHistory(std::make_shared<DrawList>());
    const SearchOutcome outcome = run.window.Press(run.engine);
    EXPECT_EQ(outcome.status, SearchStatus::kNoHistory);
    EXPECT_EQ(SearchStatusText(outcome), Gbk(u8"请先载入开奖记录！"));
    EXPECT_FALSE(run.engine.Running());
    ASSERT_TRUE(test::WaitIdle(run.engine));
    EXPECT_EQ(run.calls.load(), 0);
  }
}

TEST(SearchEngine, TooShortOrEmptyStartIsRefused) {
  struct Case {
    int selection, draws;
    SearchStatus status;
  };
  const Case cases[] = {{1, 43, SearchStatus::kHistoryTooShort},
                        {2, 63, SearchStatus::kHistoryTooShort},
                        {3, 120, SearchStatus::kNothingToVerify}};
  for (const Case& c : cases) {
    CountingRun run(1);
    PlanSettingsTexts inputs = Inputs("10", "90");
    inputs.start_selection = c.selection;
    const SearchOutcome outcome = PublishAndPress(run, inputs, c.draws);
    EXPECT_EQ(outcome.status, c.status) << c.selection;
    EXPECT_EQ(outcome.rows_available, c.draws);
    EXPECT_FALSE(run.engine.Running());
    EXPECT_FALSE(SearchStatusText(outcome).empty());
    ASSERT_TRUE(test::WaitIdle(run.engine));
    EXPECT_EQ(run.calls.load(), 0);
  }
}

TEST(SearchEngine, StopsByItselfWhenTheStartNoLongerFits) {
  // Changes made while the search runs, after which no candidate can be
  // verified: the worker stops and says why instead of spinning.
  struct Case {
    const char* name;
    std::function<void(SearchEngine&)> change;
    SearchStatus status;
  };
  const Case cases[] = {
      {"history shrinks", [](SearchEngine& e) { e.PublishHistory(MakeHistory(30)); }, SearchStatus::kHistoryTooShort},
      {"history cleared", [](SearchEngine& e) { e.PublishHistory(nullptr); }, SearchStatus::kNoHistory},
      {"start moved past the history",
       [](SearchEngine& e) {
         PlanSettingsTexts inputs = Inputs("10", "101");
         inputs.start_selection = 100;
         e.PublishSettings(test::Read(inputs));
       },
       SearchStatus::kHistoryTooShort},
      {"newest issue chosen",
       [](SearchEngine& e) {
         PlanSettingsTexts inputs = Inputs("10", "101");
         inputs.start_selection = 3;
         e.PublishSettings(test::Read(inputs));
       },
       SearchStatus::kNothingToVerify},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GatedRun run;
    ASSERT_EQ(PublishAndPress(run, Inputs("10", "101"), 50).status, SearchStatus::kRunning);
    run.gate.Release(1);
    ASSERT_TRUE(run.gate.WaitEntered(2));  // candidate 1 verified, candidate 2 in hand
    c.change(run.engine);
    run.gate.Release(1);
    ASSERT_TRUE(test::WaitIdle(run.engine));
    EXPECT_FALSE(run.engine.Running());
    EXPECT_EQ(run.gate.Entered(), 2);
    EXPECT_EQ(run.engine.CandidatesVerified(), 2u);
    run.window.RunPosted();
    EXPECT_EQ(run.window.endings, std::vector<SearchStatus>{c.status});
  }
}

TEST(SearchEngine, FifteenthAcceptanceStopsTheRun) {
  CountingRun run(1);
  run.engine.PublishSettings(test::Read(Inputs("10", "90")));  // ten plan digits: every plan hits
  run.engine.PublishHistory(MakeHistory(120));
  // The run may already have found its 15 rows when Press returns, so only
  // the start's status is checked before it ends.
  ASSERT_EQ(run.window.Press(run.engine).status, SearchStatus::kRunning);
  ASSERT_TRUE(test::WaitIdle(run.engine));

  EXPECT_FALSE(run.engine.Running());
  EXPECT_EQ(run.calls.load(), 15);  // no candidate after the 15th acceptance
  const std::vector<SearchRow> rows = run.engine.Rows();
  ASSERT_EQ(rows.size(), 15u);
  EXPECT_EQ(rows.front().formula, GatedCandidates::Formula(15));
  EXPECT_EQ(rows.back().formula, GatedCandidates::Formula(1));
  for (const SearchRow& row : rows) {
    EXPECT_EQ(row.accuracy_text, "100");
    EXPECT_EQ(row.position, Gbk(u8"十位"));
  }
  run.window.RunPosted();
  EXPECT_EQ(Formulas(run.window.rows), Formulas(rows));
  EXPECT_EQ(run.window.endings, std::vector<SearchStatus>{SearchStatus::kFull});
}

TEST(SearchEngine, StopKeepsRowsAndTheCandidateInHandStillCounts) {
  GatedRun run;
  ASSERT_EQ(PublishAndPress(run, Inputs("10", "90")).status, SearchStatus::kRunning);
  run.gate.Release(3);
  ASSERT_TRUE(run.gate.WaitEntered(4));  // three verified, the fourth in hand
  run.window.Press(run.engine);  // stop
  EXPECT_FALSE(run.engine.Running());
  run.gate.Release(1);
  ASSERT_TRUE(test::WaitIdle(run.engine));

  EXPECT_EQ(run.gate.Entered(), 4);
  EXPECT_FALSE(run.engine.Running());
  const std::vector<std::string> expected = {GatedCandidates::Formula(4), GatedCandidates::Formula(3),
                                             GatedCandidates::Formula(2), GatedCandidates::Formula(1)};
  EXPECT_EQ(Formulas(run.engine.Rows()), expected);
  run.window.RunPosted();
  EXPECT_EQ(Formulas(run.window.rows), expected);
  EXPECT_TRUE(run.window.endings.empty());

  // A new start clears the rows.
  ASSERT_EQ(run.window.Press(run.engine).status, SearchStatus::kRunning);
  EXPECT_TRUE(run.engine.Rows().empty());
  EXPECT_TRUE(run.window.rows.empty());
  run.gate.Release(1);
  ASSERT_TRUE(run.gate.WaitEntered(6));
  EXPECT_EQ(Formulas(run.engine.Rows()), std::vector<std::string>{GatedCandidates::Formula(5)});
  ASSERT_TRUE(run.PressToStopAndWait());
  run.window.RunPosted();
  EXPECT_EQ(Formulas(run.window.rows),
            (std::vector<std::string>{GatedCandidates::Formula(6), GatedCandidates::Formula(5)}));
}

TEST(SearchEngine, PressWhileAStoppedSearchFinishesStartsNoSecondWorker) {
  GatedRun run;
  ASSERT_EQ(PublishAndPress(run, Inputs("10", "90")).status, SearchStatus::kRunning);
  run.gate.Release(2);
  ASSERT_TRUE(run.gate.WaitEntered(3));  // candidate 3 in hand
  run.window.Press(run.engine);  // stop
  ASSERT_EQ(run.window.Press(run.engine).status, SearchStatus::kRunning);  // start again at once
  EXPECT_TRUE(run.engine.Running());
  EXPECT_TRUE(run.engine.Rows().empty());
  run.gate.Release(3);  // candidate 3 finishes, 4 and 5 follow
  ASSERT_TRUE(run.gate.WaitEntered(6));
  ASSERT_TRUE(run.PressToStopAndWait());

  EXPECT_EQ(run.gate.Threads(), 1u);
  // Candidate 3 belonged to the stopped search; the new list starts with 4.
  const std::vector<std::string> expected = {GatedCandidates::Formula(6), GatedCandidates::Formula(5),
                                             GatedCandidates::Formula(4)};
  EXPECT_EQ(Formulas(run.engine.Rows()), expected);
  run.window.RunPosted();  // rows 1 and 2 of the first search arrive late and are dropped
  EXPECT_EQ(Formulas(run.window.rows), expected);
}

TEST(SearchEngine, StartWhileRunningIsRefused) {
  GatedRun run;
  run.engine.PublishSettings(test::Read(Inputs("10", "101")));
  run.engine.PublishHistory(MakeHistory(120));
  ASSERT_EQ(run.engine.Start().status, SearchStatus::kRunning);
  ASSERT_TRUE(run.gate.WaitEntered(1));
  EXPECT_EQ(run.engine.Start().status, SearchStatus::kAlreadyRunning);
  run.engine.Stop();
  run.gate.Release(1);
  ASSERT_TRUE(test::WaitIdle(run.engine));
  EXPECT_EQ(run.gate.Entered(), 1);
  EXPECT_EQ(run.gate.Threads(), 1u);
}

TEST(SearchEngine, SettingsChangedDuringARunTakeEffect) {
  GatedRun run;
  ASSERT_EQ(PublishAndPress(run, Inputs("0", "90")).status, SearchStatus::kRunning);  // empty plans: accuracy 0
  run.gate.Release(1);
  ASSERT_TRUE(run.gate.WaitEntered(2));
  EXPECT_TRUE(run.engine.Rows().empty());

  run.engine.PublishSettings(test::Read(Inputs("10", "90", u8"百位")));
  run.gate.Release(1);
  ASSERT_TRUE(run.gate.WaitEntered(3));
  std::vector<SearchRow> rows = run.engine.Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].formula, GatedCandidates::Formula(2));
  EXPECT_EQ(rows[0].accuracy_text, "100");
  EXPECT_EQ(rows[0].position, Gbk(u8"百位"));

  run.engine.PublishSettings(test::Read(Inputs("10", "100.01")));
  run.gate.Release(1);
  ASSERT_TRUE(run.gate.WaitEntered(4));
  EXPECT_EQ(run.engine.Rows().size(), 1u);
  EXPECT_TRUE(run.engine.Running());
  ASSERT_TRUE(run.PressToStopAndWait());
}

// Events that note each delivery of found rows (how many came together),
// the rows as a list shows them and the endings.
struct Deliveries {
  SearchEvents Events() {
    SearchEvents events;
    events.run_ended = [this](const SearchOutcome& outcome) { endings.push_back(outcome.status); };
    events.rows_found = [this](const std::vector<SearchRow>& found) {
      sizes.push_back(found.size());
      for (const SearchRow& row : found) rows.insert(rows.begin(), row);
    };
    return events;
  }
  std::vector<std::size_t> sizes;
  std::vector<SearchRow> rows;  // newest first
  std::vector<SearchStatus> endings;
};

// With a row batch period, a row found within it after the previous delivery
// waits and goes with the next rows: when the window asks for them, and at
// the latest when the worker stops (here: a period that never passes).
TEST(SearchEngine, RowsWithinTheBatchPeriodWaitForTheWorkersStop) {
  Deliveries deliveries;
  GatedRun run(1, deliveries.Events());
  run.engine.SetRowBatchPeriod(std::chrono::hours(1));
  ASSERT_EQ(PublishAndPress(run, Inputs("10", "0")).status, SearchStatus::kRunning);  // every candidate listed
  run.gate.Release(1);
  ASSERT_TRUE(WaitUntil([&] { return run.engine.Rows().size() == 1; }));
  run.window.RunPosted();
  EXPECT_EQ(deliveries.sizes, std::vector<std::size_t>{1});  // the first goes at once

  run.gate.Release(2);
  ASSERT_TRUE(run.gate.WaitEntered(4));
  ASSERT_EQ(run.engine.Rows().size(), 3u);
  run.window.RunPosted();
  EXPECT_EQ(deliveries.sizes, std::vector<std::size_t>{1});  // rows 2 and 3 wait
  // The window asks for them (its display tick) while the worker is busy.
  run.engine.DeliverWaitingRows();
  EXPECT_EQ(deliveries.sizes, (std::vector<std::size_t>{1, 2}));
  run.engine.DeliverWaitingRows();
  EXPECT_EQ(deliveries.sizes, (std::vector<std::size_t>{1, 2}));

  ASSERT_TRUE(run.PressToStopAndWait());  // the candidate in hand (4) is listed too
  run.window.RunPosted();
  EXPECT_EQ(deliveries.sizes, (std::vector<std::size_t>{1, 2, 1}));
  EXPECT_EQ(Formulas(deliveries.rows), Formulas(run.engine.Rows()));
  EXPECT_EQ(deliveries.rows.size(), 4u);
}

// Once the period has passed, the next candidate the worker finishes sends
// the waiting rows, whether or not it is listed itself; a run that fills
// the list brings every row with its end.
TEST(SearchEngine, RowsWithinTheBatchPeriodGoAfterItOrWithTheRunsEnd) {
  Deliveries deliveries;
  GatedRun run(1, deliveries.Events());
  constexpr auto kPeriod = std::chrono::milliseconds(200);
  run.engine.SetRowBatchPeriod(kPeriod);
  ASSERT_EQ(PublishAndPress(run, Inputs("10", "0")).status, SearchStatus::kRunning);
  run.gate.Release(1);
  ASSERT_TRUE(WaitUntil([&] { return run.engine.Rows().size() == 1; }));
  const auto first_delivery = std::chrono::steady_clock::now();
  run.window.RunPosted();
  run.gate.Release(1);
  ASSERT_TRUE(run.gate.WaitEntered(3));
  ASSERT_EQ(run.engine.Rows().size(), 2u);
  run.window.RunPosted();
  if (std::chrono::steady_clock::now() - first_delivery < kPeriod) {
    EXPECT_EQ(deliveries.sizes, std::vector<std::size_t>{1});  // row 2 waits
  }

  // Candidate 3 is not listed (the target is out of reach now); finished
  // after the period, it sends row 2 on.
  run.engine.PublishSettings(test::Read(Inputs("10", "101")));
  std::this_thread::sleep_for(kPeriod);
  run.gate.Release(1);
  ASSERT_TRUE(run.gate.WaitEntered(4));
  ASSERT_TRUE(WaitUntil([&] {
    run.window.RunPosted();
    return deliveries.rows.size() == 2;
  }));
  EXPECT_EQ(deliveries.sizes, (std::vector<std::size_t>{1, 1}));
  EXPECT_EQ(run.engine.Rows().size(), 2u);

  // Listed again: rows found close together wait, and the fifteenth ends
  // the run and brings them all.
  run.engine.PublishSettings(test::Read(Inputs("10", "0")));
  run.gate.Release(13);
  ASSERT_TRUE(test::WaitIdle(run.engine));
  run.window.RunPosted();
  EXPECT_EQ(deliveries.endings, std::vector<SearchStatus>{SearchStatus::kFull});
  ASSERT_EQ(deliveries.rows.size(), 15u);
  EXPECT_EQ(Formulas(deliveries.rows), Formulas(run.engine.Rows()));
  std::size_t delivered = 0;
  for (std::size_t n : deliveries.sizes) delivered += n;
  EXPECT_EQ(delivered, 15u);
  EXPECT_LE(deliveries.sizes.size(), 4u);  // not a delivery per row
}

TEST(SearchEngine, LatestCandidateForTheDisplay) {
  GatedRun run;
  run.engine.PublishSettings(test::Read(Inputs("10", "101")));
  run.engine.PublishHistory(MakeHistory(120));
  std::string shown = "unchanged";
  EXPECT_FALSE(run.engine.TakeCandidate(&shown));
  ASSERT_EQ(run.window.Press(run.engine).status, SearchStatus::kRunning);
  run.gate.Release(2);
  ASSERT_TRUE(run.gate.WaitEntered(3));
  ASSERT_TRUE(run.engine.TakeCandidate(&shown));
  EXPECT_EQ(shown, GatedCandidates::Formula(2));  // the latest, not every one
  EXPECT_FALSE(run.engine.TakeCandidate(&shown));
  run.gate.Release(1);
  ASSERT_TRUE(run.gate.WaitEntered(4));
  ASSERT_TRUE(run.engine.TakeCandidate(&shown));
  EXPECT_EQ(shown, GatedCandidates::Formula(3));
  ASSERT_TRUE(run.PressToStopAndWait());
}

TEST(SearchEngine, LatestCandidateOfEitherWorkerForTheDisplay) {
  // Each worker keeps its candidates in a box of its own; the display takes
  // the newest of them, whichever worker drew it.
  GatedRun run(2);
  run.engine.PublishSettings(test::Read(Inputs("10", "101")));
  run.engine.PublishHistory(MakeHistory(120));
  ASSERT_EQ(run.window.Press(run.engine).status, SearchStatus::kRunning);
  ASSERT_TRUE(run.gate.WaitEntered(2));  // both workers wait for a candidate
  std::string shown;
  EXPECT_FALSE(run.engine.TakeCandidate(&shown));
  // One candidate at a time: the worker that judged it waits for its next
  // before the other gets one, so the candidates alternate between them.
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    run.gate.Release(1);
    ASSERT_TRUE(run.gate.WaitEntered(n + 2));
    ASSERT_TRUE(run.engine.TakeCandidate(&shown));
    EXPECT_EQ(shown, GatedCandidates::Formula(n));
    EXPECT_FALSE(run.engine.TakeCandidate(&shown));
  }
  EXPECT_EQ(run.gate.Threads(), 2u);
  run.window.Press(run.engine);  // stops; both workers' candidates in hand go
  run.gate.Release(2);
  ASSERT_TRUE(test::WaitIdle(run.engine));
}

TEST(SearchEngine, GeneratedCandidatesFillTheList) {
  // The program's own path: clock-seeded formulas over a real history; with
  // a target of 0 every candidate that finishes a plan is accepted.
  Window window;
  FormulaGenerator generator;
  SearchEngine engine(window.Poster(), window.Events(), &generator, 1);
  engine.PublishSettings(test::Read(Inputs("5", "0")));
  engine.PublishHistory(MakeHistory(120));
  ASSERT_EQ(window.Press(engine).status, SearchStatus::kRunning);
  ASSERT_TRUE(test::WaitIdle(engine));
  EXPECT_EQ(window.LatestEnding(), SearchStatus::kFull);
  EXPECT_EQ(engine.CandidatesVerified(), 15u);
  window.RunPosted();
  ASSERT_EQ(window.rows.size(), 15u);
  for (const SearchRow& row : window.rows) {
    EXPECT_GE(row.formula.size(), 5u);
    EXPECT_LE(row.formula.size(), 55u);
    EXPECT_EQ(row.accuracy_text, FloatToText(row.accuracy));
    EXPECT_GE(row.accuracy, 0.0f);
    EXPECT_LE(row.accuracy, 100.0f);
  }
}

TEST(SearchEngine, DestroyedWhileRunning) {
  Window window;
  std::atomic<int> calls{0};
  {
    SearchEngine engine(window.Poster(), window.Events(), [&] { return GatedCandidates::Formula(++calls); }, 1);
    engine.PublishSettings(test::Read(Inputs("5", "101")));
    engine.PublishHistory(MakeHistory(120));
    ASSERT_EQ(engine.Start().status, SearchStatus::kRunning);
    ASSERT_TRUE(WaitUntil([&] { return engine.CandidatesVerified() >= 20; }));
  }
  const int at_end = calls.load();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(calls.load(), at_end);
  window.RunPosted();
  EXPECT_TRUE(window.rows.empty());
}

TEST(SearchEngine, SettingsThePlanRunRefusesRefuseTheStart) {
  struct Case {
    const char* periods;
    const char* count;
    const char8_t* text;
  };
  const Case cases[] = {
      {"", "5", u8"计划期数必须是不小于1的整数！"},    {"0", "5", u8"计划期数必须是不小于1的整数！"},
      {"2.5", "5", u8"计划期数必须是不小于1的整数！"}, {"-1", "5", u8"计划期数必须是不小于1的整数！"},
      {"3", "1001", u8"计划号数不能超过1000！"},       {"3", "99999999", u8"计划号数不能超过1000！"},
  };
  for (const Case& c : cases) {
    CountingRun run(0);
    PlanSettingsTexts inputs = Inputs(c.count, "0");
    inputs.periods = c.periods;
    const SearchOutcome outcome = PublishAndPress(run, inputs);
    EXPECT_EQ(outcome.status, SearchStatus::kBadSettings) << c.periods << " / " << c.count;
    EXPECT_EQ(Utf8FromGbk(SearchStatusText(outcome)), Utf8FromGbk(Gbk(c.text)));
    EXPECT_FALSE(run.engine.Running());
    ASSERT_TRUE(test::WaitIdle(run.engine));
    EXPECT_EQ(run.calls.load(), 0);
  }
}

TEST(SearchEngine, UnusableSettingsDuringARunHoldItUntilTheyAreUsableAgain) {
  // Target 0 and ten plan digits: every judged candidate would be listed.
  struct Case {
    const char* periods;
    const char* count;
    const char8_t* reason;
  };
  const Case cases[] = {
      {"", "10", u8"计划期数必须是不小于1的整数！"},
      {"0", "10", u8"计划期数必须是不小于1的整数！"},
      {"2.5", "10", u8"计划期数必须是不小于1的整数！"},
      {"-3", "10", u8"计划期数必须是不小于1的整数！"},
      {"3", "99999999", u8"计划号数不能超过1000！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.periods) + " / " + c.count);
    CountingRun run(2);
    ASSERT_EQ(PublishAndPress(run, Inputs("10", "101")).status, SearchStatus::kRunning);
    ASSERT_TRUE(WaitUntil([&] { return run.engine.CandidatesVerified() >= 10; }));

    PlanSettingsTexts bad = Inputs(c.count, "0");
    bad.periods = c.periods;
    run.engine.PublishSettings(test::Read(bad));
    std::string shown;
    ASSERT_TRUE(WaitUntil([&] { return run.engine.TakeCandidate(&shown) && shown == Gbk(c.reason); }));
    // Held: no candidate is drawn, none is listed, and the run goes on. The
    // other worker may have passed its look at the settings just before they
    // changed: it draws at most the one candidate it was about to.
    const int drawn = run.calls.load();
    std::this_thread::sleep_for(50ms);
    const int settled = run.calls.load();
    EXPECT_LE(settled, drawn + 1);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(run.calls.load(), settled);
    EXPECT_TRUE(run.engine.Rows().empty());
    EXPECT_TRUE(run.engine.Running());

    // Usable again: the search goes on by itself and fills the list.
    run.engine.PublishSettings(test::Read(Inputs("10", "0")));
    ASSERT_TRUE(test::WaitIdle(run.engine));
    EXPECT_EQ(run.window.LatestEnding(), SearchStatus::kFull);
    EXPECT_EQ(run.engine.Rows().size(), 15u);
    for (const SearchRow& row : run.engine.Rows()) EXPECT_EQ(row.accuracy_text, "100");
  }
}

TEST(SearchEngine, AStopIsHonouredInTheMiddleOfALongWalk) {
  // The oldest issue of 20000 draws as the verification start, plans of 1000
  // digits and a formula of 4000 characters: one candidate takes more than
  // ten seconds.
  auto history = MakeHistory(20000);
  std::string formula;
  for (int i = 0; i < 2000; ++i) formula += "A+";
  formula += "1";
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "stopped");
    Window window;
    std::atomic<int> calls{0};
    auto engine = std::make_unique<SearchEngine>(
        window.Poster(), window.Events(),
        [&] {
          ++calls;
          return formula;
        },
        2);
    PlanSettingsTexts inputs = Inputs("1000", "0");
    inputs.start_selection = 20000 + 2;
    engine->PublishSettings(test::Read(inputs));
    engine->PublishHistory(history);
    ASSERT_EQ(engine->Start().status, SearchStatus::kRunning);
    ASSERT_TRUE(WaitUntil([&] { return calls.load() >= 2; }));
    const auto asked = std::chrono::steady_clock::now();
    if (destroy) {
      engine.reset();
    } else {
      engine->Stop();
      ASSERT_TRUE(test::WaitIdle(*engine));
      EXPECT_TRUE(engine->Rows().empty());  // the candidates were given up
      EXPECT_EQ(engine->CandidatesVerified(), 2u);
    }
    // Generous for a busy machine; the walks would take many seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
    window.RunPosted();
    EXPECT_TRUE(window.rows.empty());
  }
}

TEST(SearchEngine, StartAndHistoryPublishedTogetherNeverMismatch) {
  // A new draw: the history grows by one and the selected issue moves one
  // item down. Published as one, the start always fits its history.
  CountingRun run(2);
  PlanSettingsTexts inputs = Inputs("5", "101");
  inputs.start_selection = 50 + 2;  // the oldest issue
  run.engine.Publish(test::Read(inputs), MakeHistory(50));
  ASSERT_EQ(run.engine.Start().status, SearchStatus::kRunning);
  for (int draws = 51; draws <= 90; ++draws) {
    inputs.start_selection = draws + 2;
    run.engine.Publish(test::Read(inputs), MakeHistory(draws));
    std::this_thread::sleep_for(1ms);
  }
  std::this_thread::sleep_for(SearchEngine::kMismatchGrace + 50ms);
  EXPECT_TRUE(run.engine.Running());
  run.engine.Stop();
  ASSERT_TRUE(test::WaitIdle(run.engine));
  run.window.RunPosted();
  EXPECT_TRUE(run.window.endings.empty());
}

TEST(SearchEngine, APassingMismatchSkipsCandidatesInsteadOfEndingTheRun) {
  // The selection arrives before its history (as separate publications):
  // for a moment the start needs one draw more than the history holds.
  GatedRun run;
  PlanSettingsTexts inputs = Inputs("5", "101");
  inputs.start_selection = 50 + 2;
  run.engine.Publish(test::Read(inputs), MakeHistory(50));
  ASSERT_EQ(run.engine.Start().status, SearchStatus::kRunning);
  run.gate.Release(1);
  ASSERT_TRUE(run.gate.WaitEntered(2));  // candidate 2 in hand
  inputs.start_selection = 51 + 2;
  run.engine.PublishSettings(test::Read(inputs));
  run.gate.Release(1);
  ASSERT_TRUE(WaitUntil([&] { return run.engine.CandidatesVerified() == 2; }));
  std::this_thread::sleep_for(SearchEngine::kMismatchGrace / 3);
  EXPECT_EQ(run.gate.Entered(), 2);  // no candidate while the start does not fit
  EXPECT_TRUE(run.engine.Running());
  run.engine.PublishHistory(MakeHistory(51));
  ASSERT_TRUE(run.gate.WaitEntered(3));  // and it goes on once it fits again
  std::this_thread::sleep_for(SearchEngine::kMismatchGrace + 50ms);
  EXPECT_TRUE(run.engine.Running());
  run.engine.Stop();
  run.gate.Release(1);
  ASSERT_TRUE(test::WaitIdle(run.engine));
  run.window.RunPosted();
  EXPECT_TRUE(run.window.endings.empty());
}

TEST(SearchEngine, TheRowLimitCountsTheRowsTheListShows) {
  // Found rows are delivered at once; the list is refilled (a plan-type
  // click) after `refill_after` of them with `refill_rows` rows.
  struct Case {
    const char* name;
    int refill_after;
    int refill_rows;
    int found;  // rows found when the run ends by itself
  };
  const Case cases[] = {
      {"no refill", -1, 0, 15},
      {"refilled with three formulas after ten", 10, 3, 22},
      {"emptied after ten", 10, 0, 25},
      {"refilled with twenty at the start", 0, 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SearchRow> list;
    SearchEngine* engine_ptr = nullptr;
    int found = 0;
    std::optional<SearchStatus> ended;
    SearchEvents events{[&](const SearchRow& row) {
                          list.insert(list.begin(), row);
                          engine_ptr->SetListedRows(static_cast<int>(list.size()));
                          ++found;
                        },
                        [&](const SearchOutcome& outcome) { ended = outcome.status; }};
    GatedRun run(1, events);
    engine_ptr = &run.engine;
    run.engine.PublishSettings(test::Read(Inputs("10", "0")));
    run.engine.PublishHistory(MakeHistory(120));
    ASSERT_EQ(run.engine.Start().status, SearchStatus::kRunning);
    for (int n = 1; n <= 40 && run.engine.Running(); ++n) {
      if (found == c.refill_after) {
        list.assign(static_cast<std::size_t>(c.refill_rows), SearchRow{"E8+6G", 0, "", "", {}});
        run.engine.SetListedRows(c.refill_rows);
      }
      run.gate.Release(1);
      // Candidate n is done when the worker asks for the next one or the
      // run has ended with it.
      ASSERT_TRUE(WaitUntil([&] { return run.gate.Entered() > n || !run.engine.Running(); }));
      run.window.RunPosted();
    }
    ASSERT_TRUE(test::WaitIdle(run.engine));
    run.window.RunPosted();
    EXPECT_EQ(ended, SearchStatus::kFull);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(list.size(), std::max<std::size_t>(15, static_cast<std::size_t>(c.refill_rows) + 1));
  }
}

TEST(SearchEngine, RunsOnEveryHardwareThread) {
  const unsigned hardware = std::thread::hardware_concurrency();
  EXPECT_EQ(SearchEngine::DefaultWorkers(), static_cast<int>(std::clamp(hardware, 1u, 256u)));
  Window window;
  EXPECT_EQ(SearchEngine(window.Poster(), window.Events(), [] { return std::string("1+1"); }).Workers(),
            SearchEngine::DefaultWorkers());

  std::mutex mutex;
  std::set<std::thread::id> threads;
  SearchEngine engine(
      window.Poster(), window.Events(),
      [&] {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
        return std::string("A+B");
      },
      4);
  EXPECT_EQ(engine.Workers(), 4);
  engine.PublishSettings(test::Read(Inputs("5", "101")));
  engine.PublishHistory(MakeHistory(120));
  ASSERT_EQ(engine.Start().status, SearchStatus::kRunning);
  EXPECT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return threads.size() == 4;
  }));
  engine.Stop();
  ASSERT_TRUE(test::WaitIdle(engine));
  std::lock_guard lock(mutex);
  EXPECT_EQ(threads.size(), 4u);
}

TEST(SearchEngine, SeveralWorkersNeverListASixteenthRow) {
  // Every candidate is accepted (ten plan digits, target 0), so the workers
  // race for the last rows; exactly 15 are listed, every time.
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE(attempt);
    CountingRun run(4);
    ASSERT_EQ(PublishAndPress(run, Inputs("10", "0")).status, SearchStatus::kRunning);
    ASSERT_TRUE(test::WaitIdle(run.engine));
    EXPECT_EQ(run.engine.Rows().size(), 15u);
    // The candidate box ends on the formula that filled the list, whatever
    // the other workers drew meanwhile.
    std::string shown;
    ASSERT_TRUE(run.engine.TakeCandidate(&shown));
    EXPECT_EQ(shown, run.engine.Rows().front().formula);
    run.window.RunPosted();
    EXPECT_EQ(run.window.rows.size(), 15u);
    EXPECT_EQ(run.window.endings, std::vector<SearchStatus>{SearchStatus::kFull});
    std::set<std::string> distinct;
    for (const SearchRow& row : run.window.rows) distinct.insert(row.formula);
    EXPECT_EQ(distinct.size(), 15u);
  }
}

TEST(SearchEngine, RowsThatArriveTogetherComeInOneCall) {
  // The window's thread is busy until the run has ended: the first delivery
  // brings all 15 rows, oldest first, in one call, and row_found is not
  // called beside it.
  test::UiQueue window;
  std::vector<std::vector<SearchRow>> batches;
  int single_rows = 0;
  int endings = 0;
  SearchEvents events{[&single_rows](const SearchRow&) { ++single_rows; },
                      [&endings](const SearchOutcome&) { ++endings; },
                      [&batches](const std::vector<SearchRow>& rows) { batches.push_back(rows); }};
  std::atomic<int> calls{0};
  SearchEngine engine(window.Poster(), events, [&calls] { return GatedCandidates::Formula(++calls); }, 2);
  engine.PublishSettings(test::Read(Inputs("10", "0")));
  engine.PublishHistory(MakeHistory(120));
  ASSERT_EQ(engine.Start().status, SearchStatus::kRunning);
  ASSERT_TRUE(test::WaitIdle(engine));
  window.RunPending();
  EXPECT_EQ(single_rows, 0);
  EXPECT_EQ(endings, 1);
  ASSERT_EQ(batches.size(), 1u);
  const std::vector<SearchRow> newest_first = engine.Rows();
  ASSERT_EQ(batches[0].size(), 15u);
  ASSERT_EQ(newest_first.size(), 15u);
  for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(batches[0][i].formula, newest_first[14 - i].formula) << i;
}

TEST(SearchEngine, TheEndOfARunBringsEveryRowAcceptedBeforeIt) {
  // A worker may post its row after another has posted the end. The window
  // here runs the posted calls latest first: the end still never shows
  // before a row the run accepted.
  for (int attempt = 0; attempt < 10; ++attempt) {
    SCOPED_TRACE(attempt);
    std::mutex mutex;
    std::vector<SearchEngine::Task> tasks;
    std::vector<std::string> seen;  // "row" and "end", as the window saw them
    SearchEvents events{[&seen](const SearchRow&) { seen.push_back("row"); },
                        [&seen](const SearchOutcome&) { seen.push_back("end"); }};
    std::atomic<int> calls{0};
    SearchEngine engine(
        [&](SearchEngine::Task task) {
          std::lock_guard lock(mutex);
          tasks.push_back(std::move(task));
        },
        events, [&calls] { return GatedCandidates::Formula(++calls); }, 4);
    engine.PublishSettings(test::Read(Inputs("10", "0")));
    engine.PublishHistory(MakeHistory(120));
    ASSERT_EQ(engine.Start().status, SearchStatus::kRunning);
    ASSERT_TRUE(test::WaitIdle(engine));
    std::vector<SearchEngine::Task> posted;
    {
      std::lock_guard lock(mutex);
      posted.swap(tasks);
    }
    for (auto task = posted.rbegin(); task != posted.rend(); ++task) (*task)();
    ASSERT_EQ(seen.size(), 16u);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "row"), 15);
    EXPECT_EQ(seen.back(), "end");
  }
}

TEST(SearchEngine, SettingsChangesReachEveryWorker) {
  CountingRun run(4);
  ASSERT_EQ(PublishAndPress(run, Inputs("10", "101")).status, SearchStatus::kRunning);
  ASSERT_TRUE(WaitUntil([&] { return run.engine.CandidatesVerified() >= 40; }));
  EXPECT_TRUE(run.engine.Rows().empty());
  // The position is taken when a row is accepted: every row after the change
  // has the new one, whichever worker found it.
  run.engine.PublishSettings(test::Read(Inputs("10", "0", u8"百位")));
  ASSERT_TRUE(test::WaitIdle(run.engine));
  ASSERT_EQ(run.engine.Rows().size(), 15u);
  for (const SearchRow& row : run.engine.Rows()) EXPECT_EQ(row.position, Gbk(u8"百位"));
}

TEST(SearchEngine, EachWorkerDrawsFromItsOwnRandomStream) {
  // Generators made within one clock tick would otherwise hand out the same
  // formulas side by side (see ClockRandomSource's stream test).
  Window window;
  SearchEngine engine(window.Poster(), window.Events(), nullptr, 8);
  ASSERT_EQ(engine.Workers(), 8);
  EXPECT_EQ(SearchEngineTestPeer::WorkerGenerator(engine, 0), &ProgramFormulaGenerator());
  std::set<int> streams;
  for (int w = 0; w < engine.Workers(); ++w) {
    const FormulaGenerator* generator = SearchEngineTestPeer::WorkerGenerator(engine, w);
    ASSERT_NE(generator, nullptr);
    streams.insert(FormulaGeneratorTestPeer::OwnStream(*generator));
  }
  EXPECT_EQ(streams.size(), 8u);
  EXPECT_EQ(streams.count(-1), 0u);

  // And they find formulas side by side.
  engine.PublishSettings(test::Read(Inputs("5", "0")));
  engine.PublishHistory(MakeHistory(120));
  ASSERT_EQ(window.Press(engine).status, SearchStatus::kRunning);
  ASSERT_TRUE(test::WaitIdle(engine));
  window.RunPosted();
  EXPECT_EQ(window.rows.size(), 15u);
}

// The figures of a found row are those of its formula over the history and
// settings it was judged on; its p-value is corrected by the candidates the
// run had judged when it was accepted (every candidate is accepted here, so
// candidate n was judged n-th).
TEST(SearchEngine, AcceptedRowsCarryTheirFigures) {
  CountingRun run(1);
  const HistorySnapshot history = MakeHistory(120);
  run.engine.PublishSettings(test::Read(Inputs("4", "0")));
  run.engine.PublishHistory(history);
  ASSERT_EQ(run.window.Press(run.engine).status, SearchStatus::kRunning);
  ASSERT_TRUE(test::WaitIdle(run.engine));
  run.window.RunPosted();
  ASSERT_EQ(run.window.rows.size(), 15u);
  EXPECT_EQ(run.engine.CandidatesTried(), 15u);
  const SearchSettings settings = test::Read(Inputs("4", "0"));
  for (std::size_t i = 0; i < run.window.rows.size(); ++i) {
    const SearchRow& row = run.window.rows[i];
    const std::uint64_t n = 15 - i;  // newest on top
    SCOPED_TRACE(row.formula);
    EXPECT_EQ(row.formula, GatedCandidates::Formula(static_cast<int>(n)));
    const PlanStats stats = StatsOfFormula(*history, row.formula, settings.plan, 43);
    const SearchFigures& f = row.figures;
    EXPECT_EQ(f.right, stats.right);
    EXPECT_EQ(f.wrong, stats.wrong);
    EXPECT_EQ(row.accuracy, SearchAccuracy(f.right, f.wrong));
    EXPECT_NEAR(f.chance, 0.784, 1e-12);  // four digits, one position, three periods
    EXPECT_EQ(f.p_value, stats.p_value);
    EXPECT_EQ(f.holdout, stats.holdout);
    ASSERT_TRUE(f.holdout.has_value());  // 120 draws hold the 86 the holdout window needs
    EXPECT_EQ(f.tried, n);
    EXPECT_DOUBLE_EQ(f.corrected_p, std::min(1.0, static_cast<double>(n) * stats.p_value));
  }
  // The engine's own copy of the rows carries the same figures.
  EXPECT_EQ(run.engine.Rows().front().figures.tried, 15u);
}

TEST(SearchEngine, SeveralWorkersCountTheirCandidatesTogether) {
  CountingRun run(4);
  ASSERT_EQ(PublishAndPress(run, Inputs("5", "0")).status, SearchStatus::kRunning);
  ASSERT_TRUE(test::WaitIdle(run.engine));
  run.window.RunPosted();
  ASSERT_EQ(run.window.rows.size(), 15u);
  std::set<std::uint64_t> tried;
  for (const SearchRow& row : run.window.rows) {
    EXPECT_GE(row.figures.tried, 1u);
    EXPECT_LE(row.figures.tried, run.engine.CandidatesTried());
    EXPECT_DOUBLE_EQ(row.figures.corrected_p,
                     std::min(1.0, static_cast<double>(row.figures.tried) * row.figures.p_value));
    tried.insert(row.figures.tried);
  }
  EXPECT_EQ(tried.size(), 15u);  // each judged candidate has its own number
  EXPECT_LE(run.engine.CandidatesTried(), run.engine.CandidatesVerified());
}

TEST(SearchEngine, CandidatesTriedCountsTheCurrentRun) {
  GatedRun run;
  EXPECT_EQ(run.engine.CandidatesTried(), 0u);
  ASSERT_EQ(PublishAndPress(run, Inputs("5", "101")).status, SearchStatus::kRunning);  // nothing is accepted
  run.gate.Release(3);
  ASSERT_TRUE(run.gate.WaitEntered(4));
  EXPECT_EQ(run.engine.CandidatesTried(), 3u);
  run.window.Press(run.engine);  // stop; the candidate in hand still counts
  run.gate.Release(1);
  ASSERT_TRUE(test::WaitIdle(run.engine));
  EXPECT_EQ(run.engine.CandidatesTried(), 4u);
  // A new run counts from zero.
  ASSERT_EQ(run.window.Press(run.engine).status, SearchStatus::kRunning);
  EXPECT_EQ(run.engine.CandidatesTried(), 0u);
  run.gate.Release(2);
  ASSERT_TRUE(run.gate.WaitEntered(7));
  EXPECT_EQ(run.engine.CandidatesTried(), 2u);
  run.window.Press(run.engine);
}

// Draw codes given oldest first, as a history (newest first), each code the
// digit five times.
HistorySnapshot Repeated(const std::string& oldest_first) {
  auto list = std::make_shared<DrawList>();
  for (std::size_t i = oldest_first.size(); i-- > 0;) {
    list->push_back({"20240101-" + IntToText(static_cast<std::int64_t>(1000 + i)),
                     std::string(5, oldest_first[i]), "10:00"});
  }
  return list;
}

// 检验窗口也须达到准确率. The formula "7" with one plan digit always plans
// {7}; the verification start (the issue of row 5) tests rows 4..1, all 7s,
// so it reaches any target. The holdout window tests rows 8..5, with its
// first plan from row 9.
TEST(SearchEngine, TheHoldoutOptionAlsoNeedsTheHoldoutWindowToReachTheTarget) {
  struct Case {
    const char* name;
    const char* oldest_first;
    bool holdout_required;
    bool accepted;
    std::optional<PlanCounts> holdout;
  };
  const Case cases[] = {
      {"off: accepted as before whatever the holdout", "0" "1711" "7777", false, true, PlanCounts{1, 3}},
      {"on: holdout 25% misses the target", "0" "1711" "7777", true, false, std::nullopt},
      {"on: holdout 100% reaches it", "0" "7777" "7777", true, true, PlanCounts{4, 0}},
      {"on: holdout 75% misses 90", "0" "7771" "7777", true, false, std::nullopt},
      {"off: no holdout window, accepted as before", "1711" "7777", false, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window window;
    SearchEngine engine(window.Poster(), window.Events(), [] { return std::string("7"); }, 1);
    engine.PublishSettings(HoldoutInputs(c.holdout_required));
    engine.PublishHistory(Repeated(c.oldest_first));
    ASSERT_EQ(window.Press(engine).status, SearchStatus::kRunning);
    if (c.accepted) {
      ASSERT_TRUE(test::WaitIdle(engine));
      EXPECT_EQ(window.LatestEnding(), SearchStatus::kFull);
    } else {
      ASSERT_TRUE(WaitUntil([&] { return engine.CandidatesTried() >= 50; }));
      EXPECT_TRUE(engine.Running());
      window.Press(engine);
      ASSERT_TRUE(test::WaitIdle(engine));
    }
    window.RunPosted();
    ASSERT_EQ(window.rows.size(), c.accepted ? 15u : 0u);
    for (const SearchRow& row : window.rows) {
      EXPECT_EQ(row.accuracy_text, "100");
      EXPECT_EQ(row.figures.right, 4);
      EXPECT_EQ(row.figures.wrong, 0);
      EXPECT_EQ(row.figures.holdout, c.holdout);
      EXPECT_NEAR(row.figures.p_value, 1e-4, 1e-16);  // 0.1 ^ 4
    }
  }
}

// 检验窗口也须达到准确率 with too few draws for a holdout window (start row
// 4 needs 9) when the link is pressed: no candidate could ever be accepted,
// so the search is refused with the whole reason and nothing starts.
TEST(SearchEngine, TheHoldoutOptionWithoutAHoldoutWindowIsRefusedAtStart) {
  Window window;
  std::atomic<int> calls{0};
  SearchEngine engine(window.Poster(), window.Events(), [&] { ++calls; return std::string("7"); }, 2);
  SearchRow earlier;
  earlier.formula = "1+1";
  window.rows.push_back(earlier);  // the list of an earlier run
  engine.PublishSettings(HoldoutInputs(true));
  engine.PublishHistory(Repeated("1711" "7777"));
  const SearchOutcome refused = window.Press(engine);
  EXPECT_EQ(refused.status, SearchStatus::kHoldoutTooShort);
  EXPECT_FALSE(refused.ended);
  EXPECT_EQ(SearchStatusText(refused), Gbk(u8"开奖记录不足：检验窗口需要9期，现有8期，搜索未开始"));
  EXPECT_FALSE(engine.Running());
  EXPECT_EQ(window.rows.size(), 1u);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(calls.load(), 0);

  // Without the option, or with the draws the window needs, it starts.
  engine.PublishSettings(HoldoutInputs(false));
  EXPECT_EQ(window.Press(engine).status, SearchStatus::kRunning);
  ASSERT_TRUE(test::WaitIdle(engine));  // "7" fills the list
  engine.PublishSettings(HoldoutInputs(true));
  engine.PublishHistory(Repeated("0" "7777" "7777"));
  EXPECT_EQ(window.Press(engine).status, SearchStatus::kRunning);
  ASSERT_TRUE(test::WaitIdle(engine));
  EXPECT_EQ(window.LatestEnding(), SearchStatus::kFull);
}

// A history that becomes too short for the holdout window while the search
// runs holds the run with the reason instead of trying candidates in vain,
// and it goes on by itself once the history holds the window again.
TEST(SearchEngine, AHoldoutWindowLostDuringTheRunHoldsItWithTheReason) {
  Window window;
  std::atomic<int> calls{0};
  SearchEngine engine(window.Poster(), window.Events(), [&] { ++calls; return std::string("7"); }, 2);
  engine.PublishSettings(HoldoutInputs(true));
  // The holdout accuracy (25%) misses the target: the run tries on.
  engine.PublishHistory(Repeated("0" "1711" "7777"));
  ASSERT_EQ(window.Press(engine).status, SearchStatus::kRunning);
  ASSERT_TRUE(WaitUntil([&] { return calls.load() > 0; }));

  engine.PublishHistory(Repeated("1711" "7777"));
  std::string shown;
  ASSERT_TRUE(WaitUntil([&] {
    return engine.TakeCandidate(&shown) && shown == Gbk(u8"开奖记录不足：检验窗口需要9期，现有8期");
  }));
  std::this_thread::sleep_for(50ms);  // a candidate in hand finishes
  const int held = calls.load();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(calls.load(), held);
  EXPECT_TRUE(engine.Running());

  // One more draw holds the window: the run goes on by itself and fills.
  engine.PublishHistory(Repeated("0" "7777" "7777"));
  ASSERT_TRUE(test::WaitIdle(engine));
  EXPECT_EQ(window.LatestEnding(), SearchStatus::kFull);
  window.RunPosted();
  ASSERT_EQ(window.rows.size(), 15u);
  for (const SearchRow& row : window.rows) EXPECT_EQ(row.figures.holdout, (PlanCounts{4, 0}));
}

TEST(SearchEngine, HoldoutWindowNeedsTwiceTheStartRowAndOneDraws) {
  EXPECT_EQ(HoldoutRowsNeeded(0), 47);  // 最近20期: start row 23
  EXPECT_EQ(HoldoutRowsNeeded(1), 87);  // 最近40期: start row 43
  EXPECT_EQ(HoldoutRowsNeeded(3 + 4), 9);
  DrawList history(8);
  EXPECT_FALSE(HoldoutWindowFits(3 + 4, history));
  history.resize(9);
  EXPECT_TRUE(HoldoutWindowFits(3 + 4, history));
}

}  // namespace
}  // namespace lt
