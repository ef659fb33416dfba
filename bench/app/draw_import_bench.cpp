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

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/draw_import_export.h"
#include "app/ui/main_window.h"
#include "app/ui/window_services.h"
#include "feed/draw_import.h"
#include "feed/file_bytes.h"

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

constexpr int kDraws = 100000;

// Adds up the time the user-interface thread spends handling events (the
// outermost ones).
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    if (depth_ > 0) return QApplication::notify(receiver, event);
    ++depth_;
    const Clock::time_point start = Clock::now();
    const bool handled = QApplication::notify(receiver, event);
    busy_ += Clock::now() - start;
    --depth_;
    return handled;
  }

  Clock::duration TakeBusy() { return std::exchange(busy_, Clock::duration::zero()); }

 private:
  int depth_ = 0;
  Clock::duration busy_{};
};

// No welcome window; the open-file dialog answers with the draw file.
class BenchServices : public lt::ui::QtWindowServices {
 public:
  void RunModal(QDialog*) override {}
  std::optional<QString> ChooseOpenFile(QWidget*, const QString&, const QStringList&) override { return file; }
  QString file;
};

struct Bench {
  TimedApplication* app = nullptr;
  lt::ui::MainWindow* window = nullptr;
  std::string bytes;
  std::vector<double> ui_ms;
  std::vector<double> worker_ms;
};
Bench bench;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

template <typename Done>
bool ProcessEventsUntil(Done done) {
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (Clock::now() > limit) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  return true;
}

void Flush() {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(60);
  while (Clock::now() < end) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

void BM_ImportOf100000DrawsOnTheUiThread(benchmark::State& state) {
  lt::ui::MainWindow& window = *bench.window;
  auto* panel = window.findChild<lt::ui::DrawImportExport*>();
  for (auto _ : state) {
    const lt::HistorySnapshot before = window.Feed().History();
    bench.app->TakeBusy();
    const Clock::time_point start = Clock::now();
    panel->ImportFile();
    const Clock::duration handler = Clock::now() - start;
    if (!ProcessEventsUntil([&] { return window.Feed().History() != before; })) {
      state.SkipWithError("the import did not end");
      return;
    }
    Flush();
    const Clock::duration total = handler + bench.app->TakeBusy();
    if (window.Feed().History()->size() != kDraws) {
      state.SkipWithError("the import did not show 100000 draws");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(total).count());
    bench.ui_ms.push_back(Millis(total).count());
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
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    bench.worker_ms.push_back(Millis(took).count());
  }
}
BENCHMARK(BM_ImportDrawsOnTheWorker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TimedApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);

  QTemporaryDir dir;
  const QString previous = QDir::currentPath();
  if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
    std::fprintf(stderr, "no temporary working directory\n");
    return 1;
  }
  // 100,000 draws, oldest first, codes with commas in quotes, full times.
  std::string csv = "\xEF\xBB\xBF期号,开奖号,开奖时间\r\n";
  for (int n = 1; n <= kDraws; ++n) {
    char line[96];
    std::snprintf(line, sizeof line, "2024%06d,\"%d,%d,%d,%d,%d\",2024-01-05 %02d:%02d:00\r\n", n, n % 10,
                  n / 10 % 10, n / 100 % 10, n / 1000 % 10, n / 10000 % 10, n / 60 % 24, n % 60);
    csv += line;
  }
  bench.bytes = csv;
  const QString file = dir.filePath(QStringLiteral("draws.csv"));
  if (!lt::WriteFileBytes(file.toStdString(), csv)) {
    std::fprintf(stderr, "cannot write the draw file\n");
    return 1;
  }

  BenchServices services;
  services.file = file;
  auto window = std::make_unique<lt::ui::MainWindow>(&services);
  lt::ui::FeedSetup setup;
  setup.base_url = "http://127.0.0.1:1";  // nothing listens: the start-up load ends empty
  window->SetFeedSetup(std::move(setup));
  window->show();
  window->OnMainWindowCreated();
  const lt::FeedState& feed = window->Feed().state();
  if (!ProcessEventsUntil([&] { return !feed.loading; })) {
    std::fprintf(stderr, "the start-up load did not end\n");
    return 1;
  }
  Flush();

  bench.app = &app;
  bench.window = window.get();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  window.reset();
  QDir::setCurrent(previous);

  const double ui = Median(bench.ui_ms);
  const double worker = Median(bench.worker_ms);
  if (ui > 0 && worker > 0) {
    std::printf("import of %d draws: file read on the worker %.1f ms, user-interface thread busy %.1f ms "
                "(worker/UI ratio %.1fx)\n",
                kDraws, worker, ui, worker / ui);
  }
  std::fflush(stdout);
  return 0;
}
