#include "net/http_request.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/ascii_case.h"
#include "base/conversions.h"
#include "net/request_cookies.h"
#include "transport/http_transport.h"

namespace lt {
namespace {

constexpr std::string_view kHttpScheme = "http://";
constexpr int kDefaultPort = 80;
constexpr long kMaxRedirects = 20;

// Whether a header text has a line for the header `name`.
bool HasHeaderLine(std::string_view text, std::string_view name) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.size() > name.size() && line[name.size()] == ':' &&
        ContainsNoCase(line.substr(0, name.size()), name)) {
      return true;
    }
  }
  return false;
}

// The host part: after "http://" up to the next "/", otherwise up to the first
// "/"; the whole rest when there is no "/".
std::string_view HostPart(std::string_view url) {
  std::string_view rest = url;
  if (url.size() >= kHttpScheme.size() &&
      ToLowerCase(url.substr(0, kHttpScheme.size())) == kHttpScheme) {
    rest = url.substr(kHttpScheme.size());
  }
  return rest.substr(0, rest.find('/'));
}

// A host that goes into a URL for the transport untouched: letters, digits,
// dots, hyphens and underscores only, so nothing in it can be read as user
// information, a port, a query or a fragment.
bool PlainHost(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
  });
}

// The port to connect to; 0 (a ":" followed by no number) means the default
// port, as the platform's HTTP facility treats it. -1 when out of range.
int EffectivePort(int port) {
  if (port == 0) return kDefaultPort;
  if (port < 0 || port > 65535) return -1;
  return port;
}

// The path as the transport's URL parser must see it: bytes it would reject
// or reinterpret (controls, blanks, non-ASCII, "#") are percent-encoded; the
// rest, the query included, goes on the request line unchanged.
std::string EncodePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7f || c == '#' || c == '"' || c == '<' || c == '>' || c == '\\' ||
        c == '^' || c == '`' || c == '{' || c == '|' || c == '}') {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0f];
    } else {
      out += c;
    }
  }
  return out;
}

// The lower-case host of a URL the transport followed ("http://" or
// "https://", as it writes them), without user information and port.
std::string ResponseHost(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  url = url.substr(0, url.find_first_of("/?#"));
  const auto at = url.rfind('@');
  if (at != std::string_view::npos) url.remove_prefix(at + 1);
  if (url.starts_with('[')) return ToLowerCase(url.substr(0, url.find(']') + 1));
  return ToLowerCase(url.substr(0, url.find(':')));
}

enum class Verb { kGet, kPost, kUnknown };

Verb VerbOf(std::string_view method) {
  if (method.empty() || method == "GET") return Verb::kGet;
  if (method == "POST") return Verb::kPost;
  return Verb::kUnknown;
}

// The values shared between one request and its thread. Each request has
// its own set; after it is abandoned the thread that still holds it writes
// nothing more that anyone reads.
struct RequestSlots {
  // Copied in before the thread starts, read-only afterwards.
  std::string url;
  std::string method;
  std::string proxy;
  std::string headers;
  std::string body;
  long transfer_limit_ms = 0;
  std::size_t reply_limit = 0;  // 0: the whole body (up to the transport's cap)
  std::string trust_file;  // empty: the system's certificate store

  std::atomic<bool> abort{false};  // cancels the transfer

  std::mutex mutex;
  bool ended = false;      // the thread has ended its request (guarded)
  bool abandoned = false;  // the caller has given up (guarded)
  bool holds_slot = true;  // the routine's one request slot is still held (guarded)
  RequestRoutine::Done done;  // guarded; dropped once abandoned
};

// Appends each non-blank line of a header text, without its line end, to
// the transfer's header lines.
void AppendHeaderLines(std::vector<std::string>& lines, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    pos = end + 1;
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    lines.push_back(std::move(line));
  }
}

// The transfer of one request; nullopt when the request is refused before
// anything is sent (unknown method, a host, port or proxy that cannot be
// used).
std::optional<HttpTransfer> TransferOf(const RequestSlots& s, const CookieStore& cookies) {
  const Verb verb = VerbOf(s.method);
  if (verb == Verb::kUnknown) return std::nullopt;
  const std::string host = UrlHost(s.url);
  const int port = EffectivePort(UrlPort(s.url));
  const std::string path = UrlPath(s.url);
  if (!PlainHost(host) || port < 0) return std::nullopt;

  std::string proxy_url;
  const std::string proxy = RemoveAllSpaces(s.proxy);
  if (!proxy.empty()) {
    const std::string proxy_host = UrlHost(proxy);
    const int proxy_port = EffectivePort(UrlPort(proxy));
    if (!PlainHost(proxy_host) || proxy_port < 0) return std::nullopt;
    proxy_url = "http://" + proxy_host + ":" + IntToText(proxy_port);
  }

  HttpTransfer t;
  // The request itself is always http (the URL is built here); a redirect
  // may lead to https.
  t.url = "http://" + host + ":" + IntToText(port) + EncodePath(path);
  t.method = verb == Verb::kPost ? HttpMethod::kPost : HttpMethod::kGet;
  if (verb == Verb::kPost) t.body = s.body;

  std::string header_text = RequestHeaderText(s.url, s.method, s.headers, s.body);
  if (!HasHeaderLine(header_text, "Cookie")) {
    const std::string cookie_line = cookies.CookieHeaderValue(host, path);
    if (!cookie_line.empty()) header_text += "Cookie: " + cookie_line + "\r\n";
  }
  AppendHeaderLines(t.headers, header_text);
  // The transport adds none of its own Accept or Expect lines, and the length
  // and type of an empty POST body are not sent.
  std::string removals = "Accept:\nExpect:\n";
  if (verb == Verb::kPost && s.body.empty()) removals += "Content-Length:\nContent-Type:\n";
  AppendHeaderLines(t.headers, removals);

  t.limits.total_time = std::chrono::milliseconds(s.transfer_limit_ms);
  if (s.reply_limit > 0) {
    t.limits.max_body_bytes = s.reply_limit;
    t.limits.cut_body = true;
  }
  // A reply larger than the transport's cap (kMaxHttpBodyBytes) fails the
  // request rather than filling memory for the whole time-out.
  t.max_redirects = kMaxRedirects;
  t.ca_file = s.trust_file;
  // A direct connection ignores proxy environment variables; a given proxy
  // is used for every host.
  t.proxy = proxy_url;
  t.path_as_is = true;
  t.http_1_1_only = true;
  t.keep_response_headers = true;
  t.max_header_bytes = kResponseHeaderBufferSize;
  return t;
}

}  // namespace

// The routine's state. Request threads hold it too, so that one still ending
// after the routine has gone finds it intact.
struct RequestRoutine::State {
  std::atomic<bool> busy{false};  // the one request slot
  CookieStore cookies;
  std::mutex mutex;
  std::string trust_file;  // guarded by mutex
  std::condition_variable threads_ended;
  int live_threads = 0;  // guarded by mutex
};

namespace {

// Frees the routine's request slot held by `slots`, once. Called with the
// slots' mutex held.
void FreeSlot(RequestRoutine::State& state, RequestSlots& slots) {
  if (!slots.holds_slot) return;
  slots.holds_slot = false;
  state.busy.store(false);
}

void RequestThread(std::shared_ptr<RequestRoutine::State> state, std::shared_ptr<RequestSlots> slots) {
  {
    HttpOutcome outcome;
    if (const std::optional<HttpTransfer> transfer = TransferOf(*slots, state->cookies)) {
      outcome = PerformHttp(*transfer, &slots->abort);
    }
    std::lock_guard lock(slots->mutex);
    if (!slots->abandoned) {
      // Each response's cookies belong to the host that sent it: a redirect
      // target's cookies are not the first host's.
      for (const HttpOutcome::ResponseHead& head : outcome.responses) {
        if (head.complete && !head.too_long) state->cookies.StoreFromRawHeaders(ResponseHost(head.url), head.headers);
      }
      slots->ended = true;
      FreeSlot(*state, *slots);
      // Under the lock: Abandon returns only once this call has ended.
      if (slots->done) slots->done(outcome.complete ? std::move(outcome.body) : std::string());
      slots->done = nullptr;
    }
  }
  slots.reset();
  std::lock_guard lock(state->mutex);
  --state->live_threads;
  state->threads_ended.notify_all();
}

class PendingSlots : public PendingRequest {
 public:
  PendingSlots(std::shared_ptr<RequestRoutine::State> state, std::shared_ptr<RequestSlots> slots)
      : state_(std::move(state)), slots_(std::move(slots)) {}

  void Abandon() override {
    {
      std::lock_guard lock(slots_->mutex);
      if (slots_->ended || slots_->abandoned) {
        FreeSlot(*state_, *slots_);
        return;
      }
      slots_->abandoned = true;
      slots_->done = nullptr;
      FreeSlot(*state_, *slots_);
    }
    // The thread stops its transfer at the next callback and, seeing
    // `abandoned`, leaves the cookies alone.
    slots_->abort.store(true);
  }

 private:
  std::shared_ptr<RequestRoutine::State> state_;
  std::shared_ptr<RequestSlots> slots_;
};

// Starts the request's thread; null when it is refused before it starts.
std::shared_ptr<PendingSlots> Launch(const std::shared_ptr<RequestRoutine::State>& state, RequestCall call,
                                     RequestRoutine::Done done, long transfer_limit_ms) {
  // Control characters in the URL would end up in the Referer line.
  const bool url_has_controls = std::any_of(call.url.begin(), call.url.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
  if (url_has_controls) return nullptr;
  bool idle = false;
  if (!state->busy.compare_exchange_strong(idle, true)) return nullptr;

  auto slots = std::make_shared<RequestSlots>();
  slots->url = std::move(call.url);
  slots->method = std::move(call.method);
  slots->proxy = std::move(call.proxy);
  slots->headers = std::move(call.headers);
  slots->body = std::move(call.body);
  slots->transfer_limit_ms = transfer_limit_ms;
  slots->reply_limit = call.reply_limit;
  slots->done = std::move(done);
  {
    std::lock_guard lock(state->mutex);
    slots->trust_file = state->trust_file;
    ++state->live_threads;
  }
  try {
    std::thread(RequestThread, state, slots).detach();
  } catch (const std::system_error&) {
    {
      std::lock_guard lock(state->mutex);
      --state->live_threads;
      state->threads_ended.notify_all();
    }
    state->busy.store(false);
    return nullptr;
  }
  return std::make_shared<PendingSlots>(state, std::move(slots));
}

std::chrono::milliseconds TimeLimit(int timeout_seconds) {
  const int t = timeout_seconds > 0 ? timeout_seconds : kDefaultRequestTimeoutSeconds;
  return std::chrono::milliseconds(static_cast<long long>(t) * 1000);
}

}  // namespace

std::string UrlHost(std::string_view url) {
  std::string_view part = HostPart(url);
  return ToLowerCase(part.substr(0, part.find(':')));
}

int UrlPort(std::string_view url) {
  const std::string_view part = HostPart(url);
  const auto colon = part.find(':');
  if (colon == std::string_view::npos) return kDefaultPort;
  return TruncateToInteger(TextToNumber(part.substr(colon + 1)));
}

std::string UrlPath(std::string_view url) {
  const std::string host = UrlHost(url);
  const std::string lower = ToLowerCase(url);
  // The host is looked for after the scheme, so that a host such as "h" or
  // "tp" is not found inside "http://" itself.
  const std::size_t from = lower.starts_with(kHttpScheme) ? kHttpScheme.size() : 0;
  const auto at = lower.find(host, from);
  if (at == std::string::npos) return "/";
  const auto slash = url.find('/', at);
  if (slash == std::string_view::npos) return "/";
  return std::string(url.substr(slash));
}

std::string RequestHeaderText(std::string_view url, std::string_view method,
                              std::string_view headers, std::string_view body) {
  std::string text(headers);
  if (!ContainsNoCase(text, "Accept: ")) {
    text += "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
            "application/x-shockwave-flash, application/vnd.ms-excel, "
            "application/vnd.ms-powerpoint, application/msword, */*\r\n";
  }
  if (!ContainsNoCase(text, "Referer: ")) {
    text += "Referer: ";
    text += url;
    text += "\r\n";
  }
  if (!ContainsNoCase(text, "Accept-Language: ")) text += "Accept-Language: zh-cn\r\n";
  if (!ContainsNoCase(text, "Cache-Control: ")) text += "Cache-Control: no-cache\r\n";
  if (!ContainsNoCase(text, "Pragma: ")) text += "Pragma: no-cache\r\n";
  if (method == "POST" && !body.empty() && !ContainsNoCase(text, "Content-Type: ")) {
    text += "Content-Type: application/x-www-form-urlencoded\r\n";
  }
  return text;
}

RequestRoutine::RequestRoutine() : state_(std::make_shared<State>()) {}

RequestRoutine::~RequestRoutine() = default;

std::shared_ptr<PendingRequest> RequestRoutine::Start(RequestCall call, Done done) {
  const long limit = static_cast<long>(TimeLimit(call.timeout_seconds).count());
  return Launch(state_, std::move(call), std::move(done), limit);
}

bool RequestRoutine::InProgress() const { return state_->busy.load(); }

bool RequestRoutine::WaitForThreads(std::chrono::milliseconds limit) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  return s.threads_ended.wait_for(lock, limit, [&] { return s.live_threads == 0; });
}

void RequestRoutine::SetTrustFile(std::string pem_path) {
  std::lock_guard lock(state_->mutex);
  state_->trust_file = std::move(pem_path);
}

}  // namespace lt
