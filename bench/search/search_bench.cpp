// Candidates verified per second by the formula search, and where the time
// of one candidate goes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "plan/plan_digits.h"
#include "search/formula_generator.h"
#include "search/formula_score.h"
#include "search/random_source.h"
#include "search/search_engine.h"
#include "support/search_bench_fixture.h"
#include "support/run_benchmarks.h"

namespace lt::bench {
namespace {

void BM_Reseed(benchmark::State& state) {
  ClockRandomSource source;
  for (auto _ : state) {
    source.Reseed();
    benchmark::DoNotOptimize(source.seed());
  }
}

void BM_Draw(benchmark::State& state) {
  ClockRandomSource source;
  int sum = 0;
  for (auto _ : state) {
    sum += source.Uniform(1, 20);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_GenerateFormula(benchmark::State& state) {
  FormulaGenerator generator;
  for (auto _ : state) {
    std::string formula = generator.GenerateFormula();
    benchmark::DoNotOptimize(formula);
  }
  state.counters[kCandidatesPerSecond] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MakePlanDigits(benchmark::State& state) {
  const auto& formulas = SampleFormulas();
  const std::string& code = FixedHistory()[10].code;
  std::size_t i = 0;
  for (auto _ : state) {
    std::string plan = MakePlanDigits(formulas[i++ % kSampleFormulas], code, 5);
    benchmark::DoNotOptimize(plan);
  }
}

// The walk and the score alone, over formulas made beforehand.
void BM_ScoreOnly(benchmark::State& state) {
  const auto& formulas = SampleFormulas();
  const DrawList& history = FixedHistory();
  const SearchSettings settings = DefaultSearchSettings();
  const int start_row = SearchStartRow(settings.plan.start_selection);
  std::size_t i = 0;
  std::int64_t plans = 0;
  for (auto _ : state) {
    const ScoreCounts counts = ScoreFormula(formulas[i++ % kSampleFormulas], history, start_row, settings);
    plans += counts.hits + counts.misses + 1;
    benchmark::DoNotOptimize(SearchAccuracy(counts.hits, counts.misses));
  }
  state.counters[kCandidatesPerSecond] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["plans/candidate"] = static_cast<double>(plans) / static_cast<double>(state.iterations());
}

// The engine without windows: its worker threads (one per hardware thread),
// the settings and history view, the candidate slot and the posted rows (run
// here after each slice), over the case of the argument
// (search_bench_fixture.h). Each slice runs a search for up to 20 ms; a
// search that fills its 15 rows earlier ends there, and the next slice
// starts a new one, as a user pressing the link again would. (Over the
// 10,000 draws no candidate reaches the target: one search runs throughout.)
void BM_HeadlessSearchEngine(benchmark::State& state) {
  const SearchCase& search_case = SearchCaseOf(static_cast<int>(state.range(0)));
  std::vector<SearchEngine::Task> posted;
  std::mutex posted_mutex;
  std::condition_variable posted_changed;
  std::int64_t rows = 0;
  SearchEvents events{[&rows](const SearchRow&) { ++rows; }, nullptr};
  SearchEngine engine(
      [&](SearchEngine::Task task) {
        {
          std::lock_guard lock(posted_mutex);
          posted.push_back(std::move(task));
        }
        posted_changed.notify_all();
      },
      events);
  engine.PublishSettings(search_case.settings);
  engine.PublishHistory(search_case.history);
  const std::uint64_t before = engine.CandidatesVerified();
  const double cpu_before = ProcessCpuSeconds();
  for (auto _ : state) {
    if (!engine.Running()) engine.Start();
    std::vector<SearchEngine::Task> tasks;
    {
      // Until the run has ended by itself and posted its end, for 20 ms at
      // most.
      std::unique_lock lock(posted_mutex);
      posted_changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return !engine.Running(); });
      tasks.swap(posted);
    }
    for (auto& task : tasks) task();
  }
  const double cpu = ProcessCpuSeconds() - cpu_before;
  if (engine.Running()) engine.Stop();
  engine.WaitIdle();
  const auto candidates = static_cast<double>(engine.CandidatesVerified() - before);
  state.counters[kCandidatesPerSecond] = benchmark::Counter(candidates, benchmark::Counter::kIsRate);
  state.counters[kCandidatesPerCpuSecond] = cpu > 0 ? candidates / cpu : 0.0;
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

// A candidate's own cost besides its walk: the formula compiled into the
// form its plans are made with, and its first plan.
void BM_CompileFormula(benchmark::State& state) {
  const auto& formulas = SampleFormulas();
  const std::string& code = FixedHistory()[10].code;
  std::size_t i = 0;
  for (auto _ : state) {
    const PlanFormula formula(formulas[i++ % kSampleFormulas]);
    std::string plan = formula.Digits(code, 5);
    benchmark::DoNotOptimize(plan);
  }
}

// The search's judgement alone (given up once the target is out of reach),
// over formulas made beforehand.
void BM_JudgeOnly(benchmark::State& state) {
  const auto& formulas = SampleFormulas();
  const DrawList& history = FixedHistory();
  const SearchSettings settings = DefaultSearchSettings();
  const int start_row = SearchStartRow(settings.plan.start_selection);
  std::size_t i = 0;
  std::int64_t plans = 0;
  TargetReach reach;
  for (auto _ : state) {
    const ScoreCounts counts =
        JudgeCandidate(PlanFormula(formulas[i++ % kSampleFormulas]), history, start_row, settings, reach);
    plans += counts.hits + counts.misses + 1;
    benchmark::DoNotOptimize(counts);
  }
  state.counters[kCandidatesPerSecond] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["plans/candidate"] = static_cast<double>(plans) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_Reseed);
BENCHMARK(BM_Draw);
BENCHMARK(BM_GenerateFormula);
BENCHMARK(BM_MakePlanDigits);
BENCHMARK(BM_CompileFormula);
BENCHMARK(BM_ScoreOnly);
BENCHMARK(BM_JudgeOnly);
BENCHMARK(BM_BareScoringLoop)
    ->Arg(kInitialCase)
    ->Arg(kLongHistoryCase)
    ->Threads(SearchEngine::DefaultWorkers())
    ->UseRealTime();
BENCHMARK(BM_TextPathScoringLoop)->Arg(kInitialCase)->Arg(kLongHistoryCase)->UseRealTime();
BENCHMARK(BM_HeadlessSearchEngine)
    ->Arg(kInitialCase)
    ->Arg(kLongHistoryCase)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
}  // namespace lt::bench

int main(int argc, char** argv) {
  lt::bench::FigureReporter reporter;  // plain text: the figures below follow it
  if (!lt::bench::RunBenchmarks(argc, argv, reporter)) return 1;

  const int workers = lt::SearchEngine::DefaultWorkers();
  const double generate = reporter.Figure("BM_GenerateFormula");
  std::printf("search workers: %d (one per hardware thread)\n", workers);
  for (int which : {lt::bench::kInitialCase, lt::bench::kLongHistoryCase}) {
    const std::string arg = "/" + std::to_string(which);
    std::printf("%s:\n", lt::bench::SearchCaseTitle(which));
    const double text_path = reporter.Figure("BM_TextPathScoringLoop" + arg);
    const double bare = reporter.Figure("BM_BareScoringLoop" + arg);
    const double headless = reporter.Figure("BM_HeadlessSearchEngine" + arg);
    if (text_path > 0) std::printf("  text-path scoring loop, one thread: %.0f candidates/s\n", text_path);
    if (bare > 0) std::printf("  bare scoring loop, compiled formulas, %d threads: %.0f candidates/s\n", workers, bare);
    if (which == lt::bench::kInitialCase && bare > 0 && generate > 0) {
      // The bare loop's figure is the sum over its threads; one thread's share.
      std::printf("  generator: %.0f formulas/s, %.1f%% of the bare loop's time\n", generate,
                  bare / workers / generate * 100.0);
    }
    if (headless > 0) {
      std::printf("  headless search engine, a new search whenever 15 formulas are found: %.0f candidates/s\n",
                  headless);
    }
    if (bare > 0 && headless > 0) std::printf("  headless search engine / bare scoring loop: %.2f\n", headless / bare);
    // The same from CPU time, which a busy neighbour on the machine hardly
    // moves: the share, and the throughput over the text path with every
    // core free for the engine's workers.
    const char* per_cpu = lt::bench::kCandidatesPerCpuSecond;
    const double text_cpu = reporter.Figure("BM_TextPathScoringLoop" + arg, per_cpu);
    const double bare_cpu = reporter.Figure("BM_BareScoringLoop" + arg, per_cpu);
    const double headless_cpu = reporter.Figure("BM_HeadlessSearchEngine" + arg, per_cpu);
    if (text_cpu > 0 && bare_cpu > 0 && headless_cpu > 0) {
      std::printf("  per CPU second: text path %.0f, bare loop %.0f, headless engine %.0f candidates\n", text_cpu,
                  bare_cpu, headless_cpu);
      std::printf("  headless search engine / bare scoring loop, from CPU time: %.2f\n", headless_cpu / bare_cpu);
      std::printf("  headless search engine over the single-thread text path on %d idle cores, from CPU time: %.2f\n",
                  workers, headless_cpu * workers / text_cpu);
    }
  }
  return 0;
}
