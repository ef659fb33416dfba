#include "support/search_bench_fixture.h"

#include <cstdint>
#include <memory>

#include "base/conversions.h"
#include "base/gbk.h"
#include "search/formula_generator.h"
#include "search/formula_score.h"

namespace lt::bench {

const DrawList& FixedHistory() {
  static const DrawList history = [] {
    DrawList list;
    std::uint32_t x = 20240101u;
    for (int i = 0; i < 120; ++i) {
      std::string code;
      for (int d = 0; d < 5; ++d) {
        x = x * 1664525u + 1013904223u;
        code += static_cast<char>('0' + (x >> 24) % 10);
      }
      const int suffix = 1200 - i;
      std::string issue = "20240101-" + IntToText(suffix);
      list.push_back({std::move(issue), std::move(code), "10:00"});
    }
    return list;
  }();
  return history;
}

HistorySnapshot FixedHistorySnapshot() { return std::make_shared<const DrawList>(FixedHistory()); }

SearchInputs DefaultSearchInputs() {
  SearchInputs inputs;
  inputs.start_selection = 1;
  inputs.periods = "3";
  inputs.count = "5";
  inputs.target = "90";
  inputs.plan_type = PlanType::kDingwei;
  inputs.position = Gbk(u8"十位");
  return inputs;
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
  const DrawList& history = FixedHistory();
  const SearchSettings settings = MakeSearchSettings(DefaultSearchInputs());
  const int start_row = SearchStartRow(settings.inputs.start_selection);
  // Each thread of a threaded run draws from its own stream, as the search's
  // workers do.
  FormulaGenerator generator(nullptr, static_cast<unsigned>(state.thread_index()));
  std::int64_t accepted = 0;
  for (auto _ : state) {
    const std::string formula = generator.GenerateFormula();
    // The compiled loop judges as the search does, giving up a candidate
    // that can no longer reach the target; the text path walks every
    // candidate to the end, as the plain walk does.
    const ScoreCounts counts = compiled ? JudgeCandidate(PlanFormula(formula), history, start_row, settings)
                                        : ScoreFormula(PlanFormula::TextPath(formula), history, start_row, settings);
    const float accuracy = SearchAccuracy(counts.hits, counts.misses);
    accepted += !counts.hopeless && AccuracyReaches(accuracy, settings.target) ? 1 : 0;
    benchmark::DoNotOptimize(accuracy);
  }
  state.counters[kCandidatesPerSecond] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["accepted%"] = static_cast<double>(accepted) * 100.0 / static_cast<double>(state.iterations());
}

}  // namespace

void BM_BareScoringLoop(benchmark::State& state) { ScoringLoop(state, true); }
void BM_TextPathScoringLoop(benchmark::State& state) { ScoringLoop(state, false); }

void FigureReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    const auto it = run.counters.find(kCandidatesPerSecond);
    if (it == run.counters.end()) continue;
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
    // With repetitions the median stands for the benchmark; a single run
    // stands for itself until a median arrives.
    if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
      figures_[name] = it->second.value;
      medians_.insert(name);
    } else if (run.run_type == Run::RT_Iteration && medians_.count(name) == 0) {
      figures_[name] = it->second.value;
    }
  }
}

double FigureReporter::Figure(const std::string& name) const {
  const auto it = figures_.find(name);
  return it == figures_.end() ? 0.0 : it->second;
}

}  // namespace lt::bench
