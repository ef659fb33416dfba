/*
 * Turns the read options into one HTTP transfer with no-cache headers, a fresh connection and at
 * most five redirects, runs it, and keeps the body only when the transfer completed.
 */
#include "feed/http_file_read.h"

#include <algorithm>

namespace lt {

HttpFileReply HttpFileRead(const std::string& url, const HttpReadOptions& options,
                           const std::atomic<bool>* cancel) {
  HttpTransfer transfer;
  transfer.url = url;
  transfer.headers = {"Cache-Control: no-cache", "Pragma: no-cache"};
  transfer.limits.connect_time = options.connect_timeout;
  // Without a limit on the whole read only a stall ends it.
  transfer.limits.total_time = std::max(options.total_time, std::chrono::milliseconds(0));
  // Zero or negative options cannot switch off stall detection: for example, a stall_time of 0
  // becomes 1 second and a rate of 0 becomes 1 byte per second.
  transfer.limits.stall_time = std::max(options.stall_time, std::chrono::seconds(1));
  transfer.limits.stall_bytes_per_second = std::max(options.stall_bytes_per_second, 1L);
  transfer.limits.max_body_bytes = options.max_body_bytes;
  transfer.max_redirects = 5;
  transfer.ca_file = options.ca_file;
  transfer.fresh_connection = true;
  transfer.stop_at_zero_byte = true;
  HttpOutcome outcome = PerformHttp(transfer, cancel);
  HttpFileReply reply;
  reply.status = outcome.status;
  reply.failure = outcome.failure;
  // An incomplete transfer leaves the body empty, so a partial read never passes as an answer.
  if (outcome.complete) reply.body = std::move(outcome.body);
  return reply;
}

}  // namespace lt
