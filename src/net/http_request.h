// The HTTP request routine of the server link: one GET or POST over the HTTP
// transport (transport/http_transport.h), run on a thread of its own; the
// caller is called back when it ends (Start) and never waits for it. The routine's state, the
// one-request-at-a-time slot, the announcement server's cookies (sent back to
// the host that set them; after a redirect, the host redirected to) and the
// trust file, lives in a RequestRoutine object that the program owns.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/request_cookies.h"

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
// the transport; an empty POST body sends neither type nor length. (The
// routine adds the stored cookies for the host as a Cookie line unless the
// caller gave one.)
std::string RequestHeaderText(std::string_view url, std::string_view method,
                              std::string_view headers, std::string_view body);

inline constexpr int kDefaultRequestTimeoutSeconds = 90;

// One request: GET ("" or "GET") or POST, an optional proxy ("host:port"),
// the caller's header lines, the POST body, the time-out (zero or less means
// 90 seconds) and a reply limit (0: none; otherwise only the first that many
// bytes of a longer body are read and kept).
struct RequestCall {
  std::string url;
  std::string method;
  std::string proxy;
  std::string headers;
  std::string body;
  int timeout_seconds = 0;
  std::size_t reply_limit = 0;
};

// A request started by RequestRoutine::Start.
class PendingRequest {
 public:
  virtual ~PendingRequest() = default;
  // Gives the request up: its thread stops its transfer, never calls `done`
  // once this has returned, and leaves the cookies alone; the routine may
  // start a new request at once. Any thread; harmless after the end.
  virtual void Abandon() = 0;
};

// The request routine and its state. Requests run on detached threads that
// keep the state alive, so the object may go away while an abandoned request
// still winds down.
class RequestRoutine {
 public:
  RequestRoutine();
  ~RequestRoutine();
  RequestRoutine(const RequestRoutine&) = delete;
  RequestRoutine& operator=(const RequestRoutine&) = delete;

  // Starts one request and returns at once; `done` gets the complete
  // response body whatever the HTTP status, or the empty text on any
  // failure, on the request's thread when it ends, unless it was abandoned
  // first (see PendingRequest::Abandon). Redirects are followed, to http or
  // https; an https server's certificate and host name are checked.
  // Failures: an unknown method (only "", "GET" and "POST"), a host or proxy
  // that cannot be reached, no complete answer within the time-out.
  //
  // Only one request is in progress at a time: it counts as in progress
  // until it ends (the routine is free again when `done` runs) or is
  // abandoned. The result is null,
  // nothing is sent and `done` is never called when the request is refused
  // before it starts: a URL holding control characters, another request of
  // this routine in progress, no thread to run it.
  //
  // `reply_limit` (0: none) keeps only the first that many bytes of a longer
  // body: the transfer ends there, the rest is never read, and `done` gets
  // what was kept. Without it a body over the transport's cap fails the
  // request.
  using Done = std::function<void(std::string body)>;
  std::shared_ptr<PendingRequest> Start(RequestCall call, Done done);

  struct State;

 private:
  // The tests see whether a request is in progress, wait for the request
  // threads and make the routine trust their servers' certificates.
  friend class RequestRoutineTestPeer;

  // True while a request of this routine is in progress.
  bool InProgress() const;
  // Waits up to `limit` until every request thread of this routine,
  // abandoned ones included, has ended; true when none runs any more.
  bool WaitForThreads(std::chrono::milliseconds limit);
  // A PEM file of certificates that requests trust instead of the system's
  // store when a redirect leads to https; empty (the default) for the
  // system's store. Applies to requests started afterwards.
  void SetTrustFile(std::string pem_path);

  std::shared_ptr<State> state_;
};

}  // namespace lt
