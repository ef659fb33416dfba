#include <gtest/gtest.h>

#include "net/http_request.h"

namespace lt {
namespace {

struct UrlCase {
  const char* url;
  const char* host;
  int port;
  const char* path;
};

class UrlPartsTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlPartsTest, SplitsHostPortAndPath) {
  const UrlCase& c = GetParam();
  EXPECT_EQ(UrlHost(c.url), c.host) << c.url;
  EXPECT_EQ(UrlPort(c.url), c.port) << c.url;
  EXPECT_EQ(UrlPath(c.url), c.path) << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlPartsTest,
    ::testing::Values(
        // nothing after the host asks for "/"
        UrlCase{"http://ann.example.com", "ann.example.com", 80, "/"},
        UrlCase{"http://ann.example.com/", "ann.example.com", 80, "/"},
        // a port and a query: the host stops at ":", the query stays in the path
        UrlCase{"http://ann.example.com:88/list?id=7", "ann.example.com", 88, "/list?id=7"},
        // no scheme
        UrlCase{"ann.example.com/x", "ann.example.com", 80, "/x"},
        UrlCase{"ann.example.com", "ann.example.com", 80, "/"},
        UrlCase{"ann.example.com:8080", "ann.example.com", 8080, "/"},
        // the scheme is compared without regard to case; the host comes out in lower case
        UrlCase{"HTTP://Ann.Example.COM/Notice.TXT", "ann.example.com", 80, "/Notice.TXT"},
        UrlCase{"hTtP://127.0.0.1:18080/main/scbz.txt", "127.0.0.1", 18080, "/main/scbz.txt"},
        // https is not understood: the host is "https" and the path starts at its "//"
        UrlCase{"https://ann.example.com/a", "https", 0, "//ann.example.com/a"},
        // the path starts at the first "/" after the host, even inside the query
        UrlCase{"http://h/a/b?c=/d", "h", 80, "/a/b?c=/d"},
        // a host that also occurs inside the scheme is looked for after it
        UrlCase{"http://tp/x", "tp", 80, "/x"},
        UrlCase{"Http://T:7/x", "t", 7, "/x"},
        // a ":" with no number reads as 0; the number is read up to the first non-digit
        UrlCase{"http://h:/p", "h", 0, "/p"},
        UrlCase{"http://h:81x/p", "h", 81, "/p"},
        // the host is searched in the URL without regard to case for the path
        UrlCase{"http://WWW.H.CN:9/Q", "www.h.cn", 9, "/Q"},
        // the empty URL
        UrlCase{"", "", 80, "/"}));

}  // namespace
}  // namespace lt
