#include "support/search_bench_fixture.h"

#include <cstdint>
#include <ctime>
#include <memory>

#include "base/conversions.h"
#include "base/gbk.h"
#include "search/formula_generator.h"
#include "search/formula_score.h"

namespace lt::bench {

namespace {

// `draws` draws of the fixed sequence, newest first.
DrawList SequenceHistory(int draws) {
  DrawList list;
  std::uint32_t x = 20240101u;
  for (int i = 0; i < draws; ++i) {
    std::string code;
    for (int d = 0; d < 5; ++d) {
      x = x * 1664525u + 1013904223u;
      code += static_cast<char>('0' + (x >> 24) % 10);
    }
    // Suffixes within a day's 1440 draws, over as many days as it takes.
    const int day = i / 1200;
    const int suffix = 1200 - i % 1200;
    std::string issue = IntToText(20240101 - day) + "-" + IntToText(suffix);
    list.push_back({std::move(issue), std::move(code), "10:00"});
  }
  return list;
}

}  // namespace

const DrawList& FixedHistory() {
  static const DrawList history = SequenceHistory(120);
  return history;
}

HistorySnapshot FixedHistorySnapshot() { return std::make_shared<const DrawList>(FixedHistory()); }

SearchSettings DefaultSearchSettings() {
  PlanSettingsTexts texts;
  texts.start_selection = 1;
  texts.periods = "3";
  texts.count = "4";
  texts.target = "90";
  texts.type = PlanType::kDingwei;
  texts.position = Gbk(u8"十位");
  return SearchSettings{ParsePlanSettings(texts)};
}

const SearchCase& SearchCaseOf(int which) {
  static const SearchCase initial{FixedHistorySnapshot(), DefaultSearchSettings()};
  static const SearchCase long_history = [] {
    SearchCase c{std::make_shared<const DrawList>(SequenceHistory(kLongHistoryDraws)), DefaultSearchSettings()};
    // The issue item of the oldest draw: item k holds history row k - 2.
    c.settings.plan.start_selection = kLongHistoryDraws + 2;
    return c;
  }();
  return which == kLongHistoryCase ? long_history : initial;
}

const char* SearchCaseTitle(int which) {
  return which == kLongHistoryCase ? "10,000 draws verified from the oldest issue, 定位 十位, 4 digits, 3 periods, target 90"
                                   : "120 draws, 最近40期, 定位 十位, 4 digits, 3 periods, target 90";
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const std::vector<std::string>& SampleFormulas() {
  static const std::vector<std::string> formulas = [] {
    FormulaGenerator generator;
    std::vector<std::string> list;
    for (std::size_t i = 0; i < kSampleFormulas; ++i) list.push_back(generator.GenerateFormula());
    return list;
  }();
  return formulas;
}

namespace {

// Generate, walk (with the formula compiled, or on the text path) and score.
void ScoringLoop(benchmark::State& state, bool compiled) {
  const SearchCase& search_case = SearchCaseOf(static_cast<int>(state.range(0)));
  const DrawList& history = *search_case.history;
  const SearchSettings& settings = search_case.settings;
  const int start_row = SearchStartRow(settings.plan.start_selection);
  // Each thread of a threaded run draws from its own stream, as the search's
  // workers do.
  FormulaGenerator generator(nullptr, static_cast<unsigned>(state.thread_index()));
  std::int64_t accepted = 0;
  // The compiled loop compiles each candidate into the storage of the one
  // before, as the search's workers do.
  PlanFormula candidate{std::string_view{}};
  TargetReach reach;  // kept across candidates, as each worker keeps its own
  const double cpu_before = ProcessCpuSeconds();
  for (auto _ : state) {
    const std::string formula = generator.GenerateFormula();
    // The compiled loop judges as the search does, giving up a candidate
    // that can no longer reach the target; the text path walks every
    // candidate to the end, as the plain walk does.
    if (compiled) candidate.Reset(formula);
    const ScoreCounts counts = compiled ? JudgeCandidate(candidate, history, start_row, settings, reach)
                                        : ScoreFormula(PlanFormula::TextPath(formula), history, start_row, settings);
    const float accuracy = SearchAccuracy(counts.hits, counts.misses);
    accepted += !counts.hopeless && AccuracyReaches(accuracy, settings.plan.target) ? 1 : 0;
    benchmark::DoNotOptimize(accuracy);
  }
  // The process's CPU time covers every thread of a threaded run, so each
  // thread counts its own candidates over it and the sum is the process's
  // candidates per CPU second.
  const double cpu = ProcessCpuSeconds() - cpu_before;
  state.counters[kCandidatesPerCpuSecond] = cpu > 0 ? static_cast<double>(state.iterations()) / cpu : 0.0;
  state.counters[kCandidatesPerSecond] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["accepted%"] = benchmark::Counter(static_cast<double>(accepted) * 100.0 / static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kAvgThreads);
}

}  // namespace

void BM_BareScoringLoop(benchmark::State& state) { ScoringLoop(state, true); }
void BM_TextPathScoringLoop(benchmark::State& state) { ScoringLoop(state, false); }

void FigureReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
    for (auto it = run.counters.begin(); it != run.counters.end(); ++it) {
      const std::string& counter = it->first;
      // With repetitions the median stands for the benchmark; a single run
      // stands for itself until a median arrives.
      const std::string key = name + "|" + counter;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        figures_[key] = it->second.value;
        medians_.insert(key);
      } else if (run.run_type == Run::RT_Iteration && medians_.count(key) == 0) {
        figures_[key] = it->second.value;
      }
    }
  }
}

double FigureReporter::Figure(const std::string& name, const char* counter) const {
  const auto it = figures_.find(name + "|" + counter);
  return it == figures_.end() ? 0.0 : it->second;
}

}  // namespace lt::bench
