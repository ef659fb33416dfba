#include "net/http_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "expr/conversions.h"
#include "net/request_cookies.h"

namespace lt {
namespace {

constexpr std::string_view kHttpScheme = "http://";
constexpr int kDefaultPort = 80;
// A reply larger than this is treated as a failed request rather than
// filling memory for the whole time-out.
constexpr std::size_t kMaxBodyBytes = 64u << 20;
constexpr long kMaxRedirects = 20;
// With a wake-capable hook each wait may last long; this bound only limits
// what a lost wake-up could cost.
constexpr std::chrono::milliseconds kWokenWaitSlice{1000};

bool ContainsNoCase(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  if (text.size() < needle.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && AsciiLower(text[i + k]) == AsciiLower(needle[k])) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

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

enum class Verb { kGet, kPost, kUnknown };

Verb VerbOf(std::string_view method) {
  if (method.empty() || method == "GET") return Verb::kGet;
  if (method == "POST") return Verb::kPost;
  return Verb::kUnknown;
}

// The values shared between one HttpRequest call and its RequestThread. Each
// call has its own set; after a time-out the caller drops it and the thread
// that still holds it writes nothing more that anyone reads.
struct RequestSlots {
  // Copied in before the thread starts, read-only afterwards.
  std::string url;
  std::string method;
  std::string proxy;
  std::string headers;
  std::string body;
  long transfer_limit_ms = 0;
  std::string trust_file;  // empty: the system's certificate store

  std::atomic<bool> abort{false};  // polled by the transfer callbacks

  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;       // the thread has ended its request (guarded)
  bool abandoned = false;  // the caller has given up (guarded)
  std::string result;      // guarded
  std::function<void()> wake;  // guarded; cleared by the caller before it returns
};

// What the transfer callbacks collect, private to the thread.
struct Transfer {
  RequestSlots* slots = nullptr;
  std::string body;
  bool body_too_large = false;
  std::string raw_headers;  // of the last response (redirects replace it)
  bool headers_too_long = false;
  bool headers_complete = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->slots->abort.load(std::memory_order_relaxed)) return 0;
  if (t->body.size() + n > kMaxBodyBytes) {
    t->body_too_large = true;
    return 0;
  }
  t->body.append(data, n);
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  const std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {  // a new response begins (interim, redirect, final)
    t->raw_headers.clear();
    t->headers_too_long = false;
    t->headers_complete = false;
  }
  if (!t->headers_too_long) {
    if (t->raw_headers.size() + n >= kResponseHeaderBufferSize) {
      t->headers_too_long = true;
      t->raw_headers.clear();
    } else {
      t->raw_headers.append(line);
    }
  }
  if (line == "\r\n" || line == "\n") t->headers_complete = true;
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->slots->abort.load(std::memory_order_relaxed) ? 1 : 0;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Appends each line of a header text to a transport header list.
bool AppendHeaderLines(std::unique_ptr<curl_slist, SlistDeleter>& list, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    pos = end + 1;
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) return false;
    list.release();
    list.reset(grown);
  }
  return true;
}

// One request, the work of RequestThread. Returns false on failure; `t`
// holds the body and the raw headers of the last response.
bool Perform(RequestSlots& s, Transfer& t) {
  const Verb verb = VerbOf(s.method);
  if (verb == Verb::kUnknown) return false;
  const std::string host = UrlHost(s.url);
  const int port = EffectivePort(UrlPort(s.url));
  const std::string path = UrlPath(s.url);
  if (!PlainHost(host) || port < 0) return false;

  std::string proxy_url;
  const std::string proxy = RemoveAllSpaces(s.proxy);
  if (!proxy.empty()) {
    const std::string proxy_host = UrlHost(proxy);
    const int proxy_port = EffectivePort(UrlPort(proxy));
    if (!PlainHost(proxy_host) || proxy_port < 0) return false;
    proxy_url = "http://" + proxy_host + ":" + IntToText(proxy_port);
  }

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return false;
  CURL* c = curl.get();

  std::string header_text = RequestHeaderText(s.url, s.method, s.headers, s.body);
  if (!HasHeaderLine(header_text, "Cookie")) {
    const std::string cookies = RequestCookies().CookieHeaderValue(host, path);
    if (!cookies.empty()) header_text += "Cookie: " + cookies + "\r\n";
  }
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  if (!AppendHeaderLines(headers, header_text)) return false;
  // The transport adds none of its own Accept or Expect lines, and the length
  // and type of an empty POST body are not sent.
  std::string removals = "Accept:\nExpect:\n";
  if (verb == Verb::kPost && s.body.empty()) removals += "Content-Length:\nContent-Type:\n";
  if (!AppendHeaderLines(headers, removals)) return false;

  const std::string url = "http://" + host + ":" + IntToText(port) + EncodePath(path);
  bool ok = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK;
  // The request itself is always http (the URL is built above); a redirect
  // may lead to https. The allowed protocols bound every transfer, redirects
  // included, so both lists must name https.
  ok = ok && curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
  if (!s.trust_file.empty()) {
    ok = ok && curl_easy_setopt(c, CURLOPT_CAINFO, s.trust_file.c_str()) == CURLE_OK;
  }
  ok = ok && curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_USERAGENT, kRequestUserAgent) == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
  // A direct connection ignores proxy environment variables; a given proxy
  // is used for every host.
  ok = ok && curl_easy_setopt(c, CURLOPT_PROXY, proxy_url.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_NOPROXY, "") == CURLE_OK;
  if (!proxy_url.empty()) {
    ok = ok && curl_easy_setopt(c, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP)) == CURLE_OK;
  }
  ok = ok && curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody) == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_WRITEDATA, &t) == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader) == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_HEADERDATA, &t) == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress) == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t) == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  ok = ok && curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, s.transfer_limit_ms) == CURLE_OK;
  if (verb == Verb::kPost) {
    ok = ok && curl_easy_setopt(c, CURLOPT_POST, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                                static_cast<curl_off_t>(s.body.size())) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_POSTFIELDS, s.body.data()) == CURLE_OK;
  }
  if (!ok) return false;

  return curl_easy_perform(c) == CURLE_OK && !t.body_too_large;
}

// Process-wide bookkeeping. Never destroyed, so that a request thread still
// ending while the process exits finds it intact.
struct RequestRegistry {
  std::atomic<bool> busy{false};
  std::mutex mutex;
  std::string trust_file;  // guarded by mutex
  std::condition_variable threads_ended;
  int live_threads = 0;
};

RequestRegistry& Registry() {
  static RequestRegistry* registry = new RequestRegistry;
  return *registry;
}

void RequestThread(std::shared_ptr<RequestSlots> slots) {
  {
    Transfer t;
    t.slots = slots.get();
    const bool ok = Perform(*slots, t);
    std::lock_guard lock(slots->mutex);
    if (!slots->abandoned) {
      if (t.headers_complete && !t.headers_too_long) {
        RequestCookies().StoreFromRawHeaders(UrlHost(slots->url), t.raw_headers);
      }
      if (ok) slots->result = std::move(t.body);
      slots->done = true;
      if (slots->wake) slots->wake();
      slots->done_cv.notify_all();
    }
  }
  slots.reset();
  RequestRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  --r.live_threads;
  r.threads_ended.notify_all();
}

std::once_flag g_curl_init;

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

std::string HttpRequest(std::string_view url, std::string_view method, std::string_view proxy,
                        std::string_view headers, std::string_view body, int timeout_seconds,
                        const WaitHook& hook) {
  // Control characters in the URL would end up in the Referer line.
  const bool url_has_controls = std::any_of(url.begin(), url.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
  if (url_has_controls) return {};

  RequestRegistry& registry = Registry();
  bool idle = false;
  if (!registry.busy.compare_exchange_strong(idle, true)) return {};
  struct Release {
    RequestRegistry& r;
    ~Release() { r.busy.store(false); }
  } release{registry};

  std::call_once(g_curl_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  const int t = timeout_seconds > 0 ? timeout_seconds : kDefaultRequestTimeoutSeconds;
  const std::chrono::milliseconds limit(static_cast<long long>(t) * 1000);

  auto slots = std::make_shared<RequestSlots>();
  slots->url = std::string(url);
  slots->method = std::string(method);
  slots->proxy = std::string(proxy);
  slots->headers = std::string(headers);
  slots->body = std::string(body);
  // The transport gives up by itself a little after the caller would.
  slots->transfer_limit_ms = static_cast<long>(limit.count()) + 1000;
  slots->wake = hook.wake;
  {
    std::lock_guard lock(registry.mutex);
    slots->trust_file = registry.trust_file;
  }

  const auto start = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(registry.mutex);
    ++registry.live_threads;
  }
  try {
    std::thread(RequestThread, slots).detach();
  } catch (const std::system_error&) {
    std::lock_guard lock(registry.mutex);
    --registry.live_threads;
    registry.threads_ended.notify_all();
    return {};
  }

  for (;;) {
    {
      std::unique_lock lock(slots->mutex);
      if (slots->done) {
        slots->wake = nullptr;
        return std::move(slots->result);
      }
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    if (elapsed > limit) break;
    if (hook.cancel && hook.cancel()) break;
    // Wait until just past the time-out at most.
    const auto remaining = limit - elapsed + std::chrono::milliseconds(1);
    if (hook.wait) {
      const auto slice = hook.wake ? kWokenWaitSlice : kUnwokenWaitSlice;
      hook.wait(std::min(remaining, slice));
    } else {
      std::unique_lock lock(slots->mutex);
      slots->done_cv.wait_for(lock, remaining, [&] { return slots->done; });
    }
  }

  // Time-out or cancelled: abandon the request. Its thread stops its transfer
  // at the next callback and, seeing `abandoned`, leaves the result and
  // cookies alone.
  {
    std::lock_guard lock(slots->mutex);
    slots->abandoned = true;
    slots->wake = nullptr;
  }
  slots->abort.store(true);
  if (hook.wait) hook.wait(std::chrono::milliseconds(0));
  return {};
}

bool RequestInProgress() { return Registry().busy.load(); }

bool WaitForRequestThreads(std::chrono::milliseconds limit) {
  RequestRegistry& r = Registry();
  std::unique_lock lock(r.mutex);
  return r.threads_ended.wait_for(lock, limit, [&] { return r.live_threads == 0; });
}

void ClearRequestCookies() { RequestCookies().Clear(); }

void SetRequestTrustFile(std::string pem_path) {
  RequestRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  r.trust_file = std::move(pem_path);
}

}  // namespace lt
