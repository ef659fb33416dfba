/*
 * Sends each announcement request through the shared request routine and brings its reply back as
 * a job on the requester's lane, tagged with the generation lane_.Start gave that request; Cancel
 * and the destructor drop the lane's jobs and abandon the routine's pending request.
 */
#include "app/core/notice_requester.h"

#include <string>
#include <utility>

namespace lt {

NoticeRequester::NoticeRequester(RequestRoutine& routine, UiPoster post, int timeout_seconds)
    : routine_(routine), jobs_(UiJobs::Create(std::move(post))), timeout_seconds_(timeout_seconds) {}

NoticeRequester::~NoticeRequester() {
  jobs_->Close();
  Cancel();
}

NoticeRequest NoticeRequester::Request() {
  return [this](const std::string& url, NoticeReply reply) { Send(url, std::move(reply)); };
}

void NoticeRequester::Send(const std::string& url, NoticeReply reply) {
  const JobTicket ticket = lane_.Start();
  waiting_ = true;
  // Runs on the user-interface thread, only while the request is current.
  auto answer = [this, reply = std::move(reply)](std::string body) {
    waiting_ = false;
    pending_.reset();
    reply(std::move(body));
  };
  RequestCall call;
  call.url = url;
  call.timeout_seconds = timeout_seconds_;
  call.reply_limit = kMaxNoticeBytes;
  // The routine's callback posts instead of answering, so the answer runs through the poster on
  // the user-interface thread.
  pending_ = routine_.Start(std::move(call), [jobs = jobs_, lane = &lane_, generation = ticket.generation,
                                              answer](std::string body) {
    jobs->Post(*lane, generation, [answer, body = std::move(body)]() mutable { answer(std::move(body)); });
  });
  // A start the routine refuses still answers, with the empty text, through the poster.
  if (!pending_) jobs_->Post(lane_, ticket.generation, [answer]() mutable { answer(std::string()); });
}

void NoticeRequester::Cancel() {
  lane_.DropAll();
  waiting_ = false;
  if (pending_) pending_->Abandon();
  pending_.reset();
}

}  // namespace lt
