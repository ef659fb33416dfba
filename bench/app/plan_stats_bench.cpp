// How long a plan run with its statistics takes over 10,000 draws, the run
// started from the oldest issue (the longest walk the verification start
// allows): the bare run, the run with its statistics (outcomes, chance,
// p-value, runs, holdout window), and the same in the main window on Qt's
// offscreen platform, where the report box and the 统计 page are filled too.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/main/main_window.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/qt_text.h"
#include "base/gbk.h"
#include "plan/plan_run.h"
#include "plan/plan_stats.h"
#include "support/median_reporter.h"
#include "support/run_benchmarks.h"
#include "support/window_bench.h"

namespace lt::bench {
namespace {

constexpr int kDraws = 10'000;

// 10,000 draws from a fixed linear congruential sequence, newest first,
// 1440 a day.
const DrawList& History() {
  static const DrawList history = [] {
    DrawList list(kDraws);
    std::uint32_t x = 20240101;
    for (int i = 0; i < kDraws; ++i) {  // i = 0 is the oldest
      std::string code;
      for (int d = 0; d < 5; ++d) {
        x = x * 1103515245u + 12345u;
        code += static_cast<char>('0' + (x >> 16) % 10);
      }
      char issue[32];
      std::snprintf(issue, sizeof issue, "202401%02d-%04d", 1 + i / 1440, 1 + i % 1440);
      list[static_cast<std::size_t>(kDraws - 1 - i)] = DrawRecord{issue, code, "00:00"};
    }
    return list;
  }();
  return history;
}

std::vector<std::string> StartItems() {
  std::vector<std::string> items{Gbk(u8"最近20期"), Gbk(u8"最近40期"), Gbk(u8"最近60期")};
  for (const DrawRecord& draw : History()) items.push_back(draw.issue);
  return items;
}

// The oldest issue: item k >= 3 holds row k - 2, so the last item.
constexpr int kOldestItem = kDraws + 2;

// The layout's defaults: 定位 十位, periods 3, 5 plan digits, its formula.
PlanRunInput Input(const std::vector<std::string>& items) {
  PlanRunInput in;
  in.start = VerificationStart::Over(items);
  PlanSettingsTexts texts;
  texts.start_selection = kOldestItem;
  texts.position = Gbk(u8"十位");
  in.settings = ParsePlanSettings(texts);
  in.formula = "ABC69+985*8D-EE2";
  in.publish = PublishTexts{Gbk(u8"岚栖"), Gbk(u8"对"), Gbk(u8"错"), Gbk(u8"准备..."), "10", Gbk(u8"备注")};
  in.lottery = Gbk(u8"币安比特币分分彩");
  in.issue_label = History().front().issue;
  return in;
}

void BM_PlanRun(benchmark::State& state) {
  const std::vector<std::string> items = StartItems();
  const PlanRunInput in = Input(items);
  for (auto _ : state) {
    const PlanRunResult run = RunPlan(History(), in);
    benchmark::DoNotOptimize(run.report.data());
    if (!run.walked) state.SkipWithError("the run was refused");
  }
}

void BM_PlanRunWithStatistics(benchmark::State& state) {
  const std::vector<std::string> items = StartItems();
  const PlanRunInput in = Input(items);
  std::int32_t finished = 0;
  for (auto _ : state) {
    const PlanRunResult run = RunPlan(History(), in);
    const std::optional<PlanStats> stats = StatsOfRun(History(), in, run);
    benchmark::DoNotOptimize(stats->p_value);
    finished = stats->finished();
  }
  state.counters["plans"] = finished;
}

void BM_PlanRunInWindow(benchmark::State& state) {
  QuietServices services;
  ui::MainWindow window(&services);
  window.show();
  const ui::PlanBoxes& c = window.Panels().plan->Boxes();
  // As a load leaves it: the history announced to the window's source.
  window.History().Announce(std::make_shared<const DrawList>(History()), HistoryChange::kReplaced);
  ui::ClearItems(c.verify_start_combo);
  for (const std::string& item : StartItems()) ui::AddItem(c.verify_start_combo, item);
  ui::SetSelection(c.verify_start_combo, kOldestItem);
  ui::SetSelection(c.position_combo, 1);  // 十位
  ui::SetText(c.periods_edit, "3");
  ui::SetText(c.digits_edit, "5");
  window.findChild<QTabWidget*>(ui::Utf8Text(u8"高级选择夹1"))->setCurrentIndex(2);  // the 统计 page is shown
  QApplication::processEvents();
  for (auto _ : state) {
    window.Panels().plan->RunPlan();
    QApplication::processEvents();  // the page and the report box paint
  }
}

BENCHMARK(BM_PlanRun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(5);
BENCHMARK(BM_PlanRunWithStatistics)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(5);
BENCHMARK(BM_PlanRunInWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(5);

}  // namespace
}  // namespace lt::bench

int main(int argc, char** argv) {
  lt::bench::UseOffscreenPlatformUnlessSet();
  QApplication app(argc, argv);
  lt::bench::MedianReporter reporter;
  if (!lt::bench::RunBenchmarks(argc, argv, reporter)) return 1;

  const double bare = reporter.Median("BM_PlanRun");
  const double with_stats = reporter.Median("BM_PlanRunWithStatistics");
  const double window = reporter.Median("BM_PlanRunInWindow");
  if (bare > 0) std::printf("plan run over 10,000 draws, no statistics: %.2f ms\n", bare);
  if (with_stats > 0) std::printf("plan run with statistics over 10,000 draws: %.2f ms\n", with_stats);
  if (window > 0) {
    std::printf("plan run with statistics in the window (report box and 统计 page filled): %.2f ms\n", window);
  }
  if (bare > 0 && with_stats > 0) std::printf("plan run with statistics / plan run: %.3f\n", with_stats / bare);
  return 0;
}
