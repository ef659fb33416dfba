// The announcement servers of the welcome window's tests: one local server on
// 127.0.0.1 with a main ("/main/") and a backup ("/backup/") base path, the
// notice each one answers, a hold that keeps requests waiting (a server that
// does not answer), and a probe that acts from inside the window's wait.
#pragma once

#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/contacts.h"
#include "app/ui/welcome/welcome_window.h"
#include "app/ui/widgets/controls.h"
#include "net/http_request.h"
#include "support/local_server.h"
#include "support/request_routine_peer.h"
#include "ui_test_support.h"

namespace lt::ui::test {

// A notice of "｜"-separated fields (GBK).
inline std::string Notice(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += G(u8"｜");
    out += fields[i];
  }
  return out;
}

inline std::string FailureText() {
  return G(u8"当前服务器连接失败，请重新登陆，或更换服务器，或者联系QQ客服：") + kServiceContactNumber;
}

inline std::string ConnectingText(std::u8string_view server) {
  return G(u8"程序正在连接") + G(server) + G(u8"，请稍候......");
}

// A notice for the running version whose announcement is `announcement`.
inline std::string EqualNotice(const std::string& announcement) {
  return Notice({G(u8"版本号：1.1.0"), G(u8"不更新可使用"), "update text", announcement, "end"});
}

class NoticeServers {
 public:
  struct Reply {
    int status = 200;
    std::string body;
  };

  NoticeServers() {
    server_.BeforeStop([this] { Release(); });
    for (const std::string base : {"/main/", "/backup/"}) {
      server_.server().Get(base + "ip.asp", [this](const httplib::Request& req, httplib::Response& res) {
        Arrive(req);
        res.set_header("Set-Cookie", "visitor=1; Path=/");
        res.set_content("ok", "text/plain");
      });
      server_.server().Get(base + "scbz.txt",
                           [this, base](const httplib::Request& req, httplib::Response& res) {
                             Arrive(req);
                             std::lock_guard lock(mutex_);
                             const Reply& reply = base == "/main/" ? main_ : backup_;
                             res.status = reply.status;
                             res.set_content(reply.body, "text/plain");
                           });
    }
    server_.Start();
  }

  ~NoticeServers() {
    // Requests abandoned at a time-out end before the next test begins.
    Release();
    RequestRoutineTestPeer::WaitForThreads(routine_, std::chrono::seconds(10));
  }

  // What "scbz.txt" answers on each base path.
  void SetMain(std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    main_ = {status, std::move(body)};
  }
  void SetBackup(std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    backup_ = {status, std::move(body)};
  }

  // From now on every request waits (unanswered) until Release().
  void Hold() {
    std::lock_guard lock(mutex_);
    if (!hold_) hold_ = std::make_shared<lt::test::Gate>();
  }
  void Release() {
    std::shared_ptr<lt::test::Gate> gate;
    {
      std::lock_guard lock(mutex_);
      gate = std::move(hold_);
    }
    if (gate) gate->Open();
  }
  // True once a request waits at the current hold.
  bool Holding() {
    std::shared_ptr<lt::test::Gate> gate;
    {
      std::lock_guard lock(mutex_);
      gate = hold_;
    }
    return gate && gate->WaitForVisitor(std::chrono::milliseconds(0));
  }

  // The request targets received so far, in order ("/main/ip.asp?a=sc").
  std::vector<std::string> Targets() {
    std::lock_guard lock(mutex_);
    return targets_;
  }
  int NoticeRequests() {
    int n = 0;
    for (const std::string& t : Targets()) n += t.ends_with("scbz.txt") ? 1 : 0;
    return n;
  }

  std::string MainUrl() const { return server_.Url("/main/"); }
  std::string BackupUrl() const { return server_.Url("/backup/"); }
  // The servers with the request routine the windows share (as the
  // program's windows share the one it owns).
  WelcomeServers Servers(int timeout_seconds = 10) {
    WelcomeServers servers;
    servers.main_base_url = MainUrl();
    servers.backup_base_url = BackupUrl();
    servers.timeout_seconds = timeout_seconds;
    servers.routine = &routine_;
    return servers;
  }
  lt::RequestRoutine& Routine() { return routine_; }

 private:
  // Records the request, then waits at the hold, if any.
  void Arrive(const httplib::Request& req) {
    std::shared_ptr<lt::test::Gate> gate;
    {
      std::lock_guard lock(mutex_);
      targets_.push_back(req.target);
      gate = hold_;
    }
    if (gate) gate->Enter();
  }

  std::mutex mutex_;
  Reply main_;
  Reply backup_;
  std::shared_ptr<lt::test::Gate> hold_;
  std::vector<std::string> targets_;
  lt::RequestRoutine routine_;
  lt::test::LocalServer server_;  // last: stopped before the rest goes
};

// Runs `action` once on the user-interface thread as soon as a request waits
// at the servers' hold, that is from inside the window's wait. The action
// decides whether to Release() the hold.
class WhileHeld {
 public:
  WhileHeld(NoticeServers& servers, std::function<void()> action)
      : servers_(servers), action_(std::move(action)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (!servers_.Holding()) return;
      timer_.stop();
      ran_ = true;
      action_();
    });
    timer_.start();
  }
  bool Ran() const { return ran_; }

 private:
  NoticeServers& servers_;
  std::function<void()> action_;
  QTimer timer_;
  bool ran_ = false;
};

// Processes events until `requests` notice requests have been answered and
// no connection is in progress.
inline bool WaitForNotices(const WelcomeWindow& window, NoticeServers& servers, int requests) {
  return QTest::qWaitFor(
      [&] { return servers.NoticeRequests() >= requests && !window.Waiting(); }, 15000);
}

inline std::string NoticeShown(const WelcomeWindow& w) { return Text(w.Controls().notice_box); }
inline std::string EnterCaption(const WelcomeWindow& w) {
  return ToGbk(w.Controls().enter_button->text());
}

}  // namespace lt::ui::test
