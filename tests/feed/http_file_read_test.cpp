// The HTTP file read against local servers on 127.0.0.1, plain and TLS.
#include "feed/http_file_read.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
#include "support/self_signed.h"
#endif
#include "support/feed_fakes.h"
#include "support/loopback_socket.h"

namespace lt {
namespace {

using namespace std::chrono_literals;

// Records what the read sent and answers with a body set per path.
class EchoServer {
 public:
  // Every route is registered before `running_` is made on the last line. Only /body and /error go
  // through Remember, so LastHeaders reports the latest request to one of those two paths.
  EchoServer() {
    server_.Get("/body", [this](const httplib::Request& request, httplib::Response& response) {
      Remember(request);
      response.set_content("hello body", "text/plain");
    });
    server_.Get("/error", [this](const httplib::Request& request, httplib::Response& response) {
      Remember(request);
      response.status = 500;
      response.set_content("<html><body>internal error</body></html>", "text/html");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("not here", "text/plain");
    });
    server_.Get("/zero", [](const httplib::Request&, httplib::Response& response) {
      // The explicit length 12 keeps the zero byte: six bytes before it, the zero itself and five
      // after. A plain literal would end the string at the zero.
      response.set_content(std::string("before\0after", 12), "application/octet-stream");
    });
    server_.Get("/empty", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("", "text/plain");
    });
    server_.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/body");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(5000, 'x'), "text/plain");
    });
    server_.Get("/gbk", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("\xB9\xFE\xCF\xA3\xA3\xFC", "text/plain; charset=gbk");
    });
    running_ = std::make_unique<test::Running<httplib::Server>>(server_);
  }

  std::string Url(const std::string& path) const { return running_->Url() + path; }

  // Returns a copy under the lock, because handlers write the headers on the server's threads
  // while the test reads them.
  httplib::Headers LastHeaders() {
    std::lock_guard lock(mutex_);
    return last_headers_;
  }

 private:
  void Remember(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    last_headers_ = request.headers;
  }

  httplib::Server server_;
  std::mutex mutex_;
  httplib::Headers last_headers_;
  // Declared last, so it is destroyed first and the running server stops before the mutex and
  // headers its handlers use go away.
  std::unique_ptr<test::Running<httplib::Server>> running_;
};

HttpReadOptions ShortTimeouts() {
  HttpReadOptions options;
  options.connect_timeout = 2s;
  options.stall_time = 5s;
  return options;
}

// Every row must report failure kNone, since an HTTP reply arrived. Succeeded still turns false
// for the 500 and 404 rows, so it depends on the status as well.
TEST(HttpFileRead, ReturnsTheBodyAndStatusOfEveryReply) {
  EchoServer server;
  const struct {
    const char* path;
    std::string body;
    long status;
    bool succeeded;
  } cases[] = {
      {"/body", "hello body", 200, true},
      {"/error", "<html><body>internal error</body></html>", 500, false},
      {"/missing", "not here", 404, false},
      {"/zero", "before", 200, true},  // up to the first zero byte
      {"/empty", "", 200, true},
      {"/moved", "hello body", 200, true},  // the status of the final response
      {"/gbk", "\xB9\xFE\xCF\xA3\xA3\xFC", 200, true},  // bytes, no code-page conversion
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const HttpFileReply reply = HttpFileRead(server.Url(c.path), ShortTimeouts());
    EXPECT_EQ(reply.body, c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.failure, HttpFailure::kNone);
    EXPECT_EQ(reply.Succeeded(), c.succeeded);
  }
}

// One body is read first so the server has headers to report; then the fixed headers the read adds
// are checked.
TEST(HttpFileRead, SendsTheUserAgentAndAsksForNoCachedReply) {
  EchoServer server;
  ASSERT_EQ(HttpFileRead(server.Url("/body"), ShortTimeouts()).body, "hello body");
  const httplib::Headers headers = server.LastHeaders();
  // A missing header comes back as the text (none), so a failed check prints that instead of an
  // empty value. find takes the first value of a repeated name.
  auto value = [&](const char* name) {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string("(none)") : it->second;
  };
  EXPECT_EQ(value("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  EXPECT_EQ(value("Cache-Control"), "no-cache");
  EXPECT_EQ(value("Pragma"), "no-cache");
}

// A server on 127.0.0.1 that answers each connection with `answer` as raw
// bytes and closes it.
class RawServer {
 public:
  // The socket listens before the thread starts, so port_ is set by the time Url is called. The
  // thread serves one client at a time: it reads and drops the request, sends `answer_` and
  // closes, and it ends once AcceptClient returns kNoSocket.
  explicit RawServer(std::string answer) : answer_(std::move(answer)) {
    socket_ = test::ListenOnLoopback(&port_);
    thread_ = std::thread([this] {
      for (;;) {
        const test::SocketHandle client = test::AcceptClient(socket_);
        if (client == test::kNoSocket) return;
        test::ReceiveAndDrop(client);
        test::SendBytes(client, answer_);
        test::CloseSocket(client);
      }
    });
  }
  // The listening socket is shut first so the waiting AcceptClient returns kNoSocket and the
  // thread leaves its loop; only then can the join complete.
  ~RawServer() {
    test::ShutDownAndClose(socket_);
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api"; }

 private:
  std::string answer_;
  test::SocketHandle socket_ = test::kNoSocket;
  int port_ = 0;
  std::thread thread_;
};

// Every row must end with an empty body and the named failure. One server of each kind is shared
// by all the rows.
TEST(HttpFileRead, GivesNothingAndSaysWhyWhenNothingCouldBeRead) {
  EchoServer server;
  test::SilentServer silent;
  // These bytes are not an HTTP status line, so the read has to report kBadReply.
  RawServer garbage("\x93\x11random bytes, no HTTP at all\r\n\r\n");
  // The reply promises 100 body bytes but sends only the 9 of "only part" and then closes, which
  // the read reports as kBrokenOff.
  RawServer short_body("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part");
  test::LocalServer looping;
  // /loop redirects to itself without end, so the read must give up with kRedirect. /ftp below
  // redirects to a scheme the read does not follow.
  looping.server().Get("/loop", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/loop");
  });
  looping.server().Get("/ftp", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("ftp://127.0.0.1/x");
  });
  looping.Start();
  HttpReadOptions quick = ShortTimeouts();
  quick.stall_time = 1s;
  HttpReadOptions small = ShortTimeouts();
  small.max_body_bytes = 4096;
  const struct {
    const char* name;
    std::string url;
    HttpReadOptions options;
    HttpFailure failure;
  } cases[] = {
      {"server down", "http://127.0.0.1:" + std::to_string(test::UnusedPort()) + "/x", ShortTimeouts(),
       HttpFailure::kUnreachable},
      {"server never answers", silent.Url() + "/x", quick, HttpFailure::kTimedOut},
      {"body over the limit", server.Url("/big"), small, HttpFailure::kTooLong},
      {"no HTTP reply", garbage.Url(), ShortTimeouts(), HttpFailure::kBadReply},
      {"connection closed inside the body", short_body.Url(), ShortTimeouts(), HttpFailure::kBrokenOff},
      {"redirect loop", looping.Url("/loop"), ShortTimeouts(), HttpFailure::kRedirect},
      {"redirect to ftp", looping.Url("/ftp"), ShortTimeouts(), HttpFailure::kRedirect},
      {"URL without a host", "http://", ShortTimeouts(), HttpFailure::kBadRequest},
      {"scheme other than http(s)", "file:///etc/hostname", ShortTimeouts(), HttpFailure::kBadRequest},
      {"empty URL", "", ShortTimeouts(), HttpFailure::kBadRequest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpFileReply reply = HttpFileRead(c.url, c.options);
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(reply.failure, c.failure);
    EXPECT_FALSE(reply.Succeeded());
  }
  // The limit itself still reads.
  small.max_body_bytes = 5000;
  // A limit equal to the body size of 5000 is accepted, so only bodies longer than max_body_bytes
  // are refused.
  EXPECT_EQ(HttpFileRead(server.Url("/big"), small).body.size(), 5000u);
}

// The whole transfer takes about 40 × 125 ms = 5 s. With total_time at 1 s, the read must end with
// kTimedOut and an empty body, not a partial one.
TEST(HttpFileRead, ATotalTimeLimitEndsAReadThatKeepsSending) {
  // 40 chunks of 1000 bytes, one every 125 ms: never stalled, but longer
  // than the limit.
  std::atomic<bool> stopping{false};
  test::LocalServer slow;
  slow.server().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [&](std::size_t, httplib::DataSink& sink) {
      // The loop also ends once `stopping` is set, so the provider does not sleep through the
      // remaining chunks while the server shuts down.
      for (int i = 0; i < 40 && !stopping; ++i) {
        // A failed write means the client has gone, so the provider stops without calling done.
        if (!sink.write(std::string(1000, 'x').data(), 1000)) return false;
        std::this_thread::sleep_for(125ms);
      }
      sink.done();
      return true;
    });
  });
  slow.BeforeStop([&] { stopping = true; });
  slow.Start();
  HttpReadOptions limited = ShortTimeouts();
  limited.total_time = 1s;
  const HttpFileReply reply = HttpFileRead(slow.Url("/slow"), limited);
  EXPECT_EQ(reply.failure, HttpFailure::kTimedOut);
  EXPECT_EQ(reply.body, "");
}

// Sends `chunks` chunks of 1000 bytes, one every 125 ms, then, when `stall`
// is set, nothing more until the client goes away.
class TricklingServer {
 public:
  TricklingServer(int chunks, bool stall) {
    server_.Get("/trickle", [this, chunks, stall](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/plain", [this, chunks, stall](std::size_t, httplib::DataSink& sink) {
        for (int i = 0; i < chunks; ++i) {
          // The sleep comes before every chunk except the first, so n chunks take (n - 1) × 125
          // ms: 20 chunks take 2375 ms.
          if (i > 0) std::this_thread::sleep_for(125ms);
          // Chunk i is filled with the letter 'a' + i % 26. Chunk 19 therefore holds 't', which
          // the steady case checks from offset 19000.
          if (!sink.write(std::string(1000, static_cast<char>('a' + i % 26)).data(), 1000)) return false;
        }
        // With `stall` set, the provider keeps the response open and polls every 20 ms until the
        // server is stopping or the client has left. It then returns false, so no end of body is
        // ever sent.
        if (stall) {
          while (!stopping_.load() && sink.is_writable()) std::this_thread::sleep_for(20ms);
          return false;
        }
        sink.done();
        return true;
      });
    });
    running_ = std::make_unique<test::Running<httplib::Server>>(server_);
  }
  // stopping_ is set before the server is reset, so a stalled provider leaves its polling loop and
  // the server can stop.
  ~TricklingServer() {
    stopping_ = true;
    running_.reset();
  }
  std::string Url() const { return running_->Url() + "/trickle"; }

 private:
  // Declared first, so it is destroyed last, after the server whose provider lambdas read it
  // through `this`.
  std::atomic<bool> stopping_{false};
  httplib::Server server_;
  std::unique_ptr<test::Running<httplib::Server>> running_;
};

// At 1000 bytes every 125 ms, the steady server sends about 8000 bytes per second, far above the
// stall_bytes_per_second of 500. The stalled server sends nothing after its one chunk.
TEST(HttpFileRead, ASlowReplyThatKeepsSendingIsReadAndAStalledOneEnds) {
  HttpReadOptions options = ShortTimeouts();
  options.stall_time = 1s;
  options.stall_bytes_per_second = 500;
  {
    // 20 chunks over 2.4 s: well past the stall time, never stalled.
    TricklingServer steady(20, false);
    const std::string body = HttpFileRead(steady.Url(), options).body;
    ASSERT_EQ(body.size(), 20000u);
    EXPECT_EQ(body.substr(19000), std::string(1000, 't'));
  }
  {
    TricklingServer stalled(1, true);
    // The read runs on another thread, so a read that never ends fails the wait below instead of
    // hanging the test.
    auto read = std::async(std::launch::async, [&] { return HttpFileRead(stalled.Url(), options); });
    ASSERT_EQ(read.wait_for(30s), std::future_status::ready) << "the stalled read did not end";
    const HttpFileReply reply = read.get();
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(reply.failure, HttpFailure::kTimedOut);
  }
}

// The 120 s stall limit keeps the read on the silent server waiting, so only the cancel flag can
// end it within the test's wait.
TEST(HttpFileRead, EndsAWaitingReadWhenCancelled) {
  test::SilentServer silent;
  HttpReadOptions patient;
  patient.stall_time = 120s;
  std::atomic<bool> cancel{false};
  auto read = std::async(std::launch::async, [&] { return HttpFileRead(silent.Url(), patient, &cancel); });
  EXPECT_EQ(read.wait_for(200ms), std::future_status::timeout);  // it is waiting for the reply
  cancel = true;
  ASSERT_EQ(read.wait_for(60s), std::future_status::ready) << "the cancelled read did not end";
  EXPECT_EQ(read.get().failure, HttpFailure::kCancelled);

  // A flag already set before the call gives kCancelled and an empty body, even though the server
  // would answer /body.
  std::atomic<bool> already{true};
  EchoServer server;
  const HttpFileReply gone = HttpFileRead(server.Url("/body"), ShortTimeouts(), &already);
  EXPECT_EQ(gone.body, "");
  EXPECT_EQ(gone.failure, HttpFailure::kCancelled);
}

// The TLS cases need the server library built with OpenSSL, which the
// Windows toolchain lacks; they run on Linux.
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
class HttpsRead : public ::testing::Test {
 protected:
  // Makes a self-signed certificate for `certificate_ip` and serves /api over TLS with it. The
  // certificate is also written as a PEM file that tests pass as ca_file to trust it. /api returns
  // a fixed JSON text whose last field echoes the lottery query parameter.
  void Serve(const std::string& certificate_ip) {
    certificate_ = std::make_unique<test::SelfSigned>(certificate_ip);
    server_ = std::make_unique<httplib::SSLServer>(certificate_->cert.get(), certificate_->key.get());
    ASSERT_TRUE(server_->is_valid());
    server_->Get("/api", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(R"({"issue":"20240105-0001","code":"1,2,3,4,5","time":"2024-01-05 00:00:00","lottery":")" +
                               request.get_param_value("lottery") + "\"}",
                           "application/json");
    });
    running_ = std::make_unique<test::Running<httplib::SSLServer>>(*server_, "https");
    ca_file_ = certificate_->WritePem("feed-test-ca");
  }
  // The server stops before the PEM file is removed. ca_file_ stays empty when Serve ends early,
  // and then nothing is removed.
  void TearDown() override {
    running_.reset();
    if (!ca_file_.empty()) std::filesystem::remove(ca_file_);
  }

  std::unique_ptr<test::SelfSigned> certificate_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::unique_ptr<test::Running<httplib::SSLServer>> running_;
  std::string ca_file_;
};

TEST_F(HttpsRead, ReadsFromAServerWhoseCertificateIsTrusted) {
  Serve("127.0.0.1");
  HttpReadOptions options = ShortTimeouts();
  options.ca_file = ca_file_;
  EXPECT_EQ(HttpFileRead(running_->Url() + "/api?lottery=HASHFFC", options).body,
            R"({"issue":"20240105-0001","code":"1,2,3,4,5","time":"2024-01-05 00:00:00","lottery":"HASHFFC"})");
}

TEST_F(HttpsRead, RefusesACertificateThatIsNotTrusted) {
  Serve("127.0.0.1");
  // The system's store does not know the test's certificate.
  const HttpFileReply reply = HttpFileRead(running_->Url() + "/api?lottery=HASHFFC", ShortTimeouts());
  EXPECT_EQ(reply.body, "");
  EXPECT_EQ(reply.failure, HttpFailure::kTls);
}

// The certificate is made for a second loopback address. Even with it trusted through ca_file, the
// name check fails and the read reports kTls.
TEST_F(HttpsRead, RefusesACertificateForAnotherHost) {
  Serve("127.0.0.2");
  HttpReadOptions options = ShortTimeouts();
  options.ca_file = ca_file_;
  const HttpFileReply reply = HttpFileRead(running_->Url() + "/api?lottery=HASHFFC", options);
  EXPECT_EQ(reply.body, "");
  EXPECT_EQ(reply.failure, HttpFailure::kTls);
}
#endif  // CPPHTTPLIB_OPENSSL_SUPPORT

}  // namespace
}  // namespace lt
