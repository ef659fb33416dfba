// The archive's speed: storing a load of 100,000 draws, reading the newest
// 10,000 draws of a lottery out of 1,000,000, and bringing the forward
// records of 100 tracked formulas up to date after a new draw (goal: 50 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/draw_archive.h"
#include "archive/tracked_formulas.h"
#include "base/gbk.h"
#include "support/median_reporter.h"
#include "support/run_benchmarks.h"
#include "base/process_id.h"

namespace lt::bench {
namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() / ("archive-bench-" + std::to_string(lt::CurrentProcessId()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

// Draw number i (0 is the oldest) of a lottery drawing every minute, with
// its issue DATE-NNNN and full time; newest first when listed.
DrawRecord NumberedDraw(std::int64_t i, std::uint32_t& x) {
  const std::int64_t day = i / 1440;
  const std::int64_t minute = i % 1440;
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", static_cast<int>(2000 + day / 372),
                static_cast<int>(1 + day / 31 % 12), static_cast<int>(1 + day % 31));
  char issue[32];
  std::snprintf(issue, sizeof issue, "%s-%04d", date, static_cast<int>(minute + 1));
  char time[32];
  std::snprintf(time, sizeof time, "%.4s-%.2s-%.2s %02d:%02d:00", date, date + 4, date + 6,
                static_cast<int>(minute / 60), static_cast<int>(minute % 60));
  std::string code;
  for (int d = 0; d < 5; ++d) {
    x = x * 1103515245u + 12345u;
    code += static_cast<char>('0' + (x >> 16) % 10);
  }
  return DrawRecord{issue, code, std::string(time + 11, 5), time};
}

DrawList Draws(std::int64_t count, std::uint32_t seed) {
  DrawList draws(static_cast<std::size_t>(count));
  std::uint32_t x = seed;
  for (std::int64_t i = 0; i < count; ++i) draws[static_cast<std::size_t>(count - 1 - i)] = NumberedDraw(i, x);
  return draws;
}

void BM_Store100000(benchmark::State& state) {
  const DrawList draws = Draws(100'000, 1);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path path = Folder() / ("store-" + std::to_string(round++) + ".db");
    DrawArchive archive;
    archive.Open(path);
    state.ResumeTiming();
    const StoreResult stored = archive.Store("BABTCFFC", draws, DrawSource::kLoad);
    if (stored.added != draws.size()) state.SkipWithError("not every draw was stored");
    state.PauseTiming();
    archive.Close();
    fs::remove(path);
    state.ResumeTiming();
  }
}

// One archive of 1,000,000 draws of a lottery (and a few of another), made
// once.
DrawArchive g_million;

DrawArchive& Million() {
  if (!g_million.IsOpen()) {
    g_million.Open(Folder() / "million.db");
    g_million.Store("BABTCFFC", Draws(1'000'000, 2), DrawSource::kLoad);
    g_million.Store("OTHER", Draws(20'000, 3), DrawSource::kLoad);
  }
  return g_million;
}

void BM_ReadNewest10000Of1000000(benchmark::State& state) {
  DrawArchive& archive = Million();
  for (auto _ : state) {
    const DrawList newest = archive.Newest("BABTCFFC", 10'000);
    benchmark::DoNotOptimize(newest.data());
    if (newest.size() != 10'000) state.SkipWithError("not 10,000 draws read");
  }
}

// 100 tracked formulas over an archive of 10,000 draws; each iteration a new
// live draw is stored and every record brought up to date.
void BM_ForwardRecordsAfterADraw(benchmark::State& state) {
  const fs::path path = Folder() / "tracked.db";
  DrawArchive archive;
  archive.Open(path);
  const DrawList all = Draws(12'000, 4);
  const std::size_t first = 2'000;  // all[first] is the newest draw at the start
  archive.Store("BABTCFFC", DrawList(all.begin() + first, all.end()), DrawSource::kLoad);
  const char* const formulas[] = {"ABC69+985*8D-EE2", "A*7+BC2", "E-D+99", "ABCDE*3", "B+C+D"};
  for (int i = 0; i < 100; ++i) {
    const TrackedKey key{"BABTCFFC", formulas[i % 5], PlanType::kDingwei, Gbk(u8"个位"), 1 + i / 50, 1 + i / 5 % 10};
    TrackFormula(archive, key, all[first]);
  }
  UpdateForwardRecords(archive, "BABTCFFC");
  std::size_t next = first;
  std::size_t changed = 0;
  for (auto _ : state) {
    if (next == 0) {
      state.SkipWithError("out of draws");
      break;
    }
    --next;
    archive.Store("BABTCFFC", {all[next]}, DrawSource::kLive);
    changed = UpdateForwardRecords(archive, "BABTCFFC");
  }
  state.counters["records_changed"] = static_cast<double>(changed);
  archive.Close();
  fs::remove(path);
}

BENCHMARK(BM_Store100000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_ReadNewest10000Of1000000)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_ForwardRecordsAfterADraw)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(3);

}  // namespace
}  // namespace lt::bench

int main(int argc, char** argv) {
  lt::bench::MedianReporter reporter;
  const bool ran = lt::bench::RunBenchmarks(argc, argv, reporter);
  lt::bench::g_million.Close();
  std::filesystem::remove_all(lt::bench::Folder());
  if (!ran) return 1;

  const double store = reporter.Median("BM_Store100000");
  const double read = reporter.Median("BM_ReadNewest10000Of1000000");
  const double forward = reporter.Median("BM_ForwardRecordsAfterADraw");
  if (store > 0) std::printf("archive: 100,000 draws stored in %.1f ms\n", store);
  if (read > 0) std::printf("archive: newest 10,000 of 1,000,000 read in %.1f ms\n", read);
  if (forward > 0) {
    std::printf("forward records of 100 tracked formulas after a draw: %.2f ms (goal 50 ms)\n", forward);
    std::printf("forward records after a draw / goal: %.3f\n", forward / 50.0);
  }
  return 0;
}
