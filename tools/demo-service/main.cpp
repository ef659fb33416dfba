// demo-service: the bundled local draw data service and announcement server.
//
//   demo-service [--port N] [--records N] [--notice-version TEXT] [--mandatory]
//
// Listens on 127.0.0.1 only. Ends on Ctrl+C or SIGTERM (stop_signal.h).
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "demo_service.h"
#include "stop_signal.h"

namespace {

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: demo-service [--port N] [--records N] [--notice-version TEXT] [--mandatory]\n"
               "  --port N               port on 127.0.0.1 (default %d)\n"
               "  --records N            draws in each history reply (default %d)\n"
               "  --notice-version TEXT  version the announcement notice offers (default 1.1.0)\n"
               "  --mandatory            the notice demands the update\n",
               LT_DEMO_PORT, lt::demo::kDefaultRecordCount);
}

// Accepts only a whole base-10 number in [low, high]. Empty text, trailing characters as in "80x",
// or an out-of-range value such as port "0" gives false. value is written even on failure, but
// callers use it only after true.
bool ReadCount(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  long port = LT_DEMO_PORT;
  lt::demo::ServiceOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    long value = 0;
    // A known option whose value is missing or rejected fails this test and falls to the last
    // branch, so "--port 0" is reported as a bad argument with exit code 2.
    if (arg == "--port" && has_value && ReadCount(argv[i + 1], 1, 65535, value)) {
      port = value;
      ++i;
    } else if (arg == "--records" && has_value && ReadCount(argv[i + 1], 0, 1000000, value)) {
      options.record_count = static_cast<int>(value);
      ++i;
    } else if (arg == "--notice-version" && has_value) {
      // Any next word is taken as the version, even one that starts with "--".
      options.notice.version = argv[++i];
    } else if (arg == "--mandatory") {
      options.notice.mandatory = true;
    } else if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "demo-service: bad argument '%s'\n", argv[i]);
      PrintUsage(stderr);
      return 2;
    }
  }

  // server is declared before stop_signal, so it is destroyed after it. The stop callback holds a
  // reference to server, and the StopSignal destructor ends its waiting thread before server goes.
  httplib::Server server;
  // Taken by a thread of its own, made before the server starts any.
  const lt::demo::StopSignal stop_signal([&server] { server.stop(); });
  lt::demo::AddRoutes(server, options);
  if (!server.bind_to_port("127.0.0.1", static_cast<int>(port))) {
    std::fprintf(stderr, "demo-service: cannot listen on 127.0.0.1:%ld\n", port);
    return 1;
  }
  std::printf("demo-service listening on http://127.0.0.1:%ld\n", port);
  // The line is flushed so it shows at once when stdout is a pipe, because listen_after_bind
  // blocks until server.stop() runs.
  std::fflush(stdout);
  const bool ok = server.listen_after_bind();
  return ok ? 0 : 1;
}
