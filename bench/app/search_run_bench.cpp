// Candidates verified per second by the formula search as the user runs it:
// the main window on Qt's offscreen platform, its search workers (one per
// hardware thread), the settings view kept by the controls, the candidate
// shown at display rate and found formulas put into 搜索列表框 - set beside
// the bare scoring loop (generate, walk, judge, nothing else) and the
// text-path loop on one thread, over the same histories and settings: the
// fixed 120-draw history at 最近40期, and 10,000 draws verified from the
// oldest issue, both with 定位 十位, 4 digits, 3 periods, target 90.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/main/main_window.h"
#include "app/ui/widgets/controls.h"
#include "base/conversions.h"
#include "base/gbk.h"
#include "feed/history_source.h"
#include "search/search_engine.h"
#include "support/run_benchmarks.h"
#include "support/search_bench_fixture.h"
#include "support/window_bench.h"

namespace lt::bench {
namespace {

constexpr const char* kWithRestarts = "restarts incl./s";
constexpr const char* kWithRestartsPerCpu = "restarts incl./cpu-s";
constexpr const char* kWindowThreadShare = "window thread%";

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The main window with a case's history in its grid and the verification
// start list a load leaves, and the case's search settings in its controls.
class SearchWindow {
 public:
  explicit SearchWindow(const SearchCase& search_case) : window_(&services_) {
    // LT_BENCH_HIDDEN=1 leaves the window unshown, so nothing is painted:
    // the difference is what painting the list and the labels costs.
    if (std::getenv("LT_BENCH_HIDDEN") == nullptr) window_.show();
    const ui::PlanBoxes& c = window_.Panels().plan->Boxes();
    const DrawList& history = *search_case.history;
    // As a load leaves it: the history announced to the window's source,
    // which the grid and the search take it from.
    window_.History().Announce(search_case.history, HistoryChange::kReplaced);
    ui::ClearItems(c.verify_start_combo);
    for (const char8_t* fixed : {u8"最近20期", u8"最近40期", u8"最近60期"}) {
      ui::AddItem(c.verify_start_combo, Gbk(fixed));
    }
    for (const DrawRecord& draw : history) ui::AddItem(c.verify_start_combo, draw.issue);
    const PlanSettings& inputs = search_case.settings.plan;
    ui::SetSelection(c.verify_start_combo, inputs.start_selection);
    ui::SetSelection(c.position_combo, 1);  // 十位
    ui::SetText(c.periods_edit, IntToText(inputs.periods));
    ui::SetText(c.digits_edit, IntToText(inputs.count));
    ui::SetText(c.accuracy_edit, DoubleToText(inputs.target));
    if (ui::EditText(c.position_combo) != inputs.position) std::fprintf(stderr, "position is not 十位\n");
    // A run that has listed its 15 formulas ends there: its time is over
    // once its last row is in the list. The next is started as soon as the
    // window has shown the end (the rows, the caption, the candidate box),
    // as if the user pressed the link again at once: a zero timer fires
    // once the queued calls and the repaint they asked for are done.
    restart_timer_.setSingleShot(true);
    restart_timer_.setInterval(0);
    QObject::connect(&restart_timer_, &QTimer::timeout, [this] {
      if (restart_ && !window_.Panels().search->Search().Running()) Press();
    });
    QObject::connect(window_.Panels().search->ResultList()->model(), &QAbstractItemModel::rowsInserted, [this] {
      if (ui::ItemCount(window_.Panels().search->ResultList()) < kSearchRowLimit) return;
      CloseRun();
      restart_timer_.start();
    });
  }
  ~SearchWindow() {
    restart_ = false;
    if (window_.Panels().search->Search().Running()) window_.Panels().search->OnSearchLinkPressed();
  }

  ui::MainWindow& Window() { return window_; }

  // Lets the window's event loop run for `ms` with a search running,
  // started again whenever it ends.
  void Run(int ms) {
    restart_ = true;
    if (window_.Panels().search->Search().Running()) {
      OpenRun();  // the run goes on from the previous slice
    } else {
      Press();
    }
    QEventLoop loop;
    QTimer presser;  // in case an end came without a full list
    QObject::connect(&presser, &QTimer::timeout, [this] {
      if (!window_.Panels().search->Search().Running()) {
        CloseRun();
        Press();
      }
    });
    presser.start(1);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    CloseRun();
    restart_ = false;
  }

  std::int64_t Presses() const { return presses_; }
  // Time, process CPU time and candidates verified while searches ran: from
  // each press of the link to the run's last row in the list (or the end of
  // the slice while it still runs).
  double RunSeconds() const { return run_seconds_; }
  double RunCpuSeconds() const { return run_cpu_; }
  // The part of it the window's thread spent (the press, taking the rows
  // in, whatever it painted meanwhile).
  double RunWindowThreadCpuSeconds() const { return run_thread_cpu_; }
  std::uint64_t RunCandidates() const { return run_candidates_; }

 private:
  void Press() {
    OpenRun();
    window_.Panels().search->OnSearchLinkPressed();
    ++presses_;
    if (!window_.Panels().search->Search().Running()) open_ = false;
  }
  void OpenRun() {
    open_ = true;
    opened_ = std::chrono::steady_clock::now();
    opened_cpu_ = ProcessCpuSeconds();
    opened_thread_cpu_ = ThreadCpuSeconds();
    opened_candidates_ = window_.Panels().search->Search().CandidatesVerified();
  }
  void CloseRun() {
    if (!open_) return;
    open_ = false;
    run_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_).count();
    run_cpu_ += ProcessCpuSeconds() - opened_cpu_;
    run_thread_cpu_ += ThreadCpuSeconds() - opened_thread_cpu_;
    run_candidates_ += window_.Panels().search->Search().CandidatesVerified() - opened_candidates_;
  }

  QuietServices services_;
  ui::MainWindow window_;
  bool restart_ = false;
  std::int64_t presses_ = 0;
  QTimer restart_timer_;
  bool open_ = false;
  std::chrono::steady_clock::time_point opened_;
  double opened_cpu_ = 0;
  double opened_thread_cpu_ = 0;
  std::uint64_t opened_candidates_ = 0;
  double run_seconds_ = 0;
  double run_cpu_ = 0;
  double run_thread_cpu_ = 0;
  std::uint64_t run_candidates_ = 0;
};

// The argument is the case (search_bench_fixture.h). Over the 120 draws
// about one candidate in ten reaches the target, so every 15 of them end
// the search, which is started again at once. The figures count the time
// while a search runs, from the press of the link to its last row in the
// list: the press itself (publication, clearing the list, waking the
// workers), the found rows with their figures and whatever the window
// paints meanwhile. The repaint that shows a run's end and the wait for the
// next press fall between runs; the figures "with restarts" count them too.
// Over the 10,000 draws none reaches the target and one search runs
// throughout.
void BM_SearchRunInWindow(benchmark::State& state) {
  SearchWindow search(SearchCaseOf(static_cast<int>(state.range(0))));
  search.Run(20);  // the worker is up and the first paints are done
  const std::uint64_t before = search.Window().Panels().search->Search().CandidatesVerified();
  const std::int64_t presses = search.Presses();
  const double run_seconds = search.RunSeconds();
  const double run_cpu = search.RunCpuSeconds();
  const double run_thread_cpu = search.RunWindowThreadCpuSeconds();
  const std::uint64_t run_candidates = search.RunCandidates();
  const double cpu_before = ProcessCpuSeconds();
  for (auto _ : state) search.Run(20);
  const double cpu = ProcessCpuSeconds() - cpu_before;
  const auto candidates = static_cast<double>(search.Window().Panels().search->Search().CandidatesVerified() - before);
  const auto in_runs = static_cast<double>(search.RunCandidates() - run_candidates);
  const double seconds = search.RunSeconds() - run_seconds;
  const double seconds_cpu = search.RunCpuSeconds() - run_cpu;
  const double window_thread_cpu = search.RunWindowThreadCpuSeconds() - run_thread_cpu;
  state.counters[kCandidatesPerSecond] = seconds > 0 ? in_runs / seconds : 0.0;
  state.counters[kCandidatesPerCpuSecond] = seconds_cpu > 0 ? in_runs / seconds_cpu : 0.0;
  state.counters[kWindowThreadShare] = seconds_cpu > 0 ? window_thread_cpu * 100.0 / seconds_cpu : 0.0;
  state.counters[kWithRestarts] = benchmark::Counter(candidates, benchmark::Counter::kIsRate);
  state.counters[kWithRestartsPerCpu] = cpu > 0 ? candidates / cpu : 0.0;
  state.counters["starts/s"] =
      benchmark::Counter(static_cast<double>(search.Presses() - presses), benchmark::Counter::kIsRate);
}

// Many short repetitions, interleaved (see main), medians compared: the
// machine may be shared, and its load moves during a run.
// The bare loop runs on as many threads as the search has workers, so the
// window's share is compared like for like; the text-path loop on one thread
// is the yardstick of the throughput the search gained.
BENCHMARK(BM_BareScoringLoop)
    ->Arg(kInitialCase)
    ->Arg(kLongHistoryCase)
    ->Threads(SearchEngine::DefaultWorkers())
    ->UseRealTime()
    ->MinTime(0.5)
    ->Repetitions(9);
BENCHMARK(BM_TextPathScoringLoop)->Arg(kInitialCase)->Arg(kLongHistoryCase)->UseRealTime()->MinTime(0.5)->Repetitions(9);
BENCHMARK(BM_SearchRunInWindow)
    ->Arg(kInitialCase)
    ->Arg(kLongHistoryCase)
    ->UseRealTime()
    ->MinTime(0.5)
    ->Repetitions(9);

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

  const int workers = lt::SearchEngine::DefaultWorkers();
  std::printf("search workers: %d (one per hardware thread)\n", workers);
  for (int which : {lt::bench::kInitialCase, lt::bench::kLongHistoryCase}) {
    const std::string arg = "/" + std::to_string(which);
    const bool initial = which == lt::bench::kInitialCase;
    std::printf("%s:\n", lt::bench::SearchCaseTitle(which));
    const char* per_cpu = lt::bench::kCandidatesPerCpuSecond;
    const double text_path = reporter.Figure("BM_TextPathScoringLoop" + arg);
    const double text_cpu = reporter.Figure("BM_TextPathScoringLoop" + arg, per_cpu);
    const double bare = reporter.Figure("BM_BareScoringLoop" + arg);
    const double bare_cpu = reporter.Figure("BM_BareScoringLoop" + arg, per_cpu);
    const double search = reporter.Figure("BM_SearchRunInWindow" + arg);
    const double search_cpu = reporter.Figure("BM_SearchRunInWindow" + arg, per_cpu);
    if (text_path > 0) {
      std::printf("  text-path scoring loop, one thread: %.0f candidates/s (%.0f per CPU second)\n", text_path,
                  text_cpu);
    }
    if (bare > 0) {
      std::printf("  bare scoring loop, compiled formulas, %d threads: %.0f candidates/s (%.0f per CPU second)\n",
                  workers, bare, bare_cpu);
    }
    if (search > 0) {
      std::printf("  search run in the window%s: %.0f candidates/s (%.0f per CPU second)\n",
                  initial ? ", while a search runs" : "", search, search_cpu);
    }
    const double window_share = reporter.Figure("BM_SearchRunInWindow" + arg, lt::bench::kWindowThreadShare);
    if (search_cpu > 0) {
      std::printf("  of its CPU time, the window's thread: %.0f%%\n", window_share);
    }
    const double restarts = reporter.Figure("BM_SearchRunInWindow" + arg, lt::bench::kWithRestarts);
    const double restarts_cpu = reporter.Figure("BM_SearchRunInWindow" + arg, lt::bench::kWithRestartsPerCpu);
    if (initial && restarts > 0) {
      std::printf("  the same with the repaint after each run and the restarts (after each 15 formulas): "
                  "%.0f candidates/s (%.0f per CPU second)\n",
                  restarts, restarts_cpu);
    }
    if (text_cpu > 0 && search_cpu > 0) {
      // What the ratio below comes to with every core free for the search:
      // its CPU-time throughput on all its workers against the text path's.
      std::printf("  the same on %d idle cores, from CPU time: %.2f\n", workers, search_cpu * workers / text_cpu);
    }
    if (bare_cpu > 0 && search_cpu > 0) {
      std::printf("  search run / bare scoring loop, from CPU time: %.2f\n", search_cpu / bare_cpu);
    }
    if (bare > 0 && search > 0) std::printf("  search run / bare scoring loop: %.2f\n", search / bare);
    if (text_path > 0 && search > 0) {
      std::printf("search throughput over the single-thread text path%s: %.2f\n",
                  initial ? "" : ", 10,000 draws from the oldest issue", search / text_path);
    }
  }
  return 0;
}
