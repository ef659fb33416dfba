// The times a benchmark with manual timing takes for its iterations, and their
// median.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace lt::bench {

// Sets `took` as the iteration's time and keeps it, in milliseconds, in `ms`.
inline void KeepIterationTime(benchmark::State& state, std::chrono::steady_clock::duration took,
                              std::vector<double>& ms) {
  state.SetIterationTime(std::chrono::duration<double>(took).count());
  ms.push_back(std::chrono::duration<double, std::milli>(took).count());
}

// The middle value (the mean of the two middle ones for an even count); 0
// when there is none.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace lt::bench
