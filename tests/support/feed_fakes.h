// Fakes of the draw feed's surroundings: the user-interface thread's queue
// (support/ui_queue.h) and the controller's settling, a draw data service on
// 127.0.0.1 and service-like replies.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/draw_record.h"
#include "feed/feed_controller.h"
#include "base/ui_jobs.h"
#include "support/local_server.h"
#include "support/ui_queue.h"

namespace lt::test {

using namespace std::chrono_literals;

// Waits until every worker of the controller has ended, then runs on the
// test's thread what they posted; false (nothing run) after 30 seconds.
inline bool SettleFeed(FeedController& controller, UiQueue& queue) {
  if (!controller.workers()->WaitIdle(30s)) return false;
  queue.RunPending();
  return true;
}

// A draw data service whose replies the test sets per lottery code, and whose
// replies can be held back until the test releases them.
class FakeDrawService {
 public:
  // One answer: the status and the body.
  struct Answer {
    int status = 200;
    std::string body;
  };

  FakeDrawService() {
    server_.Get("/api", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string code = request.get_param_value("lottery");
      std::unique_lock lock(mutex_);
      requests_.push_back(code);
      const int number = static_cast<int>(requests_.size());
      // The reply is the one set when the request arrived, even if it is held.
      Answer answer;
      const auto reply = replies_.find(code);
      if (reply != replies_.end() && !reply->second.empty()) {
        answer = reply->second[next_[code]++ % reply->second.size()];
      }
      changed_.notify_all();
      changed_.wait(lock, [&] { return !IsHeld(code, number); });
      response.status = answer.status;
      response.set_content(answer.body, "text/plain");
    });
    running_ = std::make_unique<Running<httplib::Server>>(server_);
  }
  ~FakeDrawService() {
    ReleaseAll();
    running_.reset();
  }

  std::string BaseUrl() const { return running_->Url(); }

  void SetReply(const std::string& code, std::string body, int status = 200) {
    SetReplies(code, {{status, std::move(body)}});
  }
  // The requests for the code get these answers in turn, over and over.
  void SetReplies(const std::string& code, std::vector<Answer> answers) {
    std::lock_guard lock(mutex_);
    replies_[code] = std::move(answers);
    next_[code] = 0;
  }
  // Holds back every reply for the code until Release(code).
  void Hold(const std::string& code) {
    std::lock_guard lock(mutex_);
    held_codes_[code] = true;
  }
  void Release(const std::string& code) {
    std::lock_guard lock(mutex_);
    held_codes_[code] = false;
    changed_.notify_all();
  }
  // Holds back the reply to the request with this number (1 is the first).
  void HoldRequest(int number) {
    std::lock_guard lock(mutex_);
    held_numbers_[number] = true;
  }
  void ReleaseRequest(int number) {
    std::lock_guard lock(mutex_);
    held_numbers_[number] = false;
    changed_.notify_all();
  }
  void ReleaseAll() {
    std::lock_guard lock(mutex_);
    released_all_ = true;
    changed_.notify_all();
  }

  // Waits until `count` requests have arrived; false after 10 seconds.
  bool WaitForRequests(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return requests_.size() >= count; });
  }
  std::vector<std::string> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  bool IsHeld(const std::string& code, int number) const {
    if (released_all_) return false;
    const auto by_code = held_codes_.find(code);
    const auto by_number = held_numbers_.find(number);
    return (by_code != held_codes_.end() && by_code->second) ||
           (by_number != held_numbers_.end() && by_number->second);
  }

  httplib::Server server_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::vector<Answer>> replies_;
  std::map<std::string, std::size_t> next_;
  std::map<std::string, bool> held_codes_;
  std::map<int, bool> held_numbers_;
  bool released_all_ = false;
  std::vector<std::string> requests_;
  std::unique_ptr<Running<httplib::Server>> running_;
};

struct ServiceDraw {
  std::string issue;
  std::string code;  // as the service sends it, e.g. "1,2,3,4,5"
  std::string time;  // "YYYY-MM-DD HH:MM:SS"
};

// A reply in the service's format, records newest first, with keys and
// nesting around them that the scan has to skip.
inline std::string ServiceReply(const std::vector<ServiceDraw>& draws) {
  std::string reply = R"({"status":"ok","data":{"count":)" + std::to_string(draws.size()) +
                      R"(,"list":[)";
  for (std::size_t i = 0; i < draws.size(); ++i) {
    if (i != 0) reply += ',';
    reply += R"({"issue":")" + draws[i].issue + R"(","code":")" + draws[i].code +
             R"(","time":")" + draws[i].time + R"(","extra":{"n":[1,2]},"flag":true})";
  }
  return reply + "]}}";
}

// The issues of a history or of service draws, in their order.
inline std::vector<std::string> IssuesOf(const DrawList& rows) {
  std::vector<std::string> issues;
  for (const DrawRecord& row : rows) issues.push_back(row.issue);
  return issues;
}
inline std::vector<std::string> IssuesOf(const std::vector<ServiceDraw>& draws) {
  std::vector<std::string> issues;
  for (const ServiceDraw& draw : draws) issues.push_back(draw.issue);
  return issues;
}

// `count` draws of a made-up lottery, newest first, issues counting down
// from `newest`; the codes have commas and their digits vary with the row.
inline std::vector<ServiceDraw> MakeDraws(int count, int newest = 2000, std::string prefix = "20240105-") {
  std::vector<ServiceDraw> draws;
  for (int i = 0; i < count; ++i) {
    const int n = newest - i;
    char issue[16];
    std::snprintf(issue, sizeof issue, "%04d", n);
    std::string code;
    for (int d = 0; d < 5; ++d) {
      if (d != 0) code += ',';
      code += static_cast<char>('0' + (n * (d + 3) + d) % 10);
    }
    char time[32];
    std::snprintf(time, sizeof time, "2024-01-05 %02d:%02d:00", (n / 60) % 24, n % 60);
    draws.push_back({prefix + issue, code, time});
  }
  return draws;
}

}  // namespace lt::test
