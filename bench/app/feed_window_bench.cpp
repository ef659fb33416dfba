// How long the main window's user-interface thread is busy with the draw feed.
//
// The real window and feed load their history from a draw service running
// inside this program on 127.0.0.1. The workers fetch and scan; what is timed
// is only the user-interface thread: the handler that starts a load, and every
// event the thread handles until the load has been shown and painted (the
// load's result swapping the history snapshot into the grid's model and
// refilling the verification-start list with 10,003 items, the labels, the
// repaint). Waiting for the network is not counted.
//
// The same load with the local draw archive on: the 10,000 records are stored
// (into a fresh archive each time) on the archive's own thread and the grid
// shows the history it gives back; only the user-interface thread's share is
// timed, set beside the load without the archive.
//
// Also measured: a new draw on top of that history (the row, the list item,
// the labels and the plan run it triggers), and the refill of the
// verification-start list on the text model against a standard combo box.
//
// The last line printed is the load's figure (median over the runs).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QComboBox>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/main/main_window.h"
#include "app/ui/track/archive_binding.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/history_model.h"
#include "app/ui/widgets/qt_text.h"
#include "demo_service.h"
#include "feed/history_scan.h"
#include "feed/live_monitor.h"
#include "support/iteration_times.h"
#include "support/window_bench.h"

namespace {

using lt::bench::Clock;
using lt::bench::Flush;
using lt::bench::Median;
using lt::bench::Millis;
using lt::bench::ProcessEventsUntil;

constexpr int kRecords = 10000;
constexpr std::chrono::seconds kWaitLimit{30};

// The draw service: every history request gets the same 10,000 records; in
// live mode every request gets one record with an issue never sent before.
class BenchService {
 public:
  BenchService() {
    // A fixed moment, so every run scans the same reply.
    history_reply_ = lt::demo::ApiReply("BABTCFFC", 1'704'456'000, kRecords);
    server_.Get("/api", [this](const httplib::Request&, httplib::Response& response) {
      if (!live_) {
        response.set_content(history_reply_, "application/json");
        return;
      }
      const int n = ++live_issue_;
      const std::string issue = "20240106-" + std::to_string(n);
      response.set_content(R"({"data":{"list":[{"issue":")" + issue + R"(","code":"3,1,4,1,5",)" +
                               R"("time":"2024-01-06 00:00:00"}]}})",
                           "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~BenchService() {
    server_.stop();
    thread_.join();
  }

  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void SetLive(bool live) { live_ = live; }

 private:
  httplib::Server server_;
  std::string history_reply_;
  std::atomic<bool> live_{false};
  std::atomic<int> live_issue_{0};
  int port_ = 0;
  std::thread thread_;
};

struct Bench {
  lt::bench::TimedApplication* app = nullptr;
  BenchService* service = nullptr;
  lt::ui::MainWindow* window = nullptr;
  std::vector<double> load_ms;
  std::vector<double> load_result_ms;
  std::vector<double> archive_load_ms;
  std::vector<double> new_draw_ms;
  std::vector<double> refill_standard_ms;
  std::vector<double> refill_text_model_ms;
};
Bench bench;

void BM_LoadOf10000Records(benchmark::State& state) {
  lt::ui::MainWindow& window = *bench.window;
  const lt::FeedState& feed = window.Feed().state();
  bench.service->SetLive(false);
  for (auto _ : state) {
    bench.app->TakeBusy();
    bench.app->TakeResults();
    const Clock::time_point start = Clock::now();
    window.OnReloadLinkPressed();
    const Clock::duration handler = Clock::now() - start;
    if (!ProcessEventsUntil([&] { return !feed.loading; }, kWaitLimit)) {
      state.SkipWithError("the load did not end");
      return;
    }
    Flush();
    const Clock::duration total = handler + bench.app->TakeBusy();
    const Clock::duration result = bench.app->TakeResults();
    if (feed.history->size() != kRecords) {
      state.SkipWithError("the load did not show 10000 records");
      return;
    }
    lt::bench::KeepIterationTime(state, total, bench.load_ms);
    bench.load_result_ms.push_back(Millis(result).count());
  }
  state.counters["items"] = static_cast<double>(window.Controls().verify_start_combo->count());
}
BENCHMARK(BM_LoadOf10000Records)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LoadOf10000RecordsIntoTheArchive(benchmark::State& state) {
  lt::ui::MainWindow& window = *bench.window;
  lt::ui::ArchiveBinding& archive = *window.Archive();
  const lt::FeedState& feed = window.Feed().state();
  bench.service->SetLive(false);
  int run = 0;
  for (auto _ : state) {
    archive.TurnOn("archive-" + std::to_string(++run) + ".db", false);
    if (!archive.WaitIdle(kWaitLimit)) {
      state.SkipWithError("the archive did not open");
      return;
    }
    Flush();
    bench.app->TakeBusy();
    const Clock::time_point start = Clock::now();
    window.OnReloadLinkPressed();
    const Clock::duration handler = Clock::now() - start;
    if (!ProcessEventsUntil([&] { return !feed.loading; }, kWaitLimit)) {
      state.SkipWithError("the load did not end");
      return;
    }
    Flush();
    const Clock::duration total = handler + bench.app->TakeBusy();
    if (feed.history->size() != kRecords) {
      state.SkipWithError("the load did not show 10000 records");
      return;
    }
    lt::bench::KeepIterationTime(state, total, bench.archive_load_ms);
    archive.TurnOff();
  }
}
BENCHMARK(BM_LoadOf10000RecordsIntoTheArchive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_NewDrawOnTopOf10000Records(benchmark::State& state) {
  lt::ui::MainWindow& window = *bench.window;
  const lt::FeedState& feed = window.Feed().state();
  bench.service->SetLive(false);
  window.OnReloadLinkPressed();
  if (!ProcessEventsUntil([&] { return !feed.loading; }, kWaitLimit)) {
    state.SkipWithError("the load did not end");
    return;
  }
  window.Controls().draw_timer->stop();  // the benchmark ticks the monitor itself
  bench.service->SetLive(true);
  for (auto _ : state) {
    const std::size_t rows = feed.history->size();
    Flush();
    bench.app->TakeBusy();
    const Clock::time_point start = Clock::now();
    for (int tick = 0; tick < lt::TickCounter::kTicksPerFetch; ++tick) window.OnDrawTimerTick();
    const Clock::duration ticks = Clock::now() - start;
    if (!ProcessEventsUntil([&] { return feed.history->size() == rows + 1; }, kWaitLimit)) {
      state.SkipWithError("the new draw did not arrive");
      return;
    }
    Flush();
    const Clock::duration total = ticks + bench.app->TakeBusy();
    lt::bench::KeepIterationTime(state, total, bench.new_draw_ms);
  }
  bench.service->SetLive(false);
}
BENCHMARK(BM_NewDrawOnTopOf10000Records)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The verification-start list after a load of 10,000 records, as the feed
// holds it (GBK texts).
const std::vector<std::string>& ListItems() {
  static const std::vector<std::string> items = [] {
    lt::DrawList rows;
    for (int i = 0; i < kRecords; ++i) rows.push_back({"20240105-" + std::to_string(20000 - i), "", ""});
    return lt::VerificationStartItems(rows);
  }();
  return items;
}

// A standard combo box refilled as well as it goes: the texts converted,
// updates off, all items added at once.
void BM_ListRefillStandardCombo(benchmark::State& state) {
  QWidget host;
  auto* combo = new QComboBox(&host);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  host.show();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    combo->setUpdatesEnabled(false);
    combo->clear();
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(ListItems().size()));
    for (const std::string& item : ListItems()) texts.append(lt::ui::FromGbk(item));
    combo->addItems(texts);
    combo->setCurrentIndex(lt::kDefaultVerificationSelection);
    combo->setUpdatesEnabled(true);
    const Clock::duration took = Clock::now() - start;
    lt::bench::KeepIterationTime(state, took, bench.refill_standard_ms);
  }
}
BENCHMARK(BM_ListRefillStandardCombo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The window's way: the feed's texts swapped into the text model at once.
void BM_ListRefillTextModel(benchmark::State& state) {
  QWidget host;
  auto* combo = new QComboBox(&host);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  auto* model = new lt::ui::TextListModel(combo);
  combo->setModel(model);
  host.show();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    model->SetItems(ListItems());
    combo->setCurrentIndex(lt::kDefaultVerificationSelection);
    const Clock::duration took = Clock::now() - start;
    lt::bench::KeepIterationTime(state, took, bench.refill_text_model_ms);
  }
}
BENCHMARK(BM_ListRefillTextModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  lt::bench::UseOffscreenPlatformUnlessSet();
  lt::bench::TimedApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);

  // The window works in a directory of its own (it creates bz.ini there).
  const lt::bench::TemporaryWorkingDirectory dir;
  if (!dir.Entered()) return 1;

  BenchService service;
  lt::bench::NoModalServices services;  // no welcome window
  // The start-up load of 币安比特币分分彩.
  std::unique_ptr<lt::ui::MainWindow> window = lt::bench::StartMainWindow(services, service.BaseUrl(), kWaitLimit);
  if (!window) return 1;

  bench.app = &app;
  app.SetResultReceiver(window.get());
  bench.service = &service;
  bench.window = window.get();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  window.reset();

  const double standard = Median(bench.refill_standard_ms);
  const double text_model = Median(bench.refill_text_model_ms);
  if (standard > 0 && text_model > 0) {
    std::printf("verification-start list refill of %zu items: standard combo %.2f ms, text model %.3f ms (%.0fx)\n",
                ListItems().size(), standard, text_model, standard / text_model);
  }
  if (!bench.new_draw_ms.empty()) {
    std::printf("new draw on top of %d records on the UI thread, plan run included: %.2f ms\n",
                kRecords, Median(bench.new_draw_ms));
  }
  if (!bench.archive_load_ms.empty() && !bench.load_ms.empty()) {
    std::printf("load of %d records stored into the local archive, UI thread: %.2f ms (without the archive "
                "%.2f ms, %.2fx)\n",
                kRecords, Median(bench.archive_load_ms), Median(bench.load_ms),
                Median(bench.archive_load_ms) / Median(bench.load_ms));
  }
  if (!bench.load_ms.empty()) {
    std::printf("of which the load's result (history swap, list refill, labels): %.2f ms; "
                "the rest is the start of the load and the repaint\n",
                Median(bench.load_result_ms));
    std::printf("grid rebuild of %d records on the UI thread: %.2f ms\n", kRecords,
                Median(bench.load_ms));
  }
  std::fflush(stdout);
  return 0;
}
