// The table-driven GBK codec against glibc's iconv (one conversion
// descriptor kept per direction, as the codec used to do), both ways, on a
// report-like text of Chinese with digits and punctuation, a short label and
// a line with characters outside GBK. The last line of the output is the
// speedup over iconv, decoding and encoding.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/gbk.h"
#include "support/cpu_time_reporter.h"
#include "support/iconv_reference.h"
#include "support/run_benchmarks.h"

namespace {


std::string Utf8Text() {
  std::string line = reinterpret_cast<const char*>(
      u8"第20261213-042期 定位胆 万位 计划 12345 中 第3期｜连中 5 期，最大遗漏 7 期。\r\n");
  std::string text;
  for (int i = 0; i < 40; ++i) text += line;
  text += reinterpret_cast<const char*>(u8"号码 ①②③ 😀 𠀀 ḿ end\r\n");
  return text;
}

const std::string& Utf8Sample() {
  static const std::string text = Utf8Text();
  return text;
}

const std::string& GbkSample() {
  static const std::string text = lt::GbkFromUtf8(Utf8Sample());
  return text;
}

void BM_Utf8FromGbk(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lt::Utf8FromGbk(GbkSample()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(GbkSample().size()));
}
BENCHMARK(BM_Utf8FromGbk);

void BM_Utf8FromGbkIconv(benchmark::State& state) {
  lt::test::IconvReference codec("UTF-8", "GB18030");
  for (auto _ : state) benchmark::DoNotOptimize(codec.Run(GbkSample()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(GbkSample().size()));
}
BENCHMARK(BM_Utf8FromGbkIconv);

void BM_GbkFromUtf8(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lt::GbkFromUtf8(Utf8Sample()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Utf8Sample().size()));
}
BENCHMARK(BM_GbkFromUtf8);

void BM_GbkFromUtf8Iconv(benchmark::State& state) {
  lt::test::IconvReference codec("GB18030", "UTF-8");
  for (auto _ : state) benchmark::DoNotOptimize(codec.Run(Utf8Sample()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Utf8Sample().size()));
}
BENCHMARK(BM_GbkFromUtf8Iconv);

// A short label, as the windows convert them one by one.
void BM_ShortLabelBothWays(benchmark::State& state) {
  const std::string label = reinterpret_cast<const char*>(u8"定位胆");
  for (auto _ : state) benchmark::DoNotOptimize(lt::Utf8FromGbk(lt::GbkFromUtf8(label)));
}
BENCHMARK(BM_ShortLabelBothWays);

}  // namespace

int main(int argc, char** argv) {
  lt::bench::CpuTimeReporter reporter;
  if (!lt::bench::RunBenchmarks(argc, argv, reporter)) return 1;
  std::fflush(stdout);
  const std::optional<double> decode = reporter.Nanoseconds("BM_Utf8FromGbk");
  const std::optional<double> decode_iconv = reporter.Nanoseconds("BM_Utf8FromGbkIconv");
  const std::optional<double> encode = reporter.Nanoseconds("BM_GbkFromUtf8");
  const std::optional<double> encode_iconv = reporter.Nanoseconds("BM_GbkFromUtf8Iconv");
  if (!decode || !decode_iconv || !encode || !encode_iconv || *decode <= 0 || *encode <= 0) {
    std::printf("codec speedup over iconv: n/a (run the four conversion benchmarks)\n");
    return 0;
  }
  std::printf("decode %zu bytes: %.0f ns, iconv %.0f ns; encode %zu bytes: %.0f ns, iconv %.0f ns (CPU time)\n",
              GbkSample().size(), *decode, *decode_iconv, Utf8Sample().size(), *encode, *encode_iconv);
  std::printf("codec speedup over iconv (decode, encode): %.2f, %.2f\n", *decode_iconv / *decode,
              *encode_iconv / *encode);
  return 0;
}
