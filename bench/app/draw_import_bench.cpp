// How long an import of 100,000 draws keeps the main window's user-interface
// thread busy, set beside the time the feed's worker spends reading the file.
//
// The real window imports a CSV file of 100,000 draws through its grid menu
// (the file dialog answered by the benchmark). Timed on the user-interface
// thread: the menu entry's handler and every event the thread handles until
// the imported history has been shown and painted (the snapshot swapped into
// the grid's model, the verification-start list refilled with 100,003 items,
// the labels). Timed apart: ImportDraws on the file's bytes, the worker's
// share. The last line is the ratio of the two.
#include <benchmark/benchmark.h>

#include <QString>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/feed/draw_import_export.h"
#include "app/ui/main/main_window.h"
#include "feed/draw_import.h"
#include "feed/file_bytes.h"
#include "support/iteration_times.h"
#include "support/window_bench.h"

namespace {

using lt::bench::Clock;
using lt::bench::Flush;
using lt::bench::ProcessEventsUntil;

constexpr int kDraws = 100000;
constexpr std::chrono::seconds kWaitLimit{60};

struct Bench {
  lt::bench::TimedApplication* app = nullptr;
  lt::ui::MainWindow* window = nullptr;
  std::string bytes;
  std::vector<double> ui_ms;
  std::vector<double> worker_ms;
};
Bench bench;

void BM_ImportOf100000DrawsOnTheUiThread(benchmark::State& state) {
  lt::ui::MainWindow& window = *bench.window;
  auto* panel = window.findChild<lt::ui::DrawImportExport*>();
  for (auto _ : state) {
    const lt::HistorySnapshot before = window.Feed().History();
    bench.app->TakeBusy();
    const Clock::time_point start = Clock::now();
    panel->ImportFile();
    const Clock::duration handler = Clock::now() - start;
    if (!ProcessEventsUntil([&] { return window.Feed().History() != before; }, kWaitLimit)) {
      state.SkipWithError("the import did not end");
      return;
    }
    Flush();
    const Clock::duration total = handler + bench.app->TakeBusy();
    if (window.Feed().History()->size() != kDraws) {
      state.SkipWithError("the import did not show 100000 draws");
      return;
    }
    lt::bench::KeepIterationTime(state, total, bench.ui_ms);
  }
}
BENCHMARK(BM_ImportOf100000DrawsOnTheUiThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ImportDrawsOnTheWorker(benchmark::State& state) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    lt::DrawImport result = lt::ImportDraws(bench.bytes);
    const Clock::duration took = Clock::now() - start;
    if (!result.ok || result.draws.size() != kDraws) {
      state.SkipWithError("the file was refused");
      return;
    }
    benchmark::DoNotOptimize(result);
    lt::bench::KeepIterationTime(state, took, bench.worker_ms);
  }
}
BENCHMARK(BM_ImportDrawsOnTheWorker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  lt::bench::UseOffscreenPlatformUnlessSet();
  lt::bench::TimedApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);

  const lt::bench::TemporaryWorkingDirectory dir;
  if (!dir.Entered()) return 1;
  // 100,000 draws, oldest first, codes with commas in quotes, full times.
  std::string csv = "\xEF\xBB\xBF期号,开奖号,开奖时间\r\n";
  for (int n = 1; n <= kDraws; ++n) {
    char line[96];
    // One draw a minute from 2024-01-01 00:01 on (28 days a month here).
    std::snprintf(line, sizeof line, "2024%06d,\"%d,%d,%d,%d,%d\",2024-%02d-%02d %02d:%02d:00\r\n", n, n % 10,
                  n / 10 % 10, n / 100 % 10, n / 1000 % 10, n / 10000 % 10, 1 + n / 40320, 1 + n / 1440 % 28,
                  n / 60 % 24, n % 60);
    csv += line;
  }
  bench.bytes = csv;
  const QString file = dir.FilePath(QStringLiteral("draws.csv"));
  if (!lt::WriteFileBytes(file.toStdString(), csv)) {
    std::fprintf(stderr, "cannot write the draw file\n");
    return 1;
  }

  lt::bench::NoModalServices services;  // no welcome window
  services.open_file = file;
  // Nothing listens at port 1: the start-up load ends empty.
  std::unique_ptr<lt::ui::MainWindow> window =
      lt::bench::StartMainWindow(services, "http://127.0.0.1:1", kWaitLimit);
  if (!window) return 1;

  bench.app = &app;
  bench.window = window.get();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  window.reset();

  const double ui = lt::bench::Median(bench.ui_ms);
  const double worker = lt::bench::Median(bench.worker_ms);
  if (ui > 0 && worker > 0) {
    std::printf("import of %d draws: file read on the worker %.1f ms, user-interface thread busy %.1f ms "
                "(worker/UI ratio %.1fx)\n",
                kDraws, worker, ui, worker / ui);
  }
  std::fflush(stdout);
  return 0;
}
