// Command fetch: one history reply of the draw data service, as the program's
// loader reads it, written unchanged to standard output. The other commands
// read saved replies; this is where plan-cli talks to a service.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/gbk.h"
#include "feed/draw_service.h"
#include "feed/feed_notice.h"
#include "feed/history_scan.h"
#include "feed/http_file_read.h"
#include "feed/lottery_catalogue.h"
#include "net/server_address.h"
#include "ops.h"

namespace lt {

namespace {

// Printed by FetchUsage whenever the command line cannot be read, before any request is made.
constexpr const char8_t* kFetchUsage =
    u8"usage: plan-cli fetch [--draw-service URL] [--timeout SECONDS] LOTTERY\n"
    u8"  LOTTERY         a catalogue code (BABTCFFC) or name (币安比特币分分彩)\n"
    u8"  --draw-service  base address of the draw data service, http:// or https://\n"
    u8"                  (default: the build's, as the program uses)\n"
    u8"  --timeout       longest time for the whole fetch, 1 to 86400 seconds\n"
    u8"                  (default: 120)\n"
    u8"Writes the service's reply to standard output, for the commands that read a\n"
    u8"saved reply (report, search). When the fetch fails (no reply, a status other\n"
    u8"than 2xx, the time limit, a reply without a draw record) nothing is written,\n"
    u8"the reason goes to standard error and the exit code is 1.\n";

// The total time of the fetch when --timeout is absent; TimeoutSeconds accepts values up to
// kMaxFetchSeconds.
constexpr int kDefaultFetchSeconds = 120;
constexpr int kMaxFetchSeconds = 86400;

int FetchUsage() {
  std::fputs(reinterpret_cast<const char*>(kFetchUsage), stderr);
  return 2;
}

// The service code of `lottery`: a catalogue code as given, or the code of a
// catalogue name; empty when it is neither.
std::string CatalogueCode(std::string_view lottery) {
  // An exact catalogue code is matched first. Anything else goes to the name lookup, which needs
  // the name in GBK, and its empty result means no lottery.
  for (const LotteryKind& kind : LotteryCatalogue()) {
    if (kind.code == lottery) return kind.code;
  }
  return LookupLotteryCode(GbkFromUtf8(lottery));
}

// Whole seconds from 1 to kMaxFetchSeconds; 0 for anything else.
int TimeoutSeconds(std::string_view text) {
  int seconds = 0;
  // from_chars must consume the whole text, so "30s", " 30" or "" give 0, and a value past int's
  // range fails too. 0 serves as the failure value because zero seconds is itself out of range.
  // Example: "86400" gives 86400, while "86401" and "-5" give 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return seconds >= 1 && seconds <= kMaxFetchSeconds ? seconds : 0;
}

int FetchCommand(int argc, char** argv) {
  std::string base_url(DrawServiceBaseUrl());
  int timeout_seconds = kDefaultFetchSeconds;
  const char* lottery = nullptr;
  // Options and the single LOTTERY operand may come in any order. A repeated option overrides the
  // earlier one, and a second operand or an unknown option beginning with -- is refused.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--timeout") {
      if (i + 1 >= argc) return FetchUsage();
      timeout_seconds = TimeoutSeconds(argv[++i]);
      if (timeout_seconds == 0) {
        std::fprintf(stderr, "plan-cli: --timeout: %s is not a number of seconds from 1 to %d\n", argv[i],
                     kMaxFetchSeconds);
        return 2;
      }
    } else if (argument == "--draw-service") {
      if (i + 1 >= argc) return FetchUsage();
      const std::string url = argv[++i];
      // The address is checked to be http or https before use. A trailing slash is removed, so
      // base_url never ends in one.
      const std::string problem = ServerAddressProblem(url, AddressSchemes::kHttpOrHttps);
      if (!problem.empty()) {
        std::fprintf(stderr, "plan-cli: --draw-service: %s\n", problem.c_str());
        return 2;
      }
      base_url = WithoutTrailingSlash(url);
    } else if (argument.starts_with("--") || lottery != nullptr) {
      return FetchUsage();
    } else {
      lottery = argv[i];
    }
  }
  if (lottery == nullptr) return FetchUsage();
  const std::string code = CatalogueCode(lottery);
  if (code.empty()) {
    std::fprintf(stderr, "plan-cli: %s is no lottery of the catalogue\n", lottery);
    return 2;
  }
  HttpReadOptions options;
  options.total_time = std::chrono::seconds(timeout_seconds);
  const HttpFileReply reply = HttpFileRead(DrawRequestUrl(base_url, code), options);
  // The problem is judged from the reply together with a scan of its body, so a 2xx reply without
  // a draw record fails too. The body is written only when there is no problem at all.
  const std::string problem = ReadProblem(reply, ScanHistory(reply.body));
  if (!problem.empty()) {
    // problem is GBK and is converted; base_url is printed as given or as the build's default.
    std::fprintf(stderr, "plan-cli: fetch from %s failed: %s\n", base_url.c_str(), Utf8FromGbk(problem).c_str());
    return 1;
  }
  std::fwrite(reply.body.data(), 1, reply.body.size(), stdout);
  // A failing flush after the write turns into exit code 1, so a short write is not reported as
  // success.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

void RegisterFetchOps(OpTable&, CommandTable& commands) { commands["fetch"] = FetchCommand; }

}  // namespace lt
