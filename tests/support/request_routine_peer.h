// What the tests do with a request routine beyond starting requests: wait
// for a request's end, see whether one is in progress, wait for every request
// thread, and trust the local servers' self-signed certificates.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "net/http_request.h"

namespace lt {

class RequestRoutineTestPeer {
 public:
  static bool InProgress(const RequestRoutine& routine) { return routine.InProgress(); }
  static bool WaitForThreads(RequestRoutine& routine, std::chrono::milliseconds limit) {
    return routine.WaitForThreads(limit);
  }
  static void SetTrustFile(RequestRoutine& routine, std::string pem_path) {
    routine.SetTrustFile(std::move(pem_path));
  }
};

namespace test {

// What RequestAndWait gives when the request has not ended long after its
// time-out (never a body the tests' servers send).
inline constexpr std::string_view kNoEnd = "<the request never ended>";

// Starts the request and waits for its end: the body `done` got (the empty
// text on a failure), or the empty text when the routine refused to start it.
inline std::string RequestAndWait(RequestRoutine& routine, std::string_view url, std::string_view method = {},
                                  std::string_view proxy = {}, std::string_view headers = {},
                                  std::string_view body = {}, int timeout_seconds = 0,
                                  std::size_t reply_limit = 0) {
  struct Answer {
    std::mutex mutex;
    std::condition_variable cv;
    bool ended = false;
    std::string body;
  };
  auto answer = std::make_shared<Answer>();
  RequestCall call{std::string(url),     std::string(method), std::string(proxy), std::string(headers),
                   std::string(body), timeout_seconds,     reply_limit};
  const std::shared_ptr<PendingRequest> pending = routine.Start(std::move(call), [answer](std::string reply) {
    std::lock_guard lock(answer->mutex);
    answer->body = std::move(reply);
    answer->ended = true;
    answer->cv.notify_all();
  });
  if (!pending) return {};
  const int limit_seconds = (timeout_seconds > 0 ? timeout_seconds : kDefaultRequestTimeoutSeconds) + 30;
  std::unique_lock lock(answer->mutex);
  if (!answer->cv.wait_for(lock, std::chrono::seconds(limit_seconds), [&] { return answer->ended; })) {
    lock.unlock();
    pending->Abandon();
    return std::string(kNoEnd);
  }
  return std::move(answer->body);
}

}  // namespace test
}  // namespace lt
