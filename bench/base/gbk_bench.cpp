// The table-driven GBK codec against glibc's iconv (one conversion
// descriptor kept per direction, as the codec used to do), both ways, on a
// report-like text of Chinese with digits and punctuation, a short label and
// a line with characters outside GBK. The last line of the output is the
// speedup over iconv, decoding and encoding.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/gbk.h"
#include "support/cpu_time_reporter.h"
#include "support/run_benchmarks.h"

namespace {

class IconvCodec {
 public:
  IconvCodec(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvCodec() { iconv_close(cd_); }
  IconvCodec(const IconvCodec&) = delete;
  IconvCodec& operator=(const IconvCodec&) = delete;

  std::string Run(std::string_view in) {
    std::string out(in.size() * 2 + 16, '\0');
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    std::size_t used = 0;
    while (src_left > 0) {
      char* dst = out.data() + used;
      std::size_t dst_left = out.size() - used;
      const std::size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      used = out.size() - dst_left;
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      if (used == out.size()) out.resize(out.size() * 2);
      out[used++] = '?';
      ++src;
      --src_left;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
};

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
  IconvCodec codec("UTF-8", "GB18030");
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
  IconvCodec codec("GB18030", "UTF-8");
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
