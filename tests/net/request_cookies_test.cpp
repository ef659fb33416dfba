#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "net/request_cookies.h"

namespace lt {
namespace {

constexpr std::time_t kNow = 1700000000;  // 2023-11-14 22:13:20 GMT

std::string Block(const std::string& lines) { return "HTTP/1.1 200 OK\r\n" + lines + "\r\n"; }

struct StoreCase {
  const char* name;
  std::string header_lines;    // response header lines, each ending with "\r\n"
  const char* request_path;    // path of the next request to the same host
  std::string expected_cookie; // Cookie header value sent back
};

class CookieStoreTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(CookieStoreTest, SendsBackWhatWasSet) {
  const StoreCase& c = GetParam();
  CookieStore store;
  store.StoreFromRawHeaders("ann.example.com", Block(c.header_lines), kNow);
  EXPECT_EQ(store.CookieHeaderValue("ann.example.com", c.request_path, kNow), c.expected_cookie);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CookieStoreTest,
    ::testing::Values(
        StoreCase{"TwoLines", "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\n", "/", "a=1; b=2"},
        // no "=": an empty name, the whole rest is the data
        StoreCase{"NoEquals", "Set-Cookie: token123\r\n", "/", "token123"},
        StoreCase{"NoEqualsWithAttributes", "Set-Cookie: token123; path=/\r\n", "/", "token123"},
        // split at the first "=" only
        StoreCase{"ValueHoldsEquals", "Set-Cookie: q=a=b==\r\n", "/", "q=a=b=="},
        StoreCase{"EmptyValue", "Set-Cookie: flag=\r\n", "/", "flag="},
        // attributes are not part of the value
        StoreCase{"Attributes", "Set-Cookie: sid=42; HttpOnly; Domain=example.com\r\n", "/", "sid=42"},
        // a Domain must cover the host that set the cookie, else the cookie is dropped
        StoreCase{"DomainOfTheHost", "Set-Cookie: d=1; Domain=ann.example.com\r\n", "/", "d=1"},
        StoreCase{"DomainWithDotAndCase", "Set-Cookie: d=1; Domain=.EXAMPLE.com\r\n", "/", "d=1"},
        StoreCase{"DomainOfAnotherSite", "Set-Cookie: d=1; Domain=x.cn\r\nSet-Cookie: e=2\r\n", "/", "e=2"},
        StoreCase{"DomainBelowTheHost", "Set-Cookie: d=1; Domain=www.ann.example.com\r\n", "/", ""},
        StoreCase{"DomainMerelyEndingLikeIt", "Set-Cookie: d=1; Domain=nn.example.com\r\n", "/", ""},
        StoreCase{"DomainTopLevel", "Set-Cookie: d=1; Domain=com\r\n", "/", ""},
        StoreCase{"DomainEmpty", "Set-Cookie: d=1; Domain=\r\n", "/", "d=1"},
        // the header name in any case; other headers that mention it are not cookies
        StoreCase{"HeaderNameCase", "set-cookie: a=1\r\nSET-COOKIE: b=2\r\n", "/", "a=1; b=2"},
        StoreCase{"MentionedElsewhere", "X-Note: Set-Cookie: evil=1\r\n", "/", ""},
        // a later cookie with the same name and path replaces the earlier one
        StoreCase{"Replaced", "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\nSet-Cookie: a=3\r\n", "/",
                  "a=3; b=2"},
        // paths: the default is "/" (the whole host); a path limits the cookie
        StoreCase{"PathInside", "Set-Cookie: m=1; Path=/main\r\n", "/main/scbz.txt?x=1", "m=1"},
        StoreCase{"PathExact", "Set-Cookie: m=1; Path=/main\r\n", "/main", "m=1"},
        StoreCase{"PathOutside", "Set-Cookie: m=1; Path=/main\r\n", "/mainly", ""},
        StoreCase{"LongerPathFirst", "Set-Cookie: a=1\r\nSet-Cookie: b=2; Path=/m/\r\n", "/m/x",
                  "b=2; a=1"},
        // expiry
        StoreCase{"ExpiresFuture", "Set-Cookie: a=1; Expires=Wed, 01 Jan 2048 00:00:00 GMT\r\n", "/",
                  "a=1"},
        StoreCase{"ExpiresPast", "Set-Cookie: a=1; Expires=Thu, 01 Jan 1998 00:00:00 GMT\r\n", "/", ""},
        StoreCase{"MaxAgeZero", "Set-Cookie: a=1; Max-Age=0\r\n", "/", ""},
        StoreCase{"MaxAgeWinsOverExpires",
                  "Set-Cookie: a=1; Max-Age=60; Expires=Thu, 01 Jan 1998 00:00:00 GMT\r\n", "/", "a=1"},
        StoreCase{"ExpiredRemovesStored",
                  "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\nSet-Cookie: a=gone; Max-Age=0\r\n", "/", "b=2"},
        // secure cookies never go over plain http
        StoreCase{"Secure", "Set-Cookie: s=1; Secure\r\nSet-Cookie: p=2\r\n", "/", "p=2"},
        // nothing to store
        StoreCase{"EmptyLine", "Set-Cookie: \r\n", "/", ""},
        StoreCase{"NoCookies", "Content-Type: text/plain\r\n", "/", ""}),
    [](const ::testing::TestParamInfo<StoreCase>& param_info) { return std::string(param_info.param.name); });

TEST(CookieStore, HeaderBlockThatDoesNotFitTheBufferStoresNothing) {
  // The block with its terminating zero must fit into the 1024-byte buffer.
  const std::string cookie = "Set-Cookie: a=1\r\n";
  const std::string base = Block(cookie);
  for (const std::size_t total : {kResponseHeaderBufferSize - 1, kResponseHeaderBufferSize,
                                  kResponseHeaderBufferSize + 400}) {
    const std::string padding = "X-Pad: " + std::string(total - base.size() - 9, 'p') + "\r\n";
    const std::string block = Block(cookie + padding);
    ASSERT_EQ(block.size(), total);
    CookieStore store;
    store.StoreFromRawHeaders("h", block, kNow);
    EXPECT_EQ(store.CookieHeaderValue("h", "/", kNow), total < kResponseHeaderBufferSize ? "a=1" : "")
        << "block of " << total << " bytes";
  }
}

TEST(CookieStore, CookiesBelongToTheirHost) {
  CookieStore store;
  store.StoreFromRawHeaders("127.0.0.1", Block("Set-Cookie: a=1\r\n"), kNow);
  store.StoreFromRawHeaders("localhost", Block("Set-Cookie: a=2\r\n"), kNow);
  EXPECT_EQ(store.CookieHeaderValue("127.0.0.1", "/", kNow), "a=1");
  EXPECT_EQ(store.CookieHeaderValue("localhost", "/", kNow), "a=2");
  EXPECT_EQ(store.CookieHeaderValue("other", "/", kNow), "");
}

// Which hosts get a cookie back: the host that set it alone, unless a
// Domain attribute covering that host names a domain (then its hosts too); a
// cookie set by an IP address goes back to that address only.
TEST(CookieStore, DomainDecidesWhichHostsGetTheCookie) {
  struct Case {
    const char* set_by;
    const char* line;
    const char* host;
    bool sent;
  };
  const Case cases[] = {
      {"ann.example.com", "Set-Cookie: a=1\r\n", "ann.example.com", true},
      {"ann.example.com", "Set-Cookie: a=1\r\n", "www.ann.example.com", false},
      {"ann.example.com", "Set-Cookie: a=1\r\n", "example.com", false},
      {"ann.example.com", "Set-Cookie: a=1; Domain=example.com\r\n", "example.com", true},
      {"ann.example.com", "Set-Cookie: a=1; Domain=example.com\r\n", "www.example.com", true},
      {"ann.example.com", "Set-Cookie: a=1; Domain=example.com\r\n", "badexample.com", false},
      {"ann.example.com", "Set-Cookie: a=1; Domain=ann.example.com\r\n", "x.ann.example.com", true},
      {"localhost", "Set-Cookie: a=1; Domain=localhost\r\n", "localhost", true},
      {"localhost", "Set-Cookie: a=1; Domain=localhost\r\n", "x.localhost", false},
      {"127.0.0.1", "Set-Cookie: a=1; Domain=127.0.0.1\r\n", "127.0.0.1", true},
      {"127.0.0.1", "Set-Cookie: a=1; Domain=127.0.0.1\r\n", "x.127.0.0.1", false},
      {"127.0.0.1", "Set-Cookie: a=1; Domain=0.0.1\r\n", "127.0.0.1", false},
      {"127.0.0.1", "Set-Cookie: a=1\r\n", "127.0.0.2", false},
  };
  for (const Case& c : cases) {
    CookieStore store;
    store.StoreFromRawHeaders(c.set_by, Block(c.line), kNow);
    EXPECT_EQ(store.CookieHeaderValue(c.host, "/", kNow), c.sent ? "a=1" : "") << c.set_by << " " << c.line << c.host;
  }
  // A domain cookie and a host-only one of the same name are two cookies.
  CookieStore store;
  store.StoreFromRawHeaders("ann.example.com", Block("Set-Cookie: a=1; Domain=example.com\r\n"), kNow);
  store.StoreFromRawHeaders("ann.example.com", Block("Set-Cookie: a=2\r\n"), kNow);
  EXPECT_EQ(store.CookieHeaderValue("ann.example.com", "/", kNow), "a=1; a=2");
  EXPECT_EQ(store.CookieHeaderValue("www.example.com", "/", kNow), "a=1");
}

TEST(CookieStore, CookieExpiresWithTime) {
  CookieStore store;
  store.StoreFromRawHeaders("h", Block("Set-Cookie: a=1; Max-Age=60\r\n"), kNow);
  EXPECT_EQ(store.CookieHeaderValue("h", "/", kNow + 59), "a=1");
  EXPECT_EQ(store.CookieHeaderValue("h", "/", kNow + 60), "");
}

TEST(CookieStore, ControlCharactersAreNotStored) {
  CookieStore store;
  store.StoreFromRawHeaders("h", Block(std::string("Set-Cookie: a=1\x01x\r\nSet-Cookie: b=2\r\n")), kNow);
  EXPECT_EQ(store.CookieHeaderValue("h", "/", kNow), "b=2");
}

TEST(CookieStore, ManyCookiesForOneHostKeepTheNewest) {
  CookieStore store;
  for (std::size_t i = 0; i < kMaxCookiesPerHost + 5; ++i) {
    store.StoreFromRawHeaders("h", Block("Set-Cookie: c" + std::to_string(i) + "=v\r\n"), kNow);
  }
  store.StoreFromRawHeaders("other", Block("Set-Cookie: keep=1\r\n"), kNow);
  EXPECT_EQ(store.size(), kMaxCookiesPerHost + 1);
  std::string newest;  // the five oldest are gone, the rest in creation order
  for (std::size_t i = 5; i < kMaxCookiesPerHost + 5; ++i) {
    if (!newest.empty()) newest += "; ";
    newest += "c" + std::to_string(i) + "=v";
  }
  EXPECT_EQ(store.CookieHeaderValue("h", "/", kNow), newest);
  EXPECT_EQ(store.CookieHeaderValue("other", "/", kNow), "keep=1");
}

}  // namespace

TEST(ParseHttpDate, ReadsTheCookieDateFormsAndRefusesTheRest) {
  const struct {
    const char* text;
    std::optional<std::time_t> when;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"Sun Nov  6 08:49:37 1994", 784111777},
      {"Wed, 01 Jan 2020 00:00:00 GMT", 1577836800},
      {"wed, 01-JAN-2020 00:00:00 gmt", 1577836800},   // names in any case
      {"01 January 2020 0:0:0", 1577836800},            // one-digit fields, long month names
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Fri, 01 Jan 2049 00:00:00 GMT", 2493072000},    // two-digit years below 70 are 20xx
      {"Fri, 01-Jan-49 00:00:00 GMT", 2493072000},
      {"Thu, 29 Feb 2024 12:00:00 GMT", 1709208000},    // a leap day
      {"Thu, 30 Feb 2024 12:00:00 GMT", std::nullopt},  // no such day
      {"Thu, 01 Jan 1600 00:00:00 GMT", std::nullopt},  // before 1601
      {"Thu, 01 Jan 2020 24:00:00 GMT", std::nullopt},  // no hour 24
      {"Thu, 01 Jan 2020 GMT", std::nullopt},           // no time
      {"Thu, 32 Jan 2020 00:00:00 GMT", std::nullopt},
      {"Thu, 01 Foo 2020 00:00:00 GMT", std::nullopt},
      {"Thu, 01 Jan 20201 00:00:00 GMT", std::nullopt}, // five-digit year
      {"", std::nullopt},
      {"tomorrow", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHttpDate(c.text), c.when) << c.text;
}

}  // namespace lt
