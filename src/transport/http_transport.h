// The HTTP transport: one transfer (GET or POST of an http or https URL)
// described by a value, performed on the calling thread, and its outcome as
// a value. Both HTTP users of the program go through it: the draw feed's file
// read and the server link's request routine. Nothing here knows about
// cookies; a caller that keeps them asks for the response header block.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

// The user agent every request of the program sends.
inline constexpr char kHttpUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// A body longer than this fails the transfer rather than filling memory.
inline constexpr std::size_t kMaxHttpBodyBytes = 64u << 20;

enum class HttpMethod { kGet, kPost };

struct HttpLimits {
  // Longest wait for the connection (TCP and TLS set-up); zero leaves the
  // transport's own limit.
  std::chrono::milliseconds connect_time{0};
  // Longest time for the whole transfer; zero for none.
  std::chrono::milliseconds total_time{0};
  // A transfer that receives fewer than `stall_bytes_per_second` for
  // `stall_time` has stalled and ends; zero seconds for no stall limit.
  std::chrono::seconds stall_time{0};
  long stall_bytes_per_second = 1;
  // A body longer than this counts as a failed transfer, unless `cut_body`.
  std::size_t max_body_bytes = kMaxHttpBodyBytes;
  // Keep the first max_body_bytes of a longer body, end the transfer there
  // and count it as complete (the rest is never read).
  bool cut_body = false;
};

struct HttpTransfer {
  std::string url;
  HttpMethod method = HttpMethod::kGet;
  // Header lines without line ends, sent as given after the transport's own.
  // A line "Name:" with nothing after the colon stops the transport from
  // sending a header of that name (e.g. "Expect:").
  std::vector<std::string> headers;
  std::string body;  // POST only; sent as it is, its length included
  HttpLimits limits;
  // Redirects are followed up to this many times (zero: not followed), to
  // http or https only; the request itself may be http or https too.
  // Certificate and host name checks are always on.
  long max_redirects = 5;
  // A PEM file of certificates to trust instead of the system's store; empty
  // for the system's store.
  std::string ca_file;
  // No value: the transport's default (the proxy environment variables). An
  // empty text: a direct connection whatever the environment says. Otherwise
  // the URL of an HTTP proxy used for every host.
  std::optional<std::string> proxy;
  // The URL path goes on the request line as it is ("/a/../b" unresolved).
  bool path_as_is = false;
  // HTTP/1.1 only, no newer protocol even where TLS would offer one.
  bool http_1_1_only = false;
  // A new connection, closed afterwards: nothing is shared with other
  // transfers.
  bool fresh_connection = false;
  // The body ends at its first zero byte: the read stops there and succeeds.
  bool stop_at_zero_byte = false;
  // Cookies apply: the header block of the final response is returned (for
  // the caller's cookie store), up to `max_header_bytes`.
  bool keep_response_headers = false;
  std::size_t max_header_bytes = 0;
};

// Why a transfer did not end normally.
enum class HttpFailure {
  kNone,         // it ended normally (whatever the HTTP status)
  kBadRequest,   // a URL or option the transport refuses; nothing was sent
  kUnreachable,  // no connection: the host was not found or refused it
  kTimedOut,     // the connect limit, the total limit or the stall limit ran out
  kBrokenOff,    // the connection broke off (reset, closed early, nothing sent back)
  kBadReply,     // the server's reply was not HTTP
  kTls,          // the secure connection could not be set up or verified
  kRedirect,     // a redirect too many, or one to a scheme other than http or https
  kTooLong,      // the body was longer than the limit
  kCancelled,    // the caller cancelled it
};

struct HttpOutcome {
  // The transfer ended normally (whatever the HTTP status): `body` is the
  // whole body (up to its first zero byte when asked so). False for a URL or
  // option the transport refuses, no connection, a time-out or a stall, a
  // transfer broken off, a body over the limit, or a cancelled transfer.
  bool complete = false;
  bool body_too_long = false;
  bool cancelled = false;
  // Why the transfer failed; kNone when complete.
  HttpFailure failure = HttpFailure::kNone;
  // The status code of the last response received (after redirects); 0
  // when no response arrived.
  long status = 0;
  std::string body;
  // With keep_response_headers: the raw header block of the last response
  // (status line, header lines and the blank line, "\r\n" ends), redirects
  // and interim responses replaced by their successors. Empty when it was
  // longer than max_header_bytes (then `headers_too_long`).
  std::string response_headers;
  bool headers_complete = false;  // the blank line closing the block was seen
  bool headers_too_long = false;
  // With keep_response_headers: every response of the transfer in order
  // (interim and redirect responses included, the last one is the block
  // above), each with the URL of the request it answered, so that cookies
  // are kept for the host that set them.
  struct ResponseHead {
    std::string url;
    std::string headers;  // empty when longer than max_header_bytes
    bool complete = false;
    bool too_long = false;
  };
  std::vector<ResponseHead> responses;
  // With `cut_body`: the body was longer than the limit and was cut there.
  bool body_cut = false;
};

// Performs one transfer and blocks until it ends. When `cancel` is set while
// the transfer runs, the transfer is abandoned at its next progress or data
// callback (well within a second) and the outcome is cancelled. Thread safe:
// any number of transfers may run on different threads at once.
HttpOutcome PerformHttp(const HttpTransfer& transfer, const std::atomic<bool>* cancel = nullptr);

}  // namespace lt
