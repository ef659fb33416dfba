// The run of the registered benchmarks that every benchmark program's main
// does before it prints its figures.
#pragma once

#include <benchmark/benchmark.h>

namespace lt::bench {

// Reads the benchmark flags from the command line and runs the benchmarks
// they select, printed through `reporter`. False (nothing run) when the line
// holds a flag the library does not know; the program then ends with 1.
inline bool RunBenchmarks(int& argc, char** argv, benchmark::BenchmarkReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return true;
}

}  // namespace lt::bench
