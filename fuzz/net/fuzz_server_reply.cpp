// Feeds a URL, a raw response header block and a notice reply through the
// parsing of the server link and checks what must hold for any input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/conversions.h"
#include "net/http_request.h"
#include "net/request_cookies.h"
#include "app/core/welcome.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// False on any control byte below 0x20 or on DEL (0x7f); bytes from 0x80 up pass, so non-ASCII
// cookie values are allowed in the header value.
bool HeaderSafe(const std::string& s) {
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7f) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input is split in order: a URL of up to 512 bytes, a header block of up to 2048, and all
  // the rest as the notice; a short input leaves the later texts empty.
  FuzzedDataProvider in(data, size);
  const std::string url = in.ConsumeRandomLengthString(512);
  const std::string headers = in.ConsumeRandomLengthString(2048);
  const std::string notice = in.ConsumeRemainingBytesAsString();

  const std::string host = lt::UrlHost(url);
  const std::string path = lt::UrlPath(url);
  lt::UrlPort(url);
  Check(host.find('/') == std::string::npos && host.find(':') == std::string::npos);
  Check(host == lt::ToLowerCase(host));
  Check(!path.empty() && path.front() == '/');
  Check(path == "/" || url.ends_with(path));

  lt::CookieStore store;
  // Storing and reading use the same time value, so the outcome depends on the input alone.
  store.StoreFromRawHeaders(host, headers, 1700000000);
  if (headers.size() >= lt::kResponseHeaderBufferSize) Check(store.size() == 0);
  Check(store.size() <= lt::kMaxCookiesPerHost);
  Check(HeaderSafe(store.CookieHeaderValue(host, path, 1700000000)));

  // Applied right after creation, the notice alone decides the state; the only states allowed are
  // kFailed, kReady and kUpdateRequired, each with its own button rules.
  lt::WelcomeLogic logic("http://main.test/", "http://backup.test/");
  logic.OnWelcomeCreated();
  logic.ApplyNotice(notice);
  const lt::WelcomeView& v = logic.View();
  Check(v.server_list_enabled && v.state != lt::WelcomeState::kConnecting);
  switch (v.state) {
    case lt::WelcomeState::kFailed:
    case lt::WelcomeState::kReady:
      Check(v.enter_enabled && !v.closing_ends_program);
      break;
    case lt::WelcomeState::kUpdateRequired:
      Check(!v.enter_enabled && v.closing_ends_program);
      break;
    default:
      Check(false);
  }
  return 0;
}
