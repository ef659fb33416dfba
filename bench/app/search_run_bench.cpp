// Candidates verified per second by the formula search as the user runs it:
// the main window on Qt's offscreen platform, its search workers (one per
// hardware thread), the settings view kept by the controls, the candidate
// shown at display rate and found formulas put into 搜索列表框 - set beside
// the bare scoring loop (generate, walk, score on one thread, nothing else)
// over the same fixed 120-draw history and the default settings (最近40期,
// periods 3, 5 digits, 定位 十位).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/controls.h"
#include "app/ui/history_grid.h"
#include "app/ui/main_window.h"
#include "base/gbk.h"
#include "search/search_engine.h"
#include "support/search_bench_fixture.h"
#include "support/run_benchmarks.h"
#include "support/window_bench.h"

namespace lt::bench {
namespace {

// The main window with the fixed history in its grid and the verification
// start list a load leaves, and the default search settings in its controls.
class SearchWindow {
 public:
  explicit SearchWindow(const char* target) : window_(&services_) {
    window_.show();
    const ui::MainControls& c = window_.Controls();
    const DrawList& history = FixedHistory();
    c.grid->Model()->SetRows(history);
    ui::ClearItems(c.verify_start_combo);
    for (const char8_t* fixed : {u8"最近20期", u8"最近40期", u8"最近60期"}) {
      ui::AddItem(c.verify_start_combo, Gbk(fixed));
    }
    for (const DrawRecord& draw : history) ui::AddItem(c.verify_start_combo, draw.issue);
    const SearchInputs inputs = DefaultSearchInputs();
    ui::SetSelection(c.verify_start_combo, inputs.start_selection);
    ui::SetSelection(c.position_combo, 1);  // 十位
    ui::SetText(c.periods_edit, inputs.periods);
    ui::SetText(c.digits_edit, inputs.count);
    ui::SetText(c.accuracy_edit, target);
    if (ui::EditText(c.position_combo) != inputs.position) std::fprintf(stderr, "position is not 十位\n");
  }
  ~SearchWindow() {
    if (window_.Search().Running()) window_.OnSearchLinkPressed();
  }

  ui::MainWindow& Window() { return window_; }

  // Lets the window's event loop run for `ms` with a search running. With
  // `restart`, a search that ended (its 15 formulas found) is started again
  // within a millisecond, as if the user pressed the link at once.
  void Run(int ms, bool restart) {
    if (!window_.Search().Running()) Press();
    QEventLoop loop;
    QTimer presser;
    if (restart) {
      QObject::connect(&presser, &QTimer::timeout, [this] {
        if (!window_.Search().Running()) Press();
      });
      presser.start(1);
    }
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  std::int64_t Presses() const { return presses_; }

 private:
  void Press() {
    window_.OnSearchLinkPressed();
    ++presses_;
  }

  QuietServices services_;
  ui::MainWindow window_;
  std::int64_t presses_ = 0;
};

// Argument 1: target 101, which no candidate reaches, so one search runs the
// whole time and the figure is the steady cost per candidate. Argument 0:
// the layout's target 90, so about half the candidates are listed, and every
// 15 of them end the search, which is started again at once: the figure
// includes the list updates and the restarts.
void BM_SearchRunInWindow(benchmark::State& state) {
  const bool steady = state.range(0) == 1;
  SearchWindow search(steady ? "101" : "90");
  search.Run(20, !steady);  // the worker is up and the first paints are done
  const std::uint64_t before = search.Window().Search().CandidatesVerified();
  const std::int64_t presses = search.Presses();
  for (auto _ : state) search.Run(20, !steady);
  const auto candidates = static_cast<double>(search.Window().Search().CandidatesVerified() - before);
  state.counters[kCandidatesPerSecond] = benchmark::Counter(candidates, benchmark::Counter::kIsRate);
  state.counters["starts/s"] =
      benchmark::Counter(static_cast<double>(search.Presses() - presses), benchmark::Counter::kIsRate);
}

// Many short repetitions, interleaved (see main), medians compared: the
// machine may be shared, and its load moves during a run.
// The bare loop runs on as many threads as the search has workers, so the
// window's share is compared like for like; the text-path loop on one thread
// is the yardstick of the throughput the search gained.
BENCHMARK(BM_BareScoringLoop)->Threads(SearchEngine::DefaultWorkers())->UseRealTime()->MinTime(0.5)->Repetitions(9);
BENCHMARK(BM_TextPathScoringLoop)->UseRealTime()->MinTime(0.5)->Repetitions(9);
BENCHMARK(BM_SearchRunInWindow)->Arg(1)->Arg(0)->UseRealTime()->MinTime(0.5)->Repetitions(9);

}  // namespace
}  // namespace lt::bench

int main(int argc, char** argv) {
  lt::bench::UseOffscreenPlatformUnlessSet();
  // Repetitions of the bare loop and of the window run take turns, so a busy
  // neighbour on the machine weighs on both alike. An explicit flag wins.
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  bool has_interleave = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0) has_interleave = true;
  }
  if (!has_interleave) args.insert(args.begin() + 1, interleave);
  int bench_argc = static_cast<int>(args.size());
  args.push_back(nullptr);

  QApplication app(bench_argc, args.data());
  lt::bench::FigureReporter reporter;
  if (!lt::bench::RunBenchmarks(bench_argc, args.data(), reporter)) return 1;

  const double bare = reporter.Figure("BM_BareScoringLoop");
  const double steady = reporter.Figure("BM_SearchRunInWindow/1");
  const double finding = reporter.Figure("BM_SearchRunInWindow/0");
  const double text_path = reporter.Figure("BM_TextPathScoringLoop");
  const int workers = lt::SearchEngine::DefaultWorkers();
  if (text_path > 0) std::printf("text-path scoring loop, one thread: %.0f candidates/s\n", text_path);
  if (bare > 0) std::printf("bare scoring loop, compiled formulas, %d threads: %.0f candidates/s\n", workers, bare);
  if (finding > 0) {
    std::printf("search run in the window, target 90 (formulas listed, started again after each 15): %.0f candidates/s\n",
                finding);
  }
  if (steady > 0) std::printf("search run in the window, target never reached: %.0f candidates/s\n", steady);
  std::printf("search workers: %d (one per hardware thread)\n", workers);
  if (bare > 0 && steady > 0) std::printf("search run / bare scoring loop: %.2f\n", steady / bare);
  if (text_path > 0 && steady > 0) {
    std::printf("search throughput over the single-thread text path: %.2f\n", steady / text_path);
  }
  return 0;
}
