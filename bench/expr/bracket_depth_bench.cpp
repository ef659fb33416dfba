// How evaluation time grows with the depth of nested brackets: the same
// formula nested 20,000 and 200,000 deep, evaluated as text and compiled
// for digit letters. Time that grows with the length of the formula gives a
// ratio of about 10; a search for each group that starts over from the
// first token gives about 100. The last line is the ratio of the text path.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

#include "expr/compiled_formula.h"
#include "expr/expression_evaluator.h"
#include "support/cpu_time_reporter.h"
#include "support/run_benchmarks.h"

namespace {

constexpr std::size_t kShallow = 20000;
constexpr std::size_t kDeep = 200000;

// Every level holds an operation, so each pass has work to do.
std::string Nested(std::size_t depth, const char* inner) {
  std::string formula;
  formula.reserve(depth * 4 + 8);
  for (std::size_t i = 0; i < depth; ++i) formula += "1+(";
  formula += inner;
  formula.append(depth, ')');
  return formula;
}

void Evaluate(benchmark::State& state, std::size_t depth) {
  const std::string formula = Nested(depth, "7");
  for (auto _ : state) {
    lt::ExpressionEvaluator evaluator;
    std::string value = evaluator.Evaluate(formula);
    benchmark::DoNotOptimize(value);
  }
}

void Compile(benchmark::State& state, std::size_t depth) {
  const std::string formula = Nested(depth, "A*B");
  for (auto _ : state) {
    lt::CompiledFormula compiled(formula);
    std::string_view value = compiled.Evaluate("23456");
    benchmark::DoNotOptimize(value);
  }
}

void BM_EvaluateShallow(benchmark::State& state) { Evaluate(state, kShallow); }
void BM_EvaluateDeep(benchmark::State& state) { Evaluate(state, kDeep); }
void BM_CompileShallow(benchmark::State& state) { Compile(state, kShallow); }
void BM_CompileDeep(benchmark::State& state) { Compile(state, kDeep); }
BENCHMARK(BM_EvaluateShallow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateDeep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileShallow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileDeep)->Unit(benchmark::kMillisecond);

std::optional<double> Ratio(const lt::bench::CpuTimeReporter& reporter, const char* deep, const char* shallow) {
  const std::optional<double> a = reporter.Nanoseconds(deep);
  const std::optional<double> b = reporter.Nanoseconds(shallow);
  if (!a || !b || *b <= 0) return std::nullopt;
  return *a / *b;
}

}  // namespace

int main(int argc, char** argv) {
  lt::bench::CpuTimeReporter reporter;
  if (!lt::bench::RunBenchmarks(argc, argv, reporter)) return 1;
  std::fflush(stdout);
  if (const std::optional<double> r = Ratio(reporter, "BM_CompileDeep", "BM_CompileShallow")) {
    std::printf("compiled formula, nested brackets, 200,000 deep over 20,000 deep: %.2f\n", *r);
  }
  if (const std::optional<double> r = Ratio(reporter, "BM_EvaluateDeep", "BM_EvaluateShallow")) {
    std::printf("nested brackets, 200,000 deep over 20,000 deep: %.2f\n", *r);
  } else {
    std::printf("nested brackets, 200,000 deep over 20,000 deep: n/a (run BM_EvaluateShallow and BM_EvaluateDeep)\n");
  }
  return 0;
}
