// How long the 统计 page's chart takes to paint a run of 100,000 finished
// plans at the page's size (offscreen, into an image), beside a run of 100
// plans: the chart draws one point per pixel column, so the long run should
// cost about what the short one does. Also the same at a grown size, and the
// setting of the run (its one pass over the plans).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/ui/stats/stats_chart.h"
#include "support/median_reporter.h"
#include "support/run_benchmarks.h"
#include "support/window_bench.h"

namespace lt::bench {
namespace {

// Outcomes from a fixed linear congruential sequence, right about 78 % of
// the time (the chance of 4 digits over 3 periods).
std::vector<bool> Outcomes(int plans) {
  std::vector<bool> outcomes;
  outcomes.reserve(static_cast<std::size_t>(plans));
  std::uint32_t x = 20240101;
  for (int i = 0; i < plans; ++i) {
    x = x * 1103515245u + 12345u;
    outcomes.push_back((x >> 16) % 1000 < 784);
  }
  return outcomes;
}

// The chart's size on the page at the window's fixed size, and a grown one.
constexpr int kPageWidth = 248;
constexpr int kPageHeight = 242;

void PaintChart(benchmark::State& state, int plans, int width, int height) {
  ui::StatsChart chart;
  chart.resize(width, height);
  chart.SetRun(Outcomes(plans), 0.784);
  QImage image(chart.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    chart.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_ChartPaint100000(benchmark::State& state) { PaintChart(state, 100'000, kPageWidth, kPageHeight); }
void BM_ChartPaint100(benchmark::State& state) { PaintChart(state, 100, kPageWidth, kPageHeight); }
void BM_ChartPaint100000Grown(benchmark::State& state) { PaintChart(state, 100'000, 1200, 800); }

void BM_ChartSetRun100000(benchmark::State& state) {
  ui::StatsChart chart;
  chart.resize(kPageWidth, kPageHeight);
  const std::vector<bool> outcomes = Outcomes(100'000);
  for (auto _ : state) {
    chart.SetRun(outcomes, 0.784);
    benchmark::DoNotOptimize(chart.RightsAfter(chart.Plans()));
  }
}

BENCHMARK(BM_ChartPaint100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(5);
BENCHMARK(BM_ChartPaint100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(5);
BENCHMARK(BM_ChartPaint100000Grown)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(5);
BENCHMARK(BM_ChartSetRun100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(5);

}  // namespace
}  // namespace lt::bench

int main(int argc, char** argv) {
  lt::bench::UseOffscreenPlatformUnlessSet();
  QApplication app(argc, argv);
  lt::bench::MedianReporter reporter;
  if (!lt::bench::RunBenchmarks(argc, argv, reporter)) return 1;

  const double long_run = reporter.Median("BM_ChartPaint100000");
  const double short_run = reporter.Median("BM_ChartPaint100");
  const double grown = reporter.Median("BM_ChartPaint100000Grown");
  const double set = reporter.Median("BM_ChartSetRun100000");
  if (set > 0) std::printf("chart run set from 100,000 plans: %.2f ms\n", set);
  if (grown > 0) std::printf("chart paint of 100,000 plans at 1200x800: %.2f ms\n", grown);
  if (short_run > 0) std::printf("chart paint of 100 plans: %.2f ms\n", short_run);
  if (long_run > 0) std::printf("chart paint of 100,000 plans: %.2f ms\n", long_run);
  if (long_run > 0 && short_run > 0) {
    std::printf("chart paint of 100,000 plans / of 100 plans: %.2f\n", long_run / short_run);
  }
  return 0;
}
