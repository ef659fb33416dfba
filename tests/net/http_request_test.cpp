/*
 * Exercises RequestRoutine and RequestHeaderText against local servers. The tests cover the
 * headers a request carries by default and how the caller's own lines replace them, URL forms, the
 * GET and POST methods, a proxy, redirects, TLS trust, per-host cookies, a reply limit, time-outs
 * and abandoning. RequestAndWait runs one request to its end. Start returns a PendingRequest at
 * once, or null while the routine already has a request in progress, and passes the body to a Done
 * callback on another thread. HeldAnswerServer's gate holds a request at the server, so tests can
 * watch the in-progress state, time-outs and late answers.
 */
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
#include "support/request_routine_peer.h"
#include "net/http_request.h"

namespace lt {
namespace {

using namespace std::chrono_literals;
using RoutinePeer = RequestRoutineTestPeer;
using test::Gate;
using test::LocalServer;
using test::RequestAndWait;
using test::RequestLog;
using test::SeenRequest;

// The Accept value added when the caller's header text has no Accept line of its own.
constexpr char kDefaultAccept[] =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";

// A server that logs every request it receives, whatever its method, and
// answers "<METHOD> <target>".
class EchoServer : public LocalServer {
 public:
  // Passing false lets a test register extra handlers before calling Start itself.
  explicit EchoServer(bool start = true) {
    const auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      log.Add(req);
      res.set_content(req.method + " " + req.target, "text/plain");
    };
    // Every listed method on any path logs the request and echoes its method and target, so a test
    // can tell which request line arrived.
    server().Get(".*", echo).Post(".*", echo).Put(".*", echo).Delete(".*", echo)
        .Options(".*", echo).Patch(".*", echo);
    // Requests no handler takes (an unknown method, a bad request line).
    server().set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
      // Requests that reach the error handler are logged too, so a log size of 0 means nothing at
      // all arrived.
      log.Add(req);
      res.set_content("error", "text/plain");
    });
    if (start) Start();
  }
};

class HttpRequestTest : public ::testing::Test {
 protected:
  // Runs after every fixture test. A request still in progress, or request threads still running
  // after 10 s, fails the test that left them.
  void TearDown() override {
    EXPECT_FALSE(RoutinePeer::InProgress(routine_));
    EXPECT_TRUE(RoutinePeer::WaitForThreads(routine_, 10s));
  }

  RequestRoutine routine_;
};

// A fresh routine with no caller headers is used here. Referer is the request URL itself, Host
// carries the port, and a GET sends no body headers and no stored cookies.
TEST_F(HttpRequestTest, GetSendsTheRoutinesOwnHeaders) {
  EchoServer server;
  const std::string url = server.Url("/list?id=7");
  EXPECT_EQ(RequestAndWait(routine_, url), "GET /list?id=7");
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
  // A URL with no path becomes "/", the scheme is matched in any case or assumed when missing, and
  // the space and '#' are sent as %20 and %23, so the '#' part travels in the target instead of
  // being dropped.
  const std::vector<Case> cases = {
      {"http://" + hp, "/"},               // nothing after the host
      {"HTTP://" + hp + "/X", "/X"},        // scheme in upper case
      {hp + "/x", "/x"},                    // no scheme
      {"http://" + hp + "/a b#c", "/a%20b%23c"},  // bytes a request line cannot carry
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RequestAndWait(routine_, c.url), "GET " + c.target) << c.url;
    EXPECT_EQ(server.log.Last().target, c.target) << c.url;
  }
}

// Each expected pair must appear exactly once, with "<url>" replaced by the request URL before
// comparing.
struct HeaderCase {
  const char* name;
  std::string given;                 // the caller's header text
  std::vector<std::pair<std::string, std::string>> expected;  // header -> only value
};

class HeaderCompositionTest : public HttpRequestTest,
                              public ::testing::WithParamInterface<HeaderCase> {};

// A default header is added only when the caller's text lacks one of that name, compared in any
// case, so no header is sent twice.
TEST_P(HeaderCompositionTest, AddsOnlyWhatIsMissing) {
  const HeaderCase& c = GetParam();
  EchoServer server;
  const std::string url = server.Url("/h");
  RequestAndWait(routine_, url, "", "", c.given);
  ASSERT_EQ(server.log.size(), 1u);
  const SeenRequest seen = server.log.Last();
  for (const auto& [name, value] : c.expected) {
    EXPECT_EQ(seen.Count(name), 1u) << name;
    EXPECT_EQ(seen.Header(name), value == "<url>" ? url : value) << name;
  }
}

// LanguageDoesNotCountAsAccept shows that names are matched whole: an Accept-Language line leaves
// the default Accept in place.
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

// Content-Length 18 is the byte count of the body: "user=a" is 6, "&" is 1, "pass=" is 5 and
// "%C4%E3" is 6. No Expect header is sent.
TEST_F(HttpRequestTest, PostWithABodySendsTypeAndLength) {
  EchoServer server;
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/form"), "POST", "", "", "user=a&pass=%C4%E3"), "POST /form");
  const SeenRequest seen = server.log.Last();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, "user=a&pass=%C4%E3");
  EXPECT_EQ(seen.Count("Content-Type"), 1u);
  EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen.Count("Content-Length"), 1u);
  EXPECT_EQ(seen.Header("Content-Length"), "18");
  EXPECT_EQ(seen.Count("Expect"), 0u);
}

// A 5000-byte body arrives whole, and as with the short body, no Expect header asks the server to
// confirm first.
TEST_F(HttpRequestTest, PostWithALargeBodyIsSentWhole) {
  EchoServer server;
  const std::string body(5000, 'b');
  RequestAndWait(routine_, server.Url("/big"), "POST", "", "", body);
  EXPECT_EQ(server.log.Last().body, body);
  EXPECT_EQ(server.log.Last().Count("Expect"), 0u);
}

TEST_F(HttpRequestTest, PostWithoutABodySendsNeitherTypeNorLength) {
  // Answered before any body is read: this server would otherwise wait for a
  // body up to the closing of the connection.
  EchoServer server(false);
  // Answers in pre-routing, before any body is read, and logs the request itself, since no route
  // handler runs.
  server.server().set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    server.log.Add(req);
    res.set_content(req.method + " " + req.target, "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.Start();
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/empty"), "POST"), "POST /empty");
  const SeenRequest seen = server.log.Last();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.Count("Content-Type"), 0u);
  EXPECT_EQ(seen.Count("Content-Length"), 0u);
}

// Methods are matched case-sensitively. Lower-case get and post are refused like PUT, HEAD and
// DELETE, with an empty result and nothing reaching the server.
TEST_F(HttpRequestTest, OnlyGetAndPostAreSent) {
  EchoServer server;
  for (const char* method : {"PUT", "get", "HEAD", "DELETE", "post"}) {
    EXPECT_EQ(RequestAndWait(routine_, server.Url("/m"), method), "") << method;
  }
  EXPECT_EQ(server.log.size(), 0u);
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/m"), "GET"), "GET /m");
}

// The proxy address is tried bare and with surrounding spaces. Both reach the proxy, which sees
// the absolute URL as the target and the target's host and port in Host.
TEST_F(HttpRequestTest, ProxyReceivesTheAbsoluteRequest) {
  EchoServer proxy;
  // The target port has no server: only the proxy can answer.
  const std::string url = "http://127.0.0.1:1/notice.txt?v=2";
  for (const std::string& slot : {proxy.HostPort(), " " + proxy.HostPort() + " "}) {
    EXPECT_EQ(RequestAndWait(routine_, url, "", slot), "GET " + url) << slot;
    const SeenRequest seen = proxy.log.Last();
    EXPECT_EQ(seen.target, url);
    EXPECT_EQ(seen.Header("Host"), "127.0.0.1:1");
    EXPECT_EQ(seen.Header("Referer"), url);
  }
}

// A 404 or a 500 still returns the body the server sent.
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
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/missing")), "not here");
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/broken")), "oops");
}

// The redirect carries an absolute URL on the same server; the routine follows it and returns the
// final body.
TEST_F(HttpRequestTest, RedirectsAreFollowed) {
  LocalServer server;
  server.server().Get("/old", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(server.Url("/new"));
  });
  server.server().Get("/new", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("moved here", "text/plain");
  });
  server.Start();
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/old")), "moved here");
}

// The TLS cases need the server library built with OpenSSL, which the
// Windows toolchain lacks; they run on Linux.
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
// A TLS server on 127.0.0.1 with a self-signed certificate made for
// `certificate_ip`, answering "/notice".
class HttpsNoticeServer {
 public:
  // certificate_ is declared before server_, so it is built first, and its cert and key exist when
  // the server is constructed from them. The PEM file is written last, after the port is bound and
  // the listening thread has started.
  explicit HttpsNoticeServer(const std::string& certificate_ip)
      : certificate_(certificate_ip), server_(certificate_.cert.get(), certificate_.key.get()) {
    server_.Get("/notice", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("secure notice", "text/plain");
    });
    port_ = test::BindLoopback(server_);
    thread_ = test::ListenOnThread(server_);
    pem_ = certificate_.WritePem("net-test-ca-" + certificate_ip);
  }
  // Stops the server before joining its thread, then removes the PEM file.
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
  // Clears the trust file so later tests use the system store again, then runs the base checks.
  void TearDown() override {
    RoutinePeer::SetTrustFile(routine_, {});
    HttpRequestTest::TearDown();
  }
};

// Three requests go through a redirect. Untrusted, the first gives empty. With the target's PEM
// trusted, the body arrives. Trusting a certificate made for a second loopback address does not
// pass the name check for the URL redirected to.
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
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/to-trusted"), {}, {}, {}, {}, 10), "");
  RoutinePeer::SetTrustFile(routine_, trusted.Pem());
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/to-trusted"), {}, {}, {}, {}, 10), "secure notice");
  RoutinePeer::SetTrustFile(routine_, other_host.Pem());
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/to-other-host"), {}, {}, {}, {}, 10), "");
}
#endif  // CPPHTTPLIB_OPENSSL_SUPPORT

TEST_F(HttpRequestTest, BinaryBodyIsReturnedByteForByte) {
  std::string bytes;
  // 7 is odd, so i * 7 % 256 runs through all 256 byte values, zero included, in every 256 steps.
  // For example, i = 37 gives 259 % 256 = 3.
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7 % 256);
  LocalServer server;
  server.server().Get("/bin", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(bytes, "application/octet-stream");
  });
  server.Start();
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/bin")), bytes);
}

// Each target must give an empty body: a port freed by a stopped server, a port above 65535, a
// user part before the host, a CR LF that would add a header line, an empty URL, and a proxy slot
// holding '@'.
TEST_F(HttpRequestTest, UnreachableOrInvalidTargetsGiveEmpty) {
  int closed_port = 0;
  {
    // Leaving the inner block destroys the server, which frees its port for the refused case.
    LocalServer gone;  // started, then stopped: its port is closed again
    gone.Start();
    closed_port = gone.port();
  }
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed_port) + "/";
  EXPECT_EQ(RequestAndWait(routine_, refused), "");
  EXPECT_EQ(RequestAndWait(routine_, "http://127.0.0.1:70000/"), "");   // no such port
  EXPECT_EQ(RequestAndWait(routine_, "http://user@127.0.0.1/"), "");     // not a host name
  EXPECT_EQ(RequestAndWait(routine_, "http://127.0.0.1/\r\nX: 1"), "");  // would forge a header line
  EXPECT_EQ(RequestAndWait(routine_, ""), "");
  EXPECT_EQ(RequestAndWait(routine_, refused, "", "bad@proxy:1"), "");
}

// --- cookies ---------------------------------------------------------------

class CookieServer : public LocalServer {
 public:
  // Answers every path in pre-routing and logs it. /two sets two cookies, /bare sets one with no
  // '=', and /long sends a 1100-byte header before its cookie.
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

// Stored cookies come back as name=value pairs in the order they were set, without attributes such
// as path. localhost reaches the same server but is another host name, so it gets none.
TEST_F(HttpRequestTest, CookiesAreSentBackToTheSameHostOnly) {
  CookieServer server;
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/two")), "ok /two");
  EXPECT_EQ(server.log.Last().Count("Cookie"), 0u);
  RequestAndWait(routine_, server.Url("/next"));
  EXPECT_EQ(server.log.Last().Header("Cookie"), "sid=abc; lang=cn");
  // Another host name, the same server: nothing is sent.
  RequestAndWait(routine_, "http://localhost:" + std::to_string(server.port()) + "/other");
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
  // bind_to_any_port returns a negative port when the address cannot be bound, and the assertion
  // reports that.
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

  // The first request follows the redirect from A to B and returns B's body. The next two requests
  // show that A got only own=a back and B got visit=ok.
  EXPECT_EQ(RequestAndWait(routine_, a.Url("/ip.asp?a=sc")), "b /set");
  EXPECT_EQ(RequestAndWait(routine_, a.Url("/scbz.txt")), "a /scbz.txt");
  EXPECT_EQ(a.log.Last().Header("Cookie"), "own=a");
  EXPECT_EQ(RequestAndWait(routine_, b_url + "/next"), "b /next");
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
  // 3u << 20 is 3145728 bytes. A limit of 4096 returns just the first 4096, while the call without
  // a limit returns the whole body.
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/long"), {}, {}, {}, {}, 0, 4096), std::string(4096, 'n'));
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/long")).size(), 3u << 20);
}

// A Set-Cookie value without '=' is stored and sent back as it came.
TEST_F(HttpRequestTest, SetCookieWithoutEqualsIsSentAsItsData) {
  CookieServer server;
  RequestAndWait(routine_, server.Url("/bare"));
  RequestAndWait(routine_, server.Url("/next"));
  EXPECT_EQ(server.log.Last().Header("Cookie"), "justdata");
}

// The 1100-byte header keeps the cookie from being stored, yet the body is still returned.
TEST_F(HttpRequestTest, OverlongResponseHeadersStoreNoCookieButKeepTheBody) {
  CookieServer server;
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/long")), "ok /long");
  RequestAndWait(routine_, server.Url("/next"));
  EXPECT_EQ(server.log.Last().Count("Cookie"), 0u);
}

// The caller's Cookie line replaces the stored sid and lang cookies: exactly one Cookie header is
// sent, with the caller's value.
TEST_F(HttpRequestTest, CallersCookieLineIsNotDoubled) {
  CookieServer server;
  RequestAndWait(routine_, server.Url("/two"));
  RequestAndWait(routine_, server.Url("/next"), "", "", "Cookie: mine=1\r\n");
  EXPECT_EQ(server.log.Last().Count("Cookie"), 1u);
  EXPECT_EQ(server.log.Last().Header("Cookie"), "mine=1");
}

// --- time-out, abandoning, one request at a time -------------------------------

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
    // Opening the gate before the server stops lets a held handler finish, so stopping never waits
    // on it.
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

// Builds a GET call; timeout_seconds stays 0 when a test gives none.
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

  // The callback captures this record, so the record must outlive every call of it. Each call
  // appends the body and notes the calling thread under the lock.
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
    // The predicate also covers bodies that arrived before the wait began, and spurious wake-ups.
    return cv.wait_for(lock, limit, [&] { return bodies.size() >= count; });
  }
  std::size_t Count() {
    std::lock_guard lock(mutex);
    return bodies.size();
  }
};

// Lets the request given up on finish: its late answer must neither store
// its cookie nor reach `done` after `answers` answers.
void ExpectTheLateAnswerChangesNothing(RequestRoutine& routine, HeldAnswerServer& server, DoneRecord& record,
                                       std::size_t answers) {
  // Opening the gate lets the held handler answer. Once the routine's threads end, /after shows
  // the late cookie was not stored, and the count shows `done` was not called again.
  server.gate.Open();
  ASSERT_TRUE(RoutinePeer::WaitForThreads(routine, 10s));
  EXPECT_EQ(RequestAndWait(routine, server.Url("/after")), "after cookie=[]");
  EXPECT_EQ(record.Count(), answers);
}

TEST_F(HttpRequestTest, DoneGetsTheAnswerOnceWhenItArrives) {
  SlowServer server;
  DoneRecord record;
  ASSERT_NE(routine_.Start(Get(server.Url("/slow"), 30), record.Done()), nullptr);
  ASSERT_TRUE(record.WaitFor(1, 10s));
  ASSERT_TRUE(RoutinePeer::WaitForThreads(routine_, 10s));
  EXPECT_EQ(record.bodies, std::vector<std::string>{"answer"});
}

// A server that holds the request past the time-out: `done` gets the empty
// text once, at the time-out, the routine is free again, and the late answer
// changes nothing.
TEST_F(HttpRequestTest, SilentServerGivesEmptyAndItsLateAnswerChangesNothing) {
  // With a 1 s time-out, the wait must last at least 900 ms, which allows for clock slack, and
  // stay well under the 20 s given to the record.
  HeldAnswerServer server;
  DoneRecord record;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_NE(routine_.Start(Get(server.Url("/silent"), 1), record.Done()), nullptr);
  ASSERT_TRUE(record.WaitFor(1, 20s));
  const auto waited = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(record.bodies, std::vector<std::string>{""});
  // A zero wait checks, without blocking, that the handler had already entered the gate.
  EXPECT_TRUE(server.gate.WaitForVisitor(0ms));  // the request did reach the server
  EXPECT_GE(waited, 900ms);
  EXPECT_LT(waited, 15s);
  EXPECT_FALSE(RoutinePeer::InProgress(routine_));

  // Now the server answers, setting a cookie; the request that timed out
  // must neither store it nor answer again.
  ExpectTheLateAnswerChangesNothing(routine_, server, record, 1);
}

TEST_F(HttpRequestTest, SecondRequestWhileOneIsInProgressSendsNothing) {
  Gate gate;
  LocalServer first;
  first.BeforeStop([&] { gate.Open(); });
  first.server().Get("/first", [&](const httplib::Request&, httplib::Response& res) {
    gate.Enter();
    res.set_content("first answer", "text/plain");
  });
  first.Start();
  EchoServer second;

  DoneRecord record;
  ASSERT_NE(routine_.Start(Get(first.Url("/first"), 30), record.Done()), nullptr);
  // The first request is held at the server, so the routine stays in progress for every refused
  // call below.
  ASSERT_TRUE(gate.WaitForVisitor(10s));
  // Another request from this thread, as a click handled meanwhile would
  // start, and one from another thread: both refused, nothing sent.
  EXPECT_TRUE(RoutinePeer::InProgress(routine_));
  DoneRecord refused;
  RequestCall post = Get(second.Url("/nested"));
  post.method = "POST";
  post.body = "x=1";
  // A nested GET and a POST with a body are both refused with null.
  EXPECT_EQ(routine_.Start(Get(second.Url("/nested")), refused.Done()), nullptr);
  EXPECT_EQ(routine_.Start(post, refused.Done()), nullptr);
  bool other_thread_refused = false;
  std::thread([&] { other_thread_refused = routine_.Start(Get(second.Url("/thread")), refused.Done()) == nullptr; })
      .join();
  EXPECT_TRUE(other_thread_refused);
  gate.Open();
  ASSERT_TRUE(record.WaitFor(1, 10s));
  EXPECT_EQ(record.bodies, std::vector<std::string>{"first answer"});
  EXPECT_EQ(refused.Count(), 0u);
  // The echo server's empty log shows that no refused request was sent.
  EXPECT_EQ(second.log.size(), 0u);
  // Once the first has ended, requests go through again.
  EXPECT_EQ(RequestAndWait(routine_, second.Url("/later")), "GET /later");
}

// The caller gives up (its window closed) while the server still holds the
// request: the routine is free at once, long before the time-out, and the
// late answer neither reaches `done` nor stores its cookie.
TEST_F(HttpRequestTest, AbandonGivesTheRequestUpBeforeItsTimeOut) {
  HeldAnswerServer server;
  DoneRecord record;
  const std::shared_ptr<PendingRequest> pending = routine_.Start(Get(server.Url("/silent"), 60), record.Done());
  ASSERT_NE(pending, nullptr);
  ASSERT_TRUE(server.gate.WaitForVisitor(10s));  // the server holds the request
  // Abandon frees the routine at once, without waiting for the 60 s time-out.
  pending->Abandon();
  EXPECT_FALSE(RoutinePeer::InProgress(routine_));
  ExpectTheLateAnswerChangesNothing(routine_, server, record, 0);
}

TEST_F(HttpRequestTest, NewRequestMayStartRightAfterATimeOut) {
  HeldAnswerServer silent;
  EchoServer echo;
  EXPECT_EQ(RequestAndWait(routine_, silent.Url("/silent"), "", "", "", "", 1), "");
  EXPECT_EQ(RequestAndWait(routine_, echo.Url("/next")), "GET /next");
  // Lets the held handler finish before the servers are torn down.
  silent.gate.Open();
}

// --- started without waiting -------------------------------------------------

TEST_F(HttpRequestTest, StartReturnsAtOnceAndHandsTheBodyOverOnTheRequestsThread) {
  HeldAnswerServer server;
  DoneRecord record;
  const std::shared_ptr<PendingRequest> pending = routine_.Start(Get(server.Url("/silent")), record.Done());
  ASSERT_NE(pending, nullptr);
  // The handler was reached while the test thread was free, so Start did not block.
  ASSERT_TRUE(server.gate.WaitForVisitor(10s));  // the caller was not held meanwhile
  EXPECT_TRUE(RoutinePeer::InProgress(routine_));
  EXPECT_EQ(routine_.Start(Get(server.Url("/after")), record.Done()), nullptr);  // one at a time
  server.gate.Open();
  ASSERT_TRUE(record.WaitFor(1, 10s));
  ASSERT_TRUE(RoutinePeer::WaitForThreads(routine_, 10s));
  EXPECT_EQ(record.bodies, std::vector<std::string>{"too late"});
  // `done` ran on the request's own thread, not the caller's.
  EXPECT_NE(record.thread, std::this_thread::get_id());
  EXPECT_FALSE(RoutinePeer::InProgress(routine_));
  // This request was not abandoned, so its late=1 cookie was stored and is sent with the next
  // request.
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/after")), "after cookie=[late=1]");
}

// Start with a 1 s time-out must give `done` an empty body after at least 900 ms.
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
  EXPECT_FALSE(RoutinePeer::InProgress(routine_));
  // The abandoned request no longer holds the slot, so another request runs while the first is
  // still held at the server.
  EXPECT_EQ(RequestAndWait(routine_, echo.Url("/meanwhile")), "GET /meanwhile");
  server.gate.Open();
  ASSERT_TRUE(RoutinePeer::WaitForThreads(routine_, 10s));
  EXPECT_TRUE(record.bodies.empty());
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/after")), "after cookie=[]");  // the late cookie was not kept
}

// Each routine has its own cookies and its own request slot.
TEST_F(HttpRequestTest, TwoRoutinesShareNothing) {
  // Only routine_ receives the server's late cookie. The other routine is never in progress and
  // sends no cookie afterwards.
  HeldAnswerServer server;
  RequestRoutine other;
  DoneRecord record;
  ASSERT_NE(routine_.Start(Get(server.Url("/silent")), record.Done()), nullptr);
  ASSERT_TRUE(server.gate.WaitForVisitor(10s));
  EXPECT_FALSE(RoutinePeer::InProgress(other));
  server.gate.Open();
  ASSERT_TRUE(record.WaitFor(1, 10s));
  ASSERT_TRUE(RoutinePeer::WaitForThreads(routine_, 10s));
  EXPECT_EQ(RequestAndWait(routine_, server.Url("/after")), "after cookie=[late=1]");
  EXPECT_EQ(RequestAndWait(other, server.Url("/after")), "after cookie=[]");
  EXPECT_TRUE(RoutinePeer::WaitForThreads(other, 10s));
}

}  // namespace
}  // namespace lt
