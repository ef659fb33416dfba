// Evaluate on a fresh evaluator (as the plan digits do it for every formula)
// against muparser constructing a parser, setting the expression and
// evaluating it, on the same digit-only formulas. The last line of the output
// is the ratio of the two times per formula.
#include <benchmark/benchmark.h>

#include <muParser.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "expr/expression_evaluator.h"
#include "plan/plan_digits.h"
#include "support/cpu_time_reporter.h"
#include "support/run_benchmarks.h"

namespace {

// Formulas after the letters were replaced by a draw's digits: the default
// formula over a few draws and formulas of the random generator's shape.
const std::array<const char*, 8> kFormulas = {
    "12369+985*84-552", "90869+985*87-662", "55569+985*85-992", "3*74+1260/45-8",
    "4567-89*12+3",     "98*76/54+32-10",   "7+6*5-4/2+13",     "62830/71+5*904-3",
};

void BM_Evaluate(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    lt::ExpressionEvaluator evaluator;
    std::string value = evaluator.Evaluate(kFormulas[i]);
    benchmark::DoNotOptimize(value);
    i = (i + 1) % kFormulas.size();
  }
}
BENCHMARK(BM_Evaluate);

void BM_Muparser(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    mu::Parser parser;
    parser.SetExpr(kFormulas[i]);
    double value = parser.Eval();
    benchmark::DoNotOptimize(value);
    i = (i + 1) % kFormulas.size();
  }
}
BENCHMARK(BM_Muparser);

// For information: the whole plan digits routine, substitution included.
void BM_MakePlanDigits(benchmark::State& state) {
  const std::array<const char*, 4> draws = {"12345", "90876", "55599", "03817"};
  std::size_t i = 0;
  for (auto _ : state) {
    std::string digits = lt::MakePlanDigits("ABC69+985*8D-EE2", draws[i], 5);
    benchmark::DoNotOptimize(digits);
    i = (i + 1) % draws.size();
  }
}
BENCHMARK(BM_MakePlanDigits);

}  // namespace

int main(int argc, char** argv) {
  lt::bench::CpuTimeReporter reporter;
  if (!lt::bench::RunBenchmarks(argc, argv, reporter)) return 1;
  std::fflush(stdout);
  const std::optional<double> ours = reporter.Nanoseconds("BM_Evaluate");
  const std::optional<double> theirs = reporter.Nanoseconds("BM_Muparser");
  if (!ours || !theirs || *ours <= 0) {
    std::printf("evaluate speedup over muparser: n/a (run both BM_Evaluate and BM_Muparser)\n");
    return 0;
  }
  std::printf("evaluate: %.1f ns per formula, muparser: %.1f ns per formula (CPU time)\n", *ours, *theirs);
  std::printf("evaluate speedup over muparser: %.2f\n", *theirs / *ours);
  return 0;
}
