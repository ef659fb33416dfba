// The HTTP file read the feed fetches the draw data service with: one GET of
// an http or https URL, the body as bytes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

#include "transport/http_transport.h"

namespace lt {

struct HttpReadOptions {
  // Longest wait for the connection (TCP and TLS set-up).
  std::chrono::milliseconds connect_timeout{10'000};
  // A read that receives fewer than `stall_bytes_per_second` for
  // `stall_time` (whole seconds, at least 1) has stalled and ends: a service
  // that never answers or stops sending cannot hold a worker forever, while a
  // slow one that keeps sending is read to its end however long it takes.
  std::chrono::seconds stall_time{30};
  long stall_bytes_per_second = 1;
  // A PEM file of certificates to trust instead of the system's store; left
  // empty by the program (tests trust their own self-signed certificate).
  std::string ca_file;
  // A body longer than this counts as a failed read.
  std::size_t max_body_bytes = kMaxHttpBodyBytes;
  // Longest time for the whole read; zero for none (only a stall ends it).
  std::chrono::milliseconds total_time{0};
};

// What one read gave: the body, the reply's status and why it failed.
struct HttpFileReply {
  // The body up to its first zero byte; empty when the transfer failed.
  std::string body;
  // The status code of the final response; 0 when none arrived.
  long status = 0;
  // Why the transfer failed; kNone when it ended normally (whatever the
  // status).
  HttpFailure failure = HttpFailure::kNone;

  // The transfer ended normally with a 2xx status: only then is the body
  // the service's answer (an error page is not).
  bool Succeeded() const { return failure == HttpFailure::kNone && status >= 200 && status < 300; }
};

// Performs one GET of `url` over the HTTP transport (http or https,
// certificate and host checks on, up to five redirects followed), always
// from the server (the request asks for no cached reply), and returns the
// body up to its first zero byte with the status of the final response. The
// body is empty and `failure` says why when nothing could be read (bad URL,
// no connection within the connect limit, a stalled transfer, a transfer
// that failed part way, a body over the limit, a refused redirect) or when
// `cancel` is set while the read runs. Each read has a connection of its
// own. Thread safe; blocks the calling thread.
HttpFileReply HttpFileRead(const std::string& url, const HttpReadOptions& options = {},
                           const std::atomic<bool>* cancel = nullptr);

}  // namespace lt
