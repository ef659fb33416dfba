// The transport's own choices, seen from a local server: what a transfer
// sends, what its outcome holds, and the date reading the cookie store uses.
// The file read's and the request routine's policies are tested with them.
#include "transport/http_transport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "support/local_server.h"

namespace lt {
namespace {

using test::LocalServer;

// The handler logs each request it gets. This lets the test check what the transport put on the
// wire: the POST method, the body unchanged, a caller's header, and the transport's own User-Agent
// sent along with the caller's headers.
TEST(PerformHttp, PostSendsTheBodyAndTheHeadersAsGiven) {
  LocalServer server;
  server.server().Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
    server.log.Add(req);
    res.set_content("posted", "text/plain");
  });
  server.Start();
  HttpTransfer transfer;
  transfer.url = server.Url("/form");
  transfer.method = HttpMethod::kPost;
  transfer.body = "a=1&b=2";
  transfer.headers = {"X-One: 1", "Accept:"};
  const HttpOutcome outcome = PerformHttp(transfer);
  EXPECT_TRUE(outcome.complete);
  EXPECT_EQ(outcome.body, "posted");
  const test::SeenRequest seen = server.log.Last();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, "a=1&b=2");
  EXPECT_EQ(seen.Header("X-One"), "1");
  EXPECT_EQ(seen.Count("Accept"), 0u);  // "Accept:" suppresses the transport's own
  EXPECT_EQ(seen.Header("User-Agent"), kHttpUserAgent);
}

// Both responses set a cookie. This shows that the kept header block belongs to the final response
// alone, while `responses` keeps each hop's block together with the URL it answered.
TEST(PerformHttp, KeepsTheFinalResponsesHeaderBlockWithinItsLimit) {
  LocalServer server;
  server.server().Get("/old", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "from=redirect");
    res.set_redirect("/new");
  });
  server.server().Get("/new", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "from=final");
    res.set_content("here", "text/plain");
  });
  server.Start();
  HttpTransfer transfer;
  transfer.url = server.Url("/old");
  transfer.keep_response_headers = true;
  transfer.max_header_bytes = 1024;
  const HttpOutcome kept = PerformHttp(transfer);
  ASSERT_TRUE(kept.complete);
  EXPECT_EQ(kept.body, "here");
  EXPECT_TRUE(kept.headers_complete);
  EXPECT_FALSE(kept.headers_too_long);
  // The kept block runs from the status line up to and including the blank line that ends the
  // headers.
  EXPECT_TRUE(kept.response_headers.starts_with("HTTP/1.1 200")) << kept.response_headers;
  EXPECT_NE(kept.response_headers.find("Set-Cookie: from=final\r\n"), std::string::npos);
  EXPECT_EQ(kept.response_headers.find("from=redirect"), std::string::npos);
  EXPECT_TRUE(kept.response_headers.ends_with("\r\n\r\n"));

  // Every response in order, each with the URL it answered.
  ASSERT_EQ(kept.responses.size(), 2u);
  EXPECT_EQ(kept.responses[0].url, server.Url("/old"));
  EXPECT_NE(kept.responses[0].headers.find("Set-Cookie: from=redirect\r\n"), std::string::npos);
  EXPECT_TRUE(kept.responses[0].complete);
  EXPECT_EQ(kept.responses[1].url, server.Url("/new"));
  EXPECT_EQ(kept.responses[1].headers, kept.response_headers);
  EXPECT_TRUE(kept.responses[1].complete);

  transfer.max_header_bytes = 40;  // shorter than the final block
  // Going over the limit still completes the transfer, but it keeps no final block. The over-long
  // response's own entry is marked and emptied too.
  const HttpOutcome over = PerformHttp(transfer);
  EXPECT_TRUE(over.complete);
  EXPECT_TRUE(over.headers_too_long);
  EXPECT_EQ(over.response_headers, "");
  ASSERT_EQ(over.responses.size(), 2u);
  EXPECT_TRUE(over.responses[1].too_long);
  EXPECT_EQ(over.responses[1].headers, "");

  // With keeping turned off, no block comes back at any limit.
  transfer.keep_response_headers = false;
  EXPECT_EQ(PerformHttp(transfer).response_headers, "");
}

// The body holds a zero byte at index 2. By default all five bytes come back. With
// stop_at_zero_byte the body ends at the zero, giving "ab", and the transfer still counts as
// complete.
TEST(PerformHttp, ZeroBytesEndTheBodyOnlyWhenAsked) {
  // The explicit length keeps the zero byte and "cd" in the string.
  const std::string bytes("ab\0cd", 5);
  LocalServer server;
  server.server().Get("/z", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(bytes, "application/octet-stream");
  });
  server.Start();
  HttpTransfer transfer;
  transfer.url = server.Url("/z");
  EXPECT_EQ(PerformHttp(transfer).body, bytes);
  transfer.stop_at_zero_byte = true;
  const HttpOutcome cut = PerformHttp(transfer);
  EXPECT_TRUE(cut.complete);
  EXPECT_EQ(cut.body, "ab");
}

// A body cut at its limit: the first bytes come back as a complete
// transfer, the rest is never read, however much the server would send.
TEST(PerformHttp, ACutBodyKeepsItsFirstBytes) {
  // 8 << 20 is 8,388,608 bytes, far beyond the 1000-byte limit.
  const std::string big(8u << 20, 'x');
  LocalServer server;
  server.server().Get("/big", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(big, "text/plain");
  });
  server.server().Get("/small", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("short", "text/plain");
  });
  server.Start();
  HttpTransfer transfer;
  transfer.url = server.Url("/big");
  // With cut_body, reaching the limit truncates the body instead of failing. FailuresGiveNoBody
  // uses the same limit without cut_body.
  transfer.limits.max_body_bytes = 1000;
  transfer.limits.cut_body = true;
  const HttpOutcome cut = PerformHttp(transfer);
  EXPECT_TRUE(cut.complete);
  EXPECT_TRUE(cut.body_cut);
  EXPECT_FALSE(cut.body_too_long);
  EXPECT_EQ(cut.body, std::string(1000, 'x'));
  // A body under the limit is not marked cut, even with cut_body on.
  transfer.url = server.Url("/small");
  const HttpOutcome whole = PerformHttp(transfer);
  EXPECT_TRUE(whole.complete);
  EXPECT_FALSE(whole.body_cut);
  EXPECT_EQ(whole.body, "short");
}

TEST(PerformHttp, FailuresGiveNoBody) {
  LocalServer server;
  server.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(5000, 'x'), "text/plain");
  });
  server.Start();
  HttpTransfer small;
  small.url = server.Url("/big");
  // The limit is inclusive. A 5000-byte body fails with limit 4999, and limit 5000 returns all of
  // it.
  small.limits.max_body_bytes = 4999;
  const HttpOutcome too_long = PerformHttp(small);
  EXPECT_FALSE(too_long.complete);
  EXPECT_TRUE(too_long.body_too_long);
  EXPECT_EQ(too_long.failure, HttpFailure::kTooLong);
  EXPECT_EQ(too_long.body, "");
  small.limits.max_body_bytes = 5000;
  EXPECT_EQ(PerformHttp(small).body.size(), 5000u);

  // A flag that is already set before the call cancels the transfer, and no body comes back.
  const std::atomic<bool> cancelled{true};
  const HttpOutcome gone = PerformHttp(small, &cancelled);
  EXPECT_FALSE(gone.complete);
  EXPECT_TRUE(gone.cancelled);
  EXPECT_EQ(gone.failure, HttpFailure::kCancelled);
  EXPECT_EQ(gone.body, "");

  // Other schemes and text that is not a URL are refused with no response, so the status stays 0.
  for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/hostname", "not a url"}) {
    HttpTransfer refused;
    refused.url = url;
    const HttpOutcome outcome = PerformHttp(refused);
    EXPECT_FALSE(outcome.complete) << url;
    EXPECT_EQ(outcome.failure, HttpFailure::kBadRequest) << url;
    EXPECT_EQ(outcome.status, 0) << url;
  }
  HttpTransfer closed;
  // Nothing listens on the port UnusedPort gives, so the connection fails as unreachable.
  closed.url = "http://127.0.0.1:" + std::to_string(test::UnusedPort()) + "/";
  const HttpOutcome unreachable = PerformHttp(closed);
  EXPECT_FALSE(unreachable.complete);
  EXPECT_EQ(unreachable.failure, HttpFailure::kUnreachable);
}

// Following the redirect ends at the 503 page. Without following, the transfer ends at the
// redirect's own 302. Both count as complete transfers.
TEST(PerformHttp, TellsTheStatusOfTheFinalResponse) {
  LocalServer server;
  server.server().Get("/error", [](const httplib::Request&, httplib::Response& res) {
    res.status = 503;
    res.set_content("busy", "text/plain");
  });
  server.server().Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/error"); });
  server.Start();
  HttpTransfer transfer;
  transfer.url = server.Url("/moved");
  const HttpOutcome followed = PerformHttp(transfer);
  EXPECT_TRUE(followed.complete);  // an error page is a complete transfer
  EXPECT_EQ(followed.failure, HttpFailure::kNone);
  EXPECT_EQ(followed.status, 503);
  EXPECT_EQ(followed.body, "busy");
  transfer.max_redirects = 0;
  const HttpOutcome not_followed = PerformHttp(transfer);
  EXPECT_TRUE(not_followed.complete);
  EXPECT_EQ(not_followed.status, 302);
}

}  // namespace
}  // namespace lt
