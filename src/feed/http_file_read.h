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
};

// Performs one GET of `url` over the HTTP transport (http or https,
// certificate and host checks on, up to five redirects followed), always from the server (the request asks for no cached
// reply), and returns the body up to its first zero byte. The HTTP status is
// not examined: an error page's body comes back like any other. Returns the
// empty text when nothing could be read (bad URL, no connection within the
// connect limit, a stalled transfer, a transfer that failed part way, a body
// over the limit) or when `cancel` is set while the read runs. Each read has a
// connection of its own. Thread safe;
// blocks the calling thread.
std::string HttpFileRead(const std::string& url, const HttpReadOptions& options = {},
                         const std::atomic<bool>* cancel = nullptr);

}  // namespace lt
