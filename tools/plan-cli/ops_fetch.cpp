// Command fetch: one history reply of the draw data service, as the program's
// loader reads it, written unchanged to standard output. The other commands
// read saved replies; this is where plan-cli talks to a service.
#include <cstdio>
#include <string>
#include <string_view>

#include "base/gbk.h"
#include "feed/draw_service.h"
#include "feed/http_file_read.h"
#include "feed/lottery_catalogue.h"
#include "net/server_address.h"
#include "ops.h"

namespace lt {

namespace {

constexpr const char8_t* kFetchUsage =
    u8"usage: plan-cli fetch [--draw-service URL] LOTTERY\n"
    u8"  LOTTERY         a catalogue code (BABTCFFC) or name (币安比特币分分彩)\n"
    u8"  --draw-service  base address of the draw data service, http:// or https://\n"
    u8"                  (default: the build's, as the program uses)\n"
    u8"Writes the service's reply to standard output, for the commands that read a\n"
    u8"saved reply (report, search). Exit code 1 when nothing could be read.\n";

int FetchUsage() {
  std::fputs(reinterpret_cast<const char*>(kFetchUsage), stderr);
  return 2;
}

// The service code of `lottery`: a catalogue code as given, or the code of a
// catalogue name; empty when it is neither.
std::string CatalogueCode(std::string_view lottery) {
  for (const LotteryKind& kind : LotteryCatalogue()) {
    if (kind.code == lottery) return kind.code;
  }
  return LookupLotteryCode(GbkFromUtf8(lottery));
}

int FetchCommand(int argc, char** argv) {
  std::string base_url(DrawServiceBaseUrl());
  const char* lottery = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--draw-service") {
      if (i + 1 >= argc) return FetchUsage();
      const std::string url = argv[++i];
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
  const std::string reply = HttpFileRead(DrawRequestUrl(base_url, code));
  if (reply.empty()) {
    std::fprintf(stderr, "plan-cli: nothing read from %s\n", base_url.c_str());
    return 1;
  }
  std::fwrite(reply.data(), 1, reply.size(), stdout);
  return 0;
}

}  // namespace

void RegisterFetchOps(OpTable&, CommandTable& commands) { commands["fetch"] = FetchCommand; }

}  // namespace lt
