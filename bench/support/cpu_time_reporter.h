// A console reporter that also keeps each benchmark's CPU time per iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lt::bench {

// Prints as usual and keeps the CPU time per iteration of each benchmark, in
// nanoseconds, by function name (CPU time, so that other work on a shared
// machine does not skew a ratio of two of them).
class CpuTimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        nanoseconds_[run.run_name.function_name] =
            run.cpu_accumulated_time / static_cast<double>(run.iterations) * 1e9;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The CPU time per iteration of the benchmark `name`, if it ran.
  std::optional<double> Nanoseconds(const std::string& name) const {
    const auto it = nanoseconds_.find(name);
    if (it == nanoseconds_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, double> nanoseconds_;
};

}  // namespace lt::bench
