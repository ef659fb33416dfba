// Plan digits per draw: the compiled formula (PlanFormula::Digits) against
// the text path (MakePlanDigits) on the same formulas of the search's
// generator and the same draws, plus the cost of compiling a formula. The
// last line of the output is the ratio of the two times per draw.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "plan/plan_digits.h"
#include "support/search_bench_fixture.h"
#include "support/cpu_time_reporter.h"
#include "support/run_benchmarks.h"

namespace {

using lt::bench::SampleFormulas;

constexpr std::size_t kFormulas = lt::bench::kSampleFormulas;
constexpr std::size_t kDraws = 64;

// Five-digit draw codes from a fixed linear congruential sequence.
const std::vector<std::string>& SampleDraws() {
  static const std::vector<std::string> draws = [] {
    std::vector<std::string> list;
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < kDraws; ++i) {
      std::string code(5, '0');
      for (char& c : code) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>('0' + (x >> 24) % 10);
      }
      list.push_back(code);
    }
    return list;
  }();
  return draws;
}

// One draw per iteration. As in the search, a formula is taken over all the
// draws before the next formula comes.
void BM_TextPathDigits(benchmark::State& state) {
  const auto& formulas = SampleFormulas();
  const auto& draws = SampleDraws();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string digits = lt::MakePlanDigits(formulas[(i / kDraws) % kFormulas], draws[i % kDraws], 5);
    benchmark::DoNotOptimize(digits);
    ++i;
  }
}
BENCHMARK(BM_TextPathDigits);

void BM_CompiledDigits(benchmark::State& state) {
  const auto& formulas = SampleFormulas();
  const auto& draws = SampleDraws();
  std::vector<lt::PlanFormula> compiled;
  compiled.reserve(kFormulas);
  for (const std::string& f : formulas) compiled.emplace_back(f);
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = (i / kDraws) % kFormulas;
    if (i % kDraws == 0 && i >= kDraws * kFormulas) {
      // A formula comes round again: as a search's next candidate it starts
      // afresh, without the values its object kept from the last round
      // (compiled outside the time measured, as on the first round).
      state.PauseTiming();
      compiled[k].Reset(formulas[k]);
      state.ResumeTiming();
    }
    std::string digits = compiled[k].Digits(draws[i % kDraws], 5);
    benchmark::DoNotOptimize(digits);
    ++i;
  }
}
BENCHMARK(BM_CompiledDigits);

// For information: compiling one formula, which a search does once per
// candidate before its walk over the draws.
void BM_CompileFormula(benchmark::State& state) {
  const auto& formulas = SampleFormulas();
  std::size_t i = 0;
  for (auto _ : state) {
    lt::PlanFormula formula(formulas[i++ % kFormulas]);
    benchmark::DoNotOptimize(formula);
  }
}
BENCHMARK(BM_CompileFormula);

}  // namespace

int main(int argc, char** argv) {
  lt::bench::CpuTimeReporter reporter;
  if (!lt::bench::RunBenchmarks(argc, argv, reporter)) return 1;
  std::fflush(stdout);
  const std::optional<double> text = reporter.Nanoseconds("BM_TextPathDigits");
  const std::optional<double> compiled = reporter.Nanoseconds("BM_CompiledDigits");
  const std::optional<double> compile = reporter.Nanoseconds("BM_CompileFormula");
  if (!text || !compiled || *compiled <= 0) {
    std::printf("compiled plan digits over the text path: n/a (run BM_TextPathDigits and BM_CompiledDigits)\n");
    return 0;
  }
  std::printf("text path: %.1f ns per draw, compiled: %.1f ns per draw (CPU time)\n", *text, *compiled);
  if (compile && *text > *compiled) {
    std::printf("compiling a formula: %.1f ns, repaid after %.1f draws\n", *compile, *compile / (*text - *compiled));
  }
  std::printf("compiled plan digits over the text path: %.2f\n", *text / *compiled);
  return 0;
}
