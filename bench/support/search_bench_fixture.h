// Shared pieces of the formula search benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/draw_record.h"
#include "search/search_settings.h"

namespace lt::bench {

// 120 draws made by a fixed linear congruential sequence: the same history
// on every run.
const DrawList& FixedHistory();
HistorySnapshot FixedHistorySnapshot();

// The layout's defaults: 最近40期, periods 3, 5 plan digits, 定位 十位,
// target 90.
SearchInputs DefaultSearchInputs();

// Formulas as the search's generator makes them, drawn once, for the parts
// measured without the generator.
inline constexpr std::size_t kSampleFormulas = 4096;
const std::vector<std::string>& SampleFormulas();

// Name of the figure every candidate benchmark reports.
inline constexpr const char* kCandidatesPerSecond = "candidates/s";

// The bare scoring loop: generate a formula, walk it over the fixed history
// (the formula compiled once), score it; no settings view, no list. Run on
// several threads, each draws from its own stream and the figure is their
// sum. Reports candidates/s.
void BM_BareScoringLoop(benchmark::State& state);
// The same loop on the text path (the formula text re-read for every draw):
// the yardstick of the search's throughput.
void BM_TextPathScoringLoop(benchmark::State& state);

// Console output that also keeps each benchmark's candidates/s figure (the
// median when the benchmarks run with repetitions).
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  FigureReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override;
  // The figure of a benchmark by its full name as printed, without the
  // options ("BM_BareScoringLoop", "BM_HeadlessSearchEngine/1"), or 0.
  double Figure(const std::string& name) const;

 private:
  std::map<std::string, double> figures_;
  std::set<std::string> medians_;
};

}  // namespace lt::bench
