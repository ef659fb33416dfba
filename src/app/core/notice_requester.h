// The welcome window's requests to the announcement server, made without
// waiting: each runs on the request routine's thread, and its reply comes
// back on the user-interface thread through the poster as a job of one lane
// (base/ui_jobs.h). Cancelling abandons the request on its way and drops its
// reply; so does the requester's end.
#pragma once

#include <memory>

#include "app/core/welcome.h"
#include "base/ui_jobs.h"
#include "net/http_request.h"

namespace lt {

class NoticeRequester {
 public:
  // `routine` must outlive the requester; `timeout_seconds` per request (0:
  // the routine's 90 seconds).
  NoticeRequester(RequestRoutine& routine, UiPoster post, int timeout_seconds = 0);
  ~NoticeRequester();
  NoticeRequester(const NoticeRequester&) = delete;
  NoticeRequester& operator=(const NoticeRequester&) = delete;

  // The request for WelcomeLogic::FetchNotice: a GET of the URL alone (no
  // proxy, no extra headers) reading at most kMaxNoticeBytes of the reply.
  // A request the routine refuses at once (another one in progress) answers
  // the empty text, also through the poster.
  NoticeRequest Request();
  // Abandons the request on its way; its reply never comes.
  void Cancel();
  // True while a request is on its way.
  bool Waiting() const { return waiting_; }

 private:
  void Send(const std::string& url, NoticeReply reply);

  RequestRoutine& routine_;
  std::shared_ptr<UiJobs> jobs_;
  JobLane lane_;
  std::shared_ptr<PendingRequest> pending_;
  int timeout_seconds_;
  bool waiting_ = false;
};

}  // namespace lt
