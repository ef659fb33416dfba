// The HTTP request routine of the server link: one GET or POST over the HTTP
// transport (transport/http_transport.h), run on a worker thread (RequestThread) while the caller waits without
// freezing its window. The announcement server's cookies are kept in one
// in-memory store for the whole process and sent back to the host that set
// them (after a redirect: the host redirected to).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace lt {

// URL parts. Only "http://" URLs (the scheme compared without regard to case)
// and URLs without a scheme are understood: "https://x/" gives the host
// "https" and cannot be reached.
//
// The host: after "http://" the text up to the next "/" (or the end), without
// a scheme the text before the first "/"; a ":" ends it. Lower case.
std::string UrlHost(std::string_view url);
// The number after the ":" of that host part; 80 when there is no ":".
int UrlPort(std::string_view url);
// From the first "/" at or after the host to the end, query included; "/"
// when there is none.
std::string UrlPath(std::string_view url);

// The header text a request sends: the caller's lines (each ending with
// "\r\n"), then each of these lines that the caller's text does not already
// name (searched without regard to case): the browser-like Accept list,
// "Referer: " with the URL, "Accept-Language: zh-cn", and "Cache-Control:
// no-cache" and "Pragma: no-cache" so that no cache answers in the server's
// place; for a POST with a non-empty body also "Content-Type:
// application/x-www-form-urlencoded". The body's Content-Length is added by
// the transport; an empty POST body sends neither type nor length. Stored
// cookies for the host are added as a Cookie line unless the caller gave one.
std::string RequestHeaderText(std::string_view url, std::string_view method,
                              std::string_view headers, std::string_view body);

// How a waiting caller keeps its window alive. All members are optional.
//  - wait(limit) runs on the caller's thread: it processes pending window
//    events and returns after at most `limit` (a limit of zero processes what
//    is pending and returns), or earlier once wake() has been called. Returning
//    early for any other reason is harmless.
//  - wake() is called from RequestThread when the request has ended. It must
//    not block (post a queued call, quit an event loop). It is never called
//    after HttpRequest has returned.
//  - cancel() runs on the caller's thread before each wait. Once it returns
//    true the caller no longer wants the answer (its window has been closed,
//    the program is ending): the request is abandoned at once, as at the
//    time-out, and the call returns the empty text.
// Without wait the caller blocks on a condition variable. With wait but no
// wake the caller still never misses the end: each wait is then limited to a
// short slice (kUnwokenWaitSlice) after which the end is checked again.
struct WaitHook {
  std::function<void(std::chrono::milliseconds limit)> wait;
  std::function<void()> wake;
  std::function<bool()> cancel;
};

inline constexpr std::chrono::milliseconds kUnwokenWaitSlice{20};
inline constexpr int kDefaultRequestTimeoutSeconds = 90;
inline constexpr char kRequestUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// Performs one request and returns the complete response body whatever the
// HTTP status, or the empty text on any failure. Redirects are followed, to
// http or https; an https server's certificate and host name are checked.
// Failures: an unknown method (only "",
// "GET" and "POST"), a host or proxy that cannot be reached, a URL holding
// control characters, no complete answer within the time-out (zero or less
// means 90 seconds), or another request still in progress.
//
// Only one request is in progress at a time for the whole process: a call
// made while another one waits (for example from a handler that runs inside
// the wait) returns the empty text at once and sends nothing.
//
// At the time-out, or once the hook cancels it, the request is abandoned: its thread stops its transfer,
// releases its handles and never touches the result, the cookie store or the
// hook afterwards; a new request may start at once.
//
// `reply_limit` (0: none) keeps only the first that many bytes of a longer
// body: the transfer ends there, the rest is never read, and the call returns
// what was kept. Without it a body over the transport's cap fails the call.
std::string HttpRequest(std::string_view url, std::string_view method = {},
                        std::string_view proxy = {}, std::string_view headers = {},
                        std::string_view body = {}, int timeout_seconds = 0,
                        const WaitHook& hook = {}, std::size_t reply_limit = 0);

// True while a call of HttpRequest waits for its answer.
bool RequestInProgress();

// Waits up to `limit` until every RequestThread, abandoned ones included, has
// ended; true when none runs any more. For an orderly shutdown and for tests:
// the program itself never needs to wait for them.
bool WaitForRequestThreads(std::chrono::milliseconds limit);

// Forgets every stored cookie.
void ClearRequestCookies();

// A PEM file of certificates that requests trust instead of the system's
// store when a redirect leads to https; empty (the default) for the system's
// store. For tests, whose local servers have self-signed certificates; the
// program never sets it. Applies to requests started afterwards.
void SetRequestTrustFile(std::string pem_path);

}  // namespace lt
