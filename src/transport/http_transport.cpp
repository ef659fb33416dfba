/*
 * Runs one blocking HTTP or HTTPS transfer through libcurl. PerformHttp starts libcurl once per
 * process and builds the header list. Configure then sets the options along with the body, header
 * and progress callbacks, which all write into one Collector. After the perform call the result is
 * classified: a transfer that stopped on purpose counts as complete, and anything else maps to an
 * HttpFailure. The optional atomic flag cancels the transfer from another thread; the body and
 * progress callbacks check it. The returned body is kept only when the transfer is complete.
 */
#include "transport/http_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace lt {
namespace {

void InitCurlOnce() {
  static std::once_flag once;
  // The process keeps libcurl initialised until it ends; transfers still
  // running at exit (abandoned requests, feed workers) must not find it
  // cleaned up under them.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A null flag means the transfer is never cancelled.
bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// What the callbacks of one transfer collect.
struct Collector {
  const HttpTransfer* transfer = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  CURL* easy = nullptr;
  HttpOutcome outcome;
  // Set when the body callback stopped at a zero byte; the write error libcurl then reports still
  // counts as a complete transfer.
  bool zero_byte_seen = false;
  // Set when the body was truncated at max_body_bytes; like a zero byte, this makes the resulting
  // write error count as complete.
  bool body_cut = false;
};

// Returning fewer bytes than were given makes libcurl abort with CURLE_WRITE_ERROR; PerformHttp
// reads the flags set here to decide what that abort meant.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* c = static_cast<Collector*>(user);
  const std::size_t bytes = size * count;
  if (Cancelled(c->cancel)) return 0;  // aborts the transfer
  std::string_view kept(data, bytes);
  std::size_t zero = std::string_view::npos;
  if (c->transfer->stop_at_zero_byte) {
    zero = kept.find('\0');
    kept = kept.substr(0, zero);
  }
  const std::size_t limit = c->transfer->limits.max_body_bytes;
  // With a limit of 100, 90 bytes kept and a chunk of 20, cut_body keeps 10 more bytes. Without
  // cut_body the transfer fails as too long.
  if (c->outcome.body.size() + kept.size() > limit) {
    if (c->transfer->limits.cut_body) {
      // Keep what fits and stop reading: the rest is dropped unread.
      c->outcome.body.append(kept.substr(0, limit - c->outcome.body.size()));
      c->body_cut = true;
    } else {
      c->outcome.body_too_long = true;
    }
    return 0;
  }
  c->outcome.body.append(kept);
  if (zero != std::string_view::npos) {
    // Nothing after the first zero byte is used: stop reading here.
    c->zero_byte_seen = true;
    return 0;
  }
  return bytes;
}

// Called once per header line. A status line begins a new ResponseHead for an interim, redirect or
// final response. Header text is gathered up to max_header_bytes; past that it is dropped and
// flagged until the next response begins.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* c = static_cast<Collector*>(user);
  const std::size_t bytes = size * count;
  HttpOutcome& o = c->outcome;
  const std::string_view line(data, bytes);
  if (line.starts_with("HTTP/")) {  // a new response begins (interim, redirect, final)
    o.response_headers.clear();
    o.headers_too_long = false;
    o.headers_complete = false;
    // The URL this response answers: after a redirect, the one redirected to.
    HttpOutcome::ResponseHead& head = o.responses.emplace_back();
    char* url = nullptr;
    if (curl_easy_getinfo(c->easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url != nullptr) head.url = url;
  }
  if (!o.headers_too_long) {
    // The comparison uses >=, so the gathered headers must stay strictly below the limit.
    if (o.response_headers.size() + bytes >= c->transfer->max_header_bytes) {
      o.headers_too_long = true;
      o.response_headers.clear();
    } else {
      o.response_headers.append(line);
    }
  }
  // A blank line ends the response head.
  if (line == "\r\n" || line == "\n") o.headers_complete = true;
  if (!o.responses.empty()) {
    HttpOutcome::ResponseHead& head = o.responses.back();
    // Every line refreshes the latest record, so it shows the head as far as it has arrived.
    head.headers = o.response_headers;
    head.complete = o.headers_complete;
    head.too_long = o.headers_too_long;
  }
  return bytes;
}

// A nonzero return aborts the transfer; PerformHttp then reports it as cancelled, because the flag
// is set.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return Cancelled(static_cast<const Collector*>(user)->cancel) ? 1 : 0;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Sets every option of `transfer` on `h`; false when one is refused.
bool Configure(CURL* h, const HttpTransfer& transfer, curl_slist* headers, Collector& collector) {
  const HttpLimits& limits = transfer.limits;
  bool ok = true;
  const auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(h, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, transfer.url.c_str());
  // The allowed protocols bound every transfer, redirects included.
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, transfer.max_redirects > 0 ? 1L : 0L);
  set(CURLOPT_MAXREDIRS, transfer.max_redirects);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!transfer.ca_file.empty()) set(CURLOPT_CAINFO, transfer.ca_file.c_str());
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_USERAGENT, kHttpUserAgent);
  set(CURLOPT_HTTPHEADER, headers);
  if (transfer.path_as_is) set(CURLOPT_PATH_AS_IS, 1L);
  if (transfer.http_1_1_only) set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  if (transfer.fresh_connection) {
    set(CURLOPT_FRESH_CONNECT, 1L);
    set(CURLOPT_FORBID_REUSE, 1L);
  }
  if (transfer.proxy.has_value()) {
    set(CURLOPT_PROXY, transfer.proxy->c_str());
    set(CURLOPT_NOPROXY, "");
    // libcurl treats an empty proxy string as no proxy, even when one is set in the environment; a
    // non-empty string is used as an HTTP proxy.
    if (!transfer.proxy->empty()) set(CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
  }
  // Zero or a negative connect time leaves libcurl's own connect timeout in place.
  if (limits.connect_time.count() > 0) {
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_time.count()));
  }
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(limits.total_time.count(), 0)));
  // A transfer slower than this rate for stall_time seconds is ended; the rate is at least 1 byte
  // per second.
  if (limits.stall_time.count() > 0) {
    set(CURLOPT_LOW_SPEED_LIMIT, std::max(limits.stall_bytes_per_second, 1L));
    set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_time.count()));
  }
  // libcurl does not copy POSTFIELDS, so the body is read from transfer, which outlives the
  // perform call.
  if (transfer.method == HttpMethod::kPost) {
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.body.size()));
    set(CURLOPT_POSTFIELDS, transfer.body.data());
  } else {
    set(CURLOPT_HTTPGET, 1L);
  }
  set(CURLOPT_WRITEFUNCTION, &OnBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&collector));
  if (transfer.keep_response_headers) {
    set(CURLOPT_HEADERFUNCTION, &OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&collector));
  }
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, &OnProgress);
  set(CURLOPT_XFERINFODATA, static_cast<void*>(&collector));
  return ok;
}

// Why a transfer that libcurl ended with `result` failed. `status` is the
// last response's status code, `connected` whether a connection was made.
HttpFailure FailureOf(CURLcode result, long status, bool connected) {
  switch (result) {
    case CURLE_OK:
      return HttpFailure::kNone;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNKNOWN_OPTION:
    case CURLE_NOT_BUILT_IN:
    case CURLE_BAD_FUNCTION_ARGUMENT:
      return HttpFailure::kBadRequest;
    case CURLE_UNSUPPORTED_PROTOCOL:
      // Refused at the start (a scheme other than http or https), when
      // following a redirect, or for a reply that is no HTTP at all.
      if (status >= 300 && status < 400) return HttpFailure::kRedirect;
      // Without a connection, the URL itself was refused.
      return connected ? HttpFailure::kBadReply : HttpFailure::kBadRequest;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return HttpFailure::kUnreachable;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::kTimedOut;
    case CURLE_TOO_MANY_REDIRECTS:
      return HttpFailure::kRedirect;
    case CURLE_WEIRD_SERVER_REPLY:
      return HttpFailure::kBadReply;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return HttpFailure::kTls;
    // Any other libcurl error is treated as a connection broken off.
    default:
      return HttpFailure::kBrokenOff;
  }
}

}  // namespace

HttpOutcome PerformHttp(const HttpTransfer& transfer, const std::atomic<bool>* cancel) {
  InitCurlOnce();
  Collector collector;
  collector.transfer = &transfer;
  collector.cancel = cancel;

  HttpOutcome refused;
  refused.failure = HttpFailure::kBadRequest;
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  // Any failure before the transfer runs returns kBadRequest with an empty body.
  if (!easy) return refused;
  collector.easy = easy.get();
  std::unique_ptr<curl_slist, ListDeleter> headers;
  for (const std::string& line : transfer.headers) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (grown == nullptr) return refused;
    // curl_slist_append returns the head of the same list that is already owned, so the pointer is
    // released before reset to avoid freeing the list just grown.
    headers.release();
    headers.reset(grown);
  }
  if (!Configure(easy.get(), transfer, headers.get(), collector)) return refused;

  const CURLcode result = curl_easy_perform(easy.get());
  HttpOutcome& outcome = collector.outcome;
  outcome.cancelled = Cancelled(cancel);
  outcome.body_cut = collector.body_cut;
  // A write error counts as complete only when OnBody stopped on purpose, at a zero byte or at a
  // cut.
  outcome.complete = !outcome.cancelled && !outcome.body_too_long &&
                     (result == CURLE_OK ||
                      (result == CURLE_WRITE_ERROR && (collector.zero_byte_seen || collector.body_cut)));
  long status = 0;
  if (curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) outcome.status = status;
  long connects = 0;
  curl_easy_getinfo(easy.get(), CURLINFO_NUM_CONNECTS, &connects);
  char* address = nullptr;
  curl_easy_getinfo(easy.get(), CURLINFO_PRIMARY_IP, &address);
  // Either a connection count or a primary IP address shows that a server was reached.
  const bool connected = connects > 0 || (address != nullptr && *address != '\0');
  if (outcome.complete) {
    outcome.failure = HttpFailure::kNone;
  } else if (outcome.cancelled) {
    outcome.failure = HttpFailure::kCancelled;
  } else if (outcome.body_too_long) {
    outcome.failure = HttpFailure::kTooLong;
  } else {
    outcome.failure = FailureOf(result, outcome.status, connected);
    // An incomplete transfer never reports kNone.
    if (outcome.failure == HttpFailure::kNone) outcome.failure = HttpFailure::kBrokenOff;
  }
  // A partial body is never returned.
  if (!outcome.complete) outcome.body.clear();
  return std::move(outcome);
}

}  // namespace lt
