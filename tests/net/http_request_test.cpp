#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
#include "support/self_signed.h"
#endif
#include "support/local_server.h"
#include "net/http_request.h"

namespace lt {
namespace {

using namespace std::chrono_literals;
using test::Gate;
using test::LocalServer;
using test::RequestLog;
using test::SeenRequest;

constexpr char kDefaultAccept[] =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";

// A server that logs every request it receives, whatever its method, and
// answers "<METHOD> <target>".
class EchoServer : public LocalServer {
 public:
  explicit EchoServer(bool start = true) {
    const auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      log.Add(req);
      res.set_content(req.method + " " + req.target, "text/plain");
    };
    server().Get(".*", echo).Post(".*", echo).Put(".*", echo).Delete(".*", echo)
        .Options(".*", echo).Patch(".*", echo);
    // Requests no handler takes (an unknown method, a bad request line).
    server().set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
      log.Add(req);
      res.set_content("error", "text/plain");
    });
    if (start) Start();
  }
};

class HttpRequestTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_FALSE(routine_.InProgress());
    EXPECT_TRUE(routine_.WaitForThreads(10s));
  }

  RequestRoutine routine_;
};

TEST_F(HttpRequestTest, GetSendsTheRoutinesOwnHeaders) {
  EchoServer server;
  const std::string url = server.Url("/list?id=7");
  EXPECT_EQ(routine_.Request(url), "GET /list?id=7");
  ASSERT_EQ(server.log.size(), 1u);
  const SeenRequest seen = server.log.Last();
  EXPECT_EQ(seen.version, "HTTP/1.1");
  EXPECT_EQ(seen.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  EXPECT_EQ(seen.Header("Accept"), kDefaultAccept);
  EXPECT_EQ(seen.Count("Accept"), 1u);
  EXPECT_EQ(seen.Header("Referer"), url);
  EXPECT_EQ(seen.Header("Accept-Language"), "zh-cn");
  EXPECT_EQ(seen.Header("Cache-Control"), "no-cache");
  EXPECT_EQ(seen.Header("Host"), server.HostPort());
  EXPECT_EQ(seen.Count("Content-Length"), 0u);
  EXPECT_EQ(seen.Count("Content-Type"), 0u);
  EXPECT_EQ(seen.Count("Cookie"), 0u);
}

TEST_F(HttpRequestTest, UrlFormsReachTheSameServer) {
  EchoServer server;
  const std::string hp = server.HostPort();
  struct Case {
    std::string url;
    std::string target;
  };
  const std::vector<Case> cases = {
      {"http://" + hp, "/"},               // nothing after the host
      {"HTTP://" + hp + "/X", "/X"},        // scheme in upper case
      {hp + "/x", "/x"},                    // no scheme
      {"http://" + hp + "/a b#c", "/a%20b%23c"},  // bytes a request line cannot carry
  };
  for (const Case& c : cases) {
    EXPECT_EQ(routine_.Request(c.url), "GET " + c.target) << c.url;
    EXPECT_EQ(server.log.Last().target, c.target) << c.url;
  }
}

struct HeaderCase {
  const char* name;
  std::string given;                 // the caller's header text
  std::vector<std::pair<std::string, std::string>> expected;  // header -> only value
};

class HeaderCompositionTest : public HttpRequestTest,
                              public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderCompositionTest, AddsOnlyWhatIsMissing) {
  const HeaderCase& c = GetParam();
  EchoServer server;
  const std::string url = server.Url("/h");
  routine_.Request(url, "", "", c.given);
  ASSERT_EQ(server.log.size(), 1u);
  const SeenRequest seen = server.log.Last();
  for (const auto& [name, value] : c.expected) {
    EXPECT_EQ(seen.Count(name), 1u) << name;
    EXPECT_EQ(seen.Header(name), value == "<url>" ? url : value) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeaderCompositionTest,
    ::testing::Values(
        HeaderCase{"AcceptInLowerCase", "accept: text/plain\r\n",
                   {{"Accept", "text/plain"}, {"Referer", "<url>"}, {"Accept-Language", "zh-cn"}}},
        HeaderCase{"RefererGiven", "Referer: http://from.example/\r\n",
                   {{"Accept", kDefaultAccept}, {"Referer", "http://from.example/"}}},
        HeaderCase{"LanguageGiven", "ACCEPT-LANGUAGE: en\r\n",
                   {{"Accept", kDefaultAccept}, {"Accept-Language", "en"}}},
        HeaderCase{"LanguageDoesNotCountAsAccept", "Accept-Language: en\r\n",
                   {{"Accept", kDefaultAccept}, {"Accept-Language", "en"}}},
        HeaderCase{"ExtraLineKept", "X-Client: 7\r\n",
                   {{"X-Client", "7"}, {"Accept", kDefaultAccept}, {"Accept-Language", "zh-cn"}}},
        HeaderCase{"CacheControlGiven", "Cache-Control: max-age=0\r\n", {{"Cache-Control", "max-age=0"}}}),
    [](const ::testing::TestParamInfo<HeaderCase>& param_info) { return std::string(param_info.param.name); });

TEST(RequestHeaderText, AppendsTheDefaultLinesInOrder) {
  EXPECT_EQ(RequestHeaderText("http://h/x", "", "", ""),
            std::string("Accept: ") + kDefaultAccept +
                "\r\nReferer: http://h/x\r\nAccept-Language: zh-cn\r\n"
                "Cache-Control: no-cache\r\nPragma: no-cache\r\n");
  EXPECT_EQ(RequestHeaderText("http://h/x", "POST", "accept: a\r\nreferer: b\r\naccept-language: c\r\n"
                                                    "cache-control: d\r\npragma: e\r\n",
                              "k=v"),
            "accept: a\r\nreferer: b\r\naccept-language: c\r\ncache-control: d\r\npragma: e\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n");
}

TEST_F(HttpRequestTest, PostWithABodySendsTypeAndLength) {
  EchoServer server;
  EXPECT_EQ(routine_.Request(server.Url("/form"), "POST", "", "", "user=a&pass=%C4%E3"), "POST /form");
  const SeenRequest seen = server.log.Last();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, "user=a&pass=%C4%E3");
  EXPECT_EQ(seen.Count("Content-Type"), 1u);
  EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen.Count("Content-Length"), 1u);
  EXPECT_EQ(seen.Header("Content-Length"), "18");
  EXPECT_EQ(seen.Count("Expect"), 0u);
}

TEST_F(HttpRequestTest, PostWithALargeBodyIsSentWhole) {
  EchoServer server;
  const std::string body(5000, 'b');
  routine_.Request(server.Url("/big"), "POST", "", "", body);
  EXPECT_EQ(server.log.Last().body, body);
  EXPECT_EQ(server.log.Last().Count("Expect"), 0u);
}

TEST_F(HttpRequestTest, PostWithoutABodySendsNeitherTypeNorLength) {
  // Answered before any body is read: this server would otherwise wait for a
  // body up to the closing of the connection.
  EchoServer server(false);
  server.server().set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    server.log.Add(req);
    res.set_content(req.method + " " + req.target, "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.Start();
  EXPECT_EQ(routine_.Request(server.Url("/empty"), "POST"), "POST /empty");
  const SeenRequest seen = server.log.Last();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.Count("Content-Type"), 0u);
  EXPECT_EQ(seen.Count("Content-Length"), 0u);
}

TEST_F(HttpRequestTest, OnlyGetAndPostAreSent) {
  EchoServer server;
  for (const char* method : {"PUT", "get", "HEAD", "DELETE", "post"}) {
    EXPECT_EQ(routine_.Request(server.Url("/m"), method), "") << method;
  }
  EXPECT_EQ(server.log.size(), 0u);
  EXPECT_EQ(routine_.Request(server.Url("/m"), "GET"), "GET /m");
}

TEST_F(HttpRequestTest, ProxyReceivesTheAbsoluteRequest) {
  EchoServer proxy;
  // The target port has no server: only the proxy can answer.
  const std::string url = "http://127.0.0.1:1/notice.txt?v=2";
  for (const std::string& slot : {proxy.HostPort(), " " + proxy.HostPort() + " "}) {
    EXPECT_EQ(routine_.Request(url, "", slot), "GET " + url) << slot;
    const SeenRequest seen = proxy.log.Last();
    EXPECT_EQ(seen.target, url);
    EXPECT_EQ(seen.Header("Host"), "127.0.0.1:1");
    EXPECT_EQ(seen.Header("Referer"), url);
  }
}

TEST_F(HttpRequestTest, BodyComesBackWhateverTheStatus) {
  LocalServer server;
  server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("not here", "text/plain");
  });
  server.server().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("oops", "text/plain");
  });
  server.Start();
  EXPECT_EQ(routine_.Request(server.Url("/missing")), "not here");
  EXPECT_EQ(routine_.Request(server.Url("/broken")), "oops");
}

TEST_F(HttpRequestTest, RedirectsAreFollowed) {
  LocalServer server;
  server.server().Get("/old", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(server.Url("/new"));
  });
  server.server().Get("/new", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("moved here", "text/plain");
  });
  server.Start();
  EXPECT_EQ(routine_.Request(server.Url("/old")), "moved here");
}

// The TLS cases need the server library built with OpenSSL, which the
// Windows toolchain lacks; they run on Linux.
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
// A TLS server on 127.0.0.1 with a self-signed certificate made for
// `certificate_ip`, answering "/notice".
class HttpsNoticeServer {
 public:
  explicit HttpsNoticeServer(const std::string& certificate_ip)
      : certificate_(certificate_ip), server_(certificate_.cert.get(), certificate_.key.get()) {
    server_.Get("/notice", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("secure notice", "text/plain");
    });
    port_ = test::BindLoopback(server_);
    thread_ = test::ListenOnThread(server_);
    pem_ = certificate_.WritePem("net-test-ca-" + certificate_ip);
  }
  ~HttpsNoticeServer() {
    server_.stop();
    thread_.join();
    std::filesystem::remove(pem_);
  }
  bool Valid() { return server_.is_valid(); }
  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  const std::string& Pem() const { return pem_; }

 private:
  test::SelfSigned certificate_;
  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
  std::string pem_;
};

class HttpsRedirectTest : public HttpRequestTest {
 protected:
  void TearDown() override {
    routine_.SetTrustFile({});
    HttpRequestTest::TearDown();
  }
};

TEST_F(HttpsRedirectTest, FollowsARedirectToHttpsWithTheCertificateChecked) {
  HttpsNoticeServer trusted("127.0.0.1");
  HttpsNoticeServer other_host("127.0.0.2");  // its certificate names another address
  ASSERT_TRUE(trusted.Valid());
  LocalServer server;
  server.server().Get("/to-trusted", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(trusted.Url("/notice"));
  });
  server.server().Get("/to-other-host", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(other_host.Url("/notice"));
  });
  server.Start();

  // The system's store does not know the test's certificates.
  EXPECT_EQ(routine_.Request(server.Url("/to-trusted"), {}, {}, {}, {}, 10), "");
  routine_.SetTrustFile(trusted.Pem());
  EXPECT_EQ(routine_.Request(server.Url("/to-trusted"), {}, {}, {}, {}, 10), "secure notice");
  routine_.SetTrustFile(other_host.Pem());
  EXPECT_EQ(routine_.Request(server.Url("/to-other-host"), {}, {}, {}, {}, 10), "");
}
#endif  // CPPHTTPLIB_OPENSSL_SUPPORT

TEST_F(HttpRequestTest, BinaryBodyIsReturnedByteForByte) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7 % 256);
  LocalServer server;
  server.server().Get("/bin", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(bytes, "application/octet-stream");
  });
  server.Start();
  EXPECT_EQ(routine_.Request(server.Url("/bin")), bytes);
}

TEST_F(HttpRequestTest, UnreachableOrInvalidTargetsGiveEmpty) {
  int closed_port = 0;
  {
    LocalServer gone;  // started, then stopped: its port is closed again
    gone.Start();
    closed_port = gone.port();
  }
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed_port) + "/";
  EXPECT_EQ(routine_.Request(refused), "");
  EXPECT_EQ(routine_.Request("http://127.0.0.1:70000/"), "");   // no such port
  EXPECT_EQ(routine_.Request("http://user@127.0.0.1/"), "");     // not a host name
  EXPECT_EQ(routine_.Request("http://127.0.0.1/\r\nX: 1"), "");  // would forge a header line
  EXPECT_EQ(routine_.Request(""), "");
  EXPECT_EQ(routine_.Request(refused, "", "bad@proxy:1"), "");
}

// --- cookies ---------------------------------------------------------------

class CookieServer : public LocalServer {
 public:
  CookieServer() {
    server().set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      log.Add(req);
      if (req.path == "/two") {
        res.set_header("Set-Cookie", "sid=abc; path=/");
        res.set_header("Set-Cookie", "lang=cn");
      } else if (req.path == "/bare") {
        res.set_header("Set-Cookie", "justdata");
      } else if (req.path == "/long") {
        res.set_header("X-Padding", std::string(1100, 'x'));
        res.set_header("Set-Cookie", "big=1");
      }
      res.set_content("ok " + req.path, "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    });
    Start();
  }
};

TEST_F(HttpRequestTest, CookiesAreSentBackToTheSameHostOnly) {
  CookieServer server;
  EXPECT_EQ(routine_.Request(server.Url("/two")), "ok /two");
  EXPECT_EQ(server.log.Last().Count("Cookie"), 0u);
  routine_.Request(server.Url("/next"));
  EXPECT_EQ(server.log.Last().Header("Cookie"), "sid=abc; lang=cn");
  // Another host name, the same server: nothing is sent.
  routine_.Request("http://localhost:" + std::to_string(server.port()) + "/other");
  EXPECT_EQ(server.log.Last().target, "/other");
  EXPECT_EQ(server.log.Last().Count("Cookie"), 0u);
}

// ip.asp on host A (127.0.0.1) sets its own cookie and redirects to host B
// (127.0.0.2), which sets visit=ok: each cookie belongs to the host whose
// response set it, so A never gets visit=ok back and B gets it.
TEST_F(HttpRequestTest, CookiesSetAfterARedirectBelongToTheHostRedirectedTo) {
  RequestLog b_log;
  httplib::Server b;
  b.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    b_log.Add(req);
    if (req.path == "/set") res.set_header("Set-Cookie", "visit=ok");
    res.set_content("b " + req.path, "text/plain");
  });
  const int b_port = b.bind_to_any_port("127.0.0.2");
  ASSERT_GT(b_port, 0) << "127.0.0.2 is not a loopback address here";
  std::thread b_thread = test::ListenOnThread(b);
  const std::string b_url = "http://127.0.0.2:" + std::to_string(b_port);

  LocalServer a;
  a.server().Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    a.log.Add(req);
    if (req.path == "/ip.asp") {
      res.set_header("Set-Cookie", "own=a");
      res.set_redirect(b_url + "/set");
      return;
    }
    res.set_content("a " + req.path, "text/plain");
  });
  a.Start();

  EXPECT_EQ(routine_.Request(a.Url("/ip.asp?a=sc")), "b /set");
  EXPECT_EQ(routine_.Request(a.Url("/scbz.txt")), "a /scbz.txt");
  EXPECT_EQ(a.log.Last().Header("Cookie"), "own=a");
  EXPECT_EQ(routine_.Request(b_url + "/next"), "b /next");
  EXPECT_EQ(b_log.Last().Header("Cookie"), "visit=ok");
  b.stop();
  b_thread.join();
}

// A reply limit keeps the first bytes of a long body and drops the rest.
TEST_F(HttpRequestTest, AReplyLimitKeepsTheFirstBytes) {
  LocalServer server;
  server.server().Get("/long", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(3u << 20, 'n'), "text/plain");
  });
  server.Start();
  EXPECT_EQ(routine_.Request(server.Url("/long"), {}, {}, {}, {}, 0, {}, 4096), std::string(4096, 'n'));
  EXPECT_EQ(routine_.Request(server.Url("/long")).size(), 3u << 20);
}

TEST_F(HttpRequestTest, SetCookieWithoutEqualsIsSentAsItsData) {
  CookieServer server;
  routine_.Request(server.Url("/bare"));
  routine_.Request(server.Url("/next"));
  EXPECT_EQ(server.log.Last().Header("Cookie"), "justdata");
}

TEST_F(HttpRequestTest, OverlongResponseHeadersStoreNoCookieButKeepTheBody) {
  CookieServer server;
  EXPECT_EQ(routine_.Request(server.Url("/long")), "ok /long");
  routine_.Request(server.Url("/next"));
  EXPECT_EQ(server.log.Last().Count("Cookie"), 0u);
}

TEST_F(HttpRequestTest, CallersCookieLineIsNotDoubled) {
  CookieServer server;
  routine_.Request(server.Url("/two"));
  routine_.Request(server.Url("/next"), "", "", "Cookie: mine=1\r\n");
  EXPECT_EQ(server.log.Last().Count("Cookie"), 1u);
  EXPECT_EQ(server.log.Last().Header("Cookie"), "mine=1");
}

// --- waiting, time-out, one request at a time ---------------------------------

// A wait hook that blocks on a condition variable like an event loop would
// and records how it was used.
struct RecordingHook {
  struct State {
    std::mutex mutex;
    std::condition_variable cv;
    bool woken = false;
    std::vector<std::chrono::milliseconds> limits;
    int wakes = 0;
    std::atomic<bool> caller_returned{false};
    std::atomic<int> wakes_after_return{0};
  };
  std::shared_ptr<State> state = std::make_shared<State>();

  WaitHook Hook(bool with_wake) const {
    WaitHook hook;
    hook.wait = [s = state](std::chrono::milliseconds limit) {
      std::unique_lock lock(s->mutex);
      s->limits.push_back(limit);
      s->cv.wait_for(lock, limit, [&] { return s->woken; });
      s->woken = false;
    };
    if (with_wake) {
      hook.wake = [s = state] {
        if (s->caller_returned) ++s->wakes_after_return;
        std::lock_guard lock(s->mutex);
        ++s->wakes;
        s->woken = true;
        s->cv.notify_all();
      };
    }
    return hook;
  }
};

// A server whose "/slow" answers "answer" after 100 ms.
class SlowServer : public LocalServer {
 public:
  SlowServer() {
    server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(100ms);
      res.set_content("answer", "text/plain");
    });
    Start();
  }
};

// A server whose "/silent" holds every request at the gate until the test (or
// the server's end) opens it, then answers late, setting a cookie; "/after"
// answers with the cookies it was sent.
class HeldAnswerServer {
 public:
  HeldAnswerServer() {
    server_.BeforeStop([this] { gate.Open(); });
    server_.server().Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      gate.Enter();
      res.set_header("Set-Cookie", "late=1");
      res.set_content("too late", "text/plain");
    });
    server_.server().Get("/after", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("after cookie=[" + req.get_header_value("Cookie") + "]", "text/plain");
    });
    server_.Start();
  }
  std::string Url(std::string_view path) const { return server_.Url(path); }

  Gate gate;  // declared before the server: outlives its handler threads

 private:
  LocalServer server_;
};

// Lets the request the caller gave up on finish: its late answer must neither
// store its cookie nor call the caller's hook.
void ExpectTheLateAnswerChangesNothing(RequestRoutine& routine_, HeldAnswerServer& server, const RecordingHook& rec) {
  server.gate.Open();
  ASSERT_TRUE(routine_.WaitForThreads(10s));
  EXPECT_EQ(routine_.Request(server.Url("/after")), "after cookie=[]");
  EXPECT_EQ(rec.state->wakes_after_return.load(), 0);
  std::lock_guard lock(rec.state->mutex);
  EXPECT_EQ(rec.state->wakes, 0);
}

TEST_F(HttpRequestTest, WakeEndsTheWaitWhenTheAnswerArrives) {
  SlowServer server;
  RecordingHook rec;
  EXPECT_EQ(routine_.Request(server.Url("/slow"), "", "", "", "", 30, rec.Hook(true)), "answer");
  std::lock_guard lock(rec.state->mutex);
  EXPECT_EQ(rec.state->wakes, 1);
  ASSERT_FALSE(rec.state->limits.empty());
  EXPECT_LE(rec.state->limits.front(), 30000ms);
}

enum class HookKind { kNone, kWaitOnly, kWaitAndWake };

class TimeoutTest : public HttpRequestTest, public ::testing::WithParamInterface<HookKind> {};

TEST_P(TimeoutTest, SilentServerGivesEmptyAndItsLateAnswerChangesNothing) {
  HeldAnswerServer server;
  RecordingHook rec;
  const WaitHook hook = GetParam() == HookKind::kNone ? WaitHook{}
                                                      : rec.Hook(GetParam() == HookKind::kWaitAndWake);
  const auto start = std::chrono::steady_clock::now();
  const std::string result = routine_.Request(server.Url("/silent"), "", "", "", "", 1, hook);
  const auto waited = std::chrono::steady_clock::now() - start;
  rec.state->caller_returned = true;

  EXPECT_EQ(result, "");
  EXPECT_TRUE(server.gate.WaitForVisitor(0ms));  // the request did reach the server
  EXPECT_GE(waited, 1000ms);
  EXPECT_FALSE(routine_.InProgress());
  if (GetParam() != HookKind::kNone) {
    std::lock_guard lock(rec.state->mutex);
    const auto& limits = rec.state->limits;
    ASSERT_GE(limits.size(), 2u);  // the window kept being served during the wait
    for (const auto limit : limits) EXPECT_LE(limit, 1001ms);
    EXPECT_EQ(limits.back(), 0ms);  // pending events once more after giving up
    if (GetParam() == HookKind::kWaitOnly) {
      EXPECT_GE(limits.size(), 10u);
    }
  }

  // Now the server answers, setting a cookie; the abandoned request must
  // neither store it nor call the hook any more.
  ExpectTheLateAnswerChangesNothing(routine_, server, rec);
}

INSTANTIATE_TEST_SUITE_P(Hooks, TimeoutTest,
                         ::testing::Values(HookKind::kNone, HookKind::kWaitOnly, HookKind::kWaitAndWake));

TEST_F(HttpRequestTest, SecondRequestDuringTheWaitSendsNothing) {
  Gate gate;
  LocalServer first;
  first.BeforeStop([&] { gate.Open(); });
  first.server().Get("/first", [&](const httplib::Request&, httplib::Response& res) {
    gate.Enter();
    res.set_content("first answer", "text/plain");
  });
  first.Start();
  EchoServer second;

  // A handler that runs inside the wait tries to start another request, as a
  // click processed during the wait would; another thread tries as well.
  std::vector<std::string> nested_results;
  std::string other_thread_result = "not run";
  bool tried = false;
  WaitHook hook;
  hook.wait = [&](std::chrono::milliseconds limit) {
    if (!tried && gate.WaitForVisitor(limit)) {
      tried = true;
      EXPECT_TRUE(routine_.InProgress());
      nested_results.push_back(routine_.Request(second.Url("/nested")));
      nested_results.push_back(routine_.Request(second.Url("/nested"), "POST", "", "", "x=1"));
      std::thread([&] { other_thread_result = routine_.Request(second.Url("/thread")); }).join();
      gate.Open();
      return;
    }
    std::this_thread::sleep_for(std::min(limit, std::chrono::milliseconds(5)));
  };
  EXPECT_EQ(routine_.Request(first.Url("/first"), "", "", "", "", 30, hook), "first answer");
  EXPECT_TRUE(tried);
  EXPECT_EQ(nested_results, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(other_thread_result, "");
  EXPECT_EQ(second.log.size(), 0u);
  // Once the first has ended, requests go through again.
  EXPECT_EQ(routine_.Request(second.Url("/later")), "GET /later");
}

// The caller gives up (its window closed) while the server still holds the
// request: the call returns at once, long before its time-out, and the late
// answer neither wakes the hook nor stores its cookie.
TEST_F(HttpRequestTest, CancelAbandonsTheRequestBeforeItsTimeOut) {
  HeldAnswerServer server;

  RecordingHook rec;
  WaitHook hook = rec.Hook(true);
  int asked = 0;
  int asked_after_yes = 0;
  bool said_yes = false;
  hook.cancel = [&] {
    ++asked;
    if (said_yes) ++asked_after_yes;
    said_yes = server.gate.WaitForVisitor(0ms);  // the server holds the request
    return said_yes;
  };
  const auto start = std::chrono::steady_clock::now();
  const std::string result = routine_.Request(server.Url("/silent"), "", "", "", "", 60, hook);
  const auto waited = std::chrono::steady_clock::now() - start;
  rec.state->caller_returned = true;

  EXPECT_EQ(result, "");
  EXPECT_TRUE(said_yes);
  EXPECT_GE(asked, 1);
  EXPECT_EQ(asked_after_yes, 0);
  EXPECT_LT(waited, 30s);  // not the 60-second time-out
  EXPECT_FALSE(routine_.InProgress());

  ExpectTheLateAnswerChangesNothing(routine_, server, rec);
}

// A cancel that never says yes changes nothing: the answer comes through.
TEST_F(HttpRequestTest, CancelThatDeclinesLeavesTheRequestAlone) {
  SlowServer server;
  RecordingHook rec;
  WaitHook hook = rec.Hook(true);
  int asked = 0;
  hook.cancel = [&] {
    ++asked;
    return false;
  };
  EXPECT_EQ(routine_.Request(server.Url("/slow"), "", "", "", "", 30, hook), "answer");
  EXPECT_GE(asked, 1);
}

TEST_F(HttpRequestTest, NewRequestMayStartRightAfterATimeOut) {
  HeldAnswerServer silent;
  EchoServer echo;
  EXPECT_EQ(routine_.Request(silent.Url("/silent"), "", "", "", "", 1), "");
  EXPECT_EQ(routine_.Request(echo.Url("/next")), "GET /next");
  silent.gate.Open();
}

// --- started without waiting -------------------------------------------------

RequestCall Get(std::string url, int timeout_seconds = 0) {
  RequestCall call;
  call.url = std::move(url);
  call.timeout_seconds = timeout_seconds;
  return call;
}

// What Start's `done` received, and on which thread.
struct DoneRecord {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::string> bodies;
  std::thread::id thread;

  RequestRoutine::Done Done() {
    return [this](std::string body) {
      std::lock_guard lock(mutex);
      bodies.push_back(std::move(body));
      thread = std::this_thread::get_id();
      cv.notify_all();
    };
  }
  bool WaitFor(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, limit, [&] { return bodies.size() >= count; });
  }
};

TEST_F(HttpRequestTest, StartReturnsAtOnceAndHandsTheBodyOverOnTheRequestsThread) {
  HeldAnswerServer server;
  DoneRecord record;
  const std::shared_ptr<PendingRequest> pending = routine_.Start(Get(server.Url("/silent")), record.Done());
  ASSERT_NE(pending, nullptr);
  ASSERT_TRUE(server.gate.WaitForVisitor(10s));  // the caller was not held meanwhile
  EXPECT_TRUE(routine_.InProgress());
  EXPECT_EQ(routine_.Start(Get(server.Url("/after")), record.Done()), nullptr);  // one at a time
  server.gate.Open();
  ASSERT_TRUE(record.WaitFor(1, 10s));
  ASSERT_TRUE(routine_.WaitForThreads(10s));
  EXPECT_EQ(record.bodies, std::vector<std::string>{"too late"});
  EXPECT_NE(record.thread, std::this_thread::get_id());
  EXPECT_FALSE(routine_.InProgress());
  EXPECT_EQ(routine_.Request(server.Url("/after")), "after cookie=[late=1]");
}

TEST_F(HttpRequestTest, AStartedRequestEndsEmptyAtItsTimeOut) {
  HeldAnswerServer server;
  DoneRecord record;
  const RequestCall call = Get(server.Url("/silent"), 1);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_NE(routine_.Start(call, record.Done()), nullptr);
  ASSERT_TRUE(record.WaitFor(1, 20s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
  EXPECT_EQ(record.bodies, std::vector<std::string>{""});
  server.gate.Open();
}

TEST_F(HttpRequestTest, AnAbandonedStartNeverAnswersAndFreesTheRoutineAtOnce) {
  HeldAnswerServer server;
  EchoServer echo;
  DoneRecord record;
  const std::shared_ptr<PendingRequest> pending = routine_.Start(Get(server.Url("/silent")), record.Done());
  ASSERT_NE(pending, nullptr);
  ASSERT_TRUE(server.gate.WaitForVisitor(10s));
  pending->Abandon();
  EXPECT_FALSE(routine_.InProgress());
  EXPECT_EQ(routine_.Request(echo.Url("/meanwhile")), "GET /meanwhile");
  server.gate.Open();
  ASSERT_TRUE(routine_.WaitForThreads(10s));
  EXPECT_TRUE(record.bodies.empty());
  EXPECT_EQ(routine_.Request(server.Url("/after")), "after cookie=[]");  // the late cookie was not kept
}

// Each routine has its own cookies and its own request slot.
TEST_F(HttpRequestTest, TwoRoutinesShareNothing) {
  HeldAnswerServer server;
  RequestRoutine other;
  DoneRecord record;
  ASSERT_NE(routine_.Start(Get(server.Url("/silent")), record.Done()), nullptr);
  ASSERT_TRUE(server.gate.WaitForVisitor(10s));
  EXPECT_FALSE(other.InProgress());
  server.gate.Open();
  ASSERT_TRUE(record.WaitFor(1, 10s));
  ASSERT_TRUE(routine_.WaitForThreads(10s));
  EXPECT_EQ(routine_.Request(server.Url("/after")), "after cookie=[late=1]");
  EXPECT_EQ(other.Request(server.Url("/after")), "after cookie=[]");
  EXPECT_TRUE(other.WaitForThreads(10s));
}

}  // namespace
}  // namespace lt
