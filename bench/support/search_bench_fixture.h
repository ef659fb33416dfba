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

// The settings the search's throughput is measured at: 最近40期, periods 3,
// 4 plan digits, 定位 十位, target 90.
SearchSettings DefaultSearchSettings();

// What a search is measured over: argument 0 of the scoring loops and of
// the search benchmarks is the fixed 120-draw history with the settings
// above; argument 1 a 10,000-draw history (the same sequence) verified from
// its oldest issue with the same plan settings.
inline constexpr int kInitialCase = 0;
inline constexpr int kLongHistoryCase = 1;
inline constexpr int kLongHistoryDraws = 10000;
struct SearchCase {
  HistorySnapshot history;
  SearchSettings settings;
};
const SearchCase& SearchCaseOf(int which);

// Formulas as the search's generator makes them, drawn once, for the parts
// measured without the generator.
inline constexpr std::size_t kSampleFormulas = 4096;
const std::vector<std::string>& SampleFormulas();

// What the case is, for the printed figures.
const char* SearchCaseTitle(int which);

// Name of the figure every candidate benchmark reports.
inline constexpr const char* kCandidatesPerSecond = "candidates/s";
// Candidates per second of the process's CPU time while the benchmark ran
// (every thread's, the window's included): other work on a shared machine
// slows the first figure, hardly this one.
inline constexpr const char* kCandidatesPerCpuSecond = "candidates/cpu-s";
double ProcessCpuSeconds();

// The bare scoring loop: generate a formula, walk it over the case's history
// (the formula compiled once), judge it as the search does, giving it up
// once the target is out of reach; no settings view, no list. Run on
// several threads, each draws from its own stream and the figure is their
// sum. Reports candidates/s. The argument is the case.
void BM_BareScoringLoop(benchmark::State& state);
// The same loop on the text path (the formula text re-read for every draw)
// walking every candidate to the end, as the plain walk does: the yardstick
// of the search's throughput.
void BM_TextPathScoringLoop(benchmark::State& state);

// Console output that also keeps each benchmark's counters (the
// median when the benchmarks run with repetitions).
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  FigureReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override;
  // The figure of a benchmark by its full name as printed, without the
  // options ("BM_BareScoringLoop/0", "BM_HeadlessSearchEngine/1"), or 0:
  // its candidates/s, or the counter named.
  double Figure(const std::string& name, const char* counter = kCandidatesPerSecond) const;

 private:
  std::map<std::string, double> figures_;
  std::set<std::string> medians_;
};

}  // namespace lt::bench
