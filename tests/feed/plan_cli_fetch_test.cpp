// plan-cli fetch, run as a program against a draw service of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/plan_cli_run.h"
#include "support/feed_fakes.h"

namespace lt {
namespace {

using test::RunPlanCli;

// Each code has its own reply, and stdout must equal it byte for byte. The second run gives the
// catalogue name and an address ending in "/", and the service log shows it was sent as HASH3FC.
TEST(PlanCliFetchTest, WritesTheReplyOfTheGivenServiceUnchanged) {
  test::FakeDrawService service;
  const std::string reply = test::ServiceReply(test::MakeDraws(30));
  service.SetReply("BABTCFFC", reply);
  const std::string other = test::ServiceReply(test::MakeDraws(5, 70, "20240107-"));
  service.SetReply("HASH3FC", other);
  // By code, and by catalogue name; a trailing "/" on the address is dropped.
  const auto by_code = RunPlanCli("fetch --draw-service " + service.BaseUrl() + " BABTCFFC");
  EXPECT_EQ(by_code.exit_code, 0);
  EXPECT_EQ(by_code.out, reply);
  const auto by_name = RunPlanCli("fetch --timeout 30 --draw-service " + service.BaseUrl() + "/ 哈希三分彩");
  EXPECT_EQ(by_name.exit_code, 0);
  EXPECT_EQ(by_name.out, other);
  EXPECT_EQ(service.Requests(), (std::vector<std::string>{"BABTCFFC", "HASH3FC"}));
}

// A failed fetch writes nothing, says why and ends with exit code 1.
TEST(PlanCliFetchTest, AFailedFetchWritesNothingAndSaysWhy) {
  // Each row changes only the service's reply and status, or the address and options. stderr must
  // hold the row's reason text.
  test::FakeDrawService service;
  const std::string records = test::ServiceReply(test::MakeDraws(30));
  test::SilentServer silent;
  // Nothing listens on this port, which gives the row where the server cannot be reached.
  const std::string closed = "http://127.0.0.1:" + std::to_string(test::UnusedPort());
  const struct {
    const char* name;
    std::string base_url;
    std::string reply;
    int status;
    std::string options;
    std::string reason;
  } cases[] = {
      {"empty body", service.BaseUrl(), "", 200, "", "回复中没有开奖记录"},
      {"error page", service.BaseUrl(), "<html>Internal Server Error</html>", 500, "", "HTTP 500"},
      {"error status over records", service.BaseUrl(), records, 500, "", "HTTP 500"},
      {"cut in the first record", service.BaseUrl(), records.substr(0, records.find("\"code\"")), 200, "",
       "回复在第一条记录中途中断"},
      {"server down", closed, "", 200, "", "无法连接服务器"},
      {"over the time limit", silent.Url(), "", 200, "--timeout 1 ", "服务器没有及时回复"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The 500 row with valid records still fails, so a non-success status fails the fetch whatever
    // the body holds.
    service.SetReply("BABTCFFC", c.reply, c.status);
    const auto result = test::RunPlanCliWithErrors("fetch " + c.options + "--draw-service " + c.base_url + " BABTCFFC");
    EXPECT_EQ(result.result.exit_code, 1);
    EXPECT_EQ(result.result.out, "");
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  }
}

// Every argument list here must exit 2 with no output, and the service must log no request. They
// cover a missing code or address, a non-http scheme, an empty host, a control byte, an unknown or
// lower-case code, two codes, an unknown --proxy option, and a --timeout that is zero, fractional,
// not a number or has no value.
TEST(PlanCliFetchTest, RefusesBadArgumentsWithoutFetching) {
  test::FakeDrawService service;
  service.SetReply("BABTCFFC", "reply");
  const std::string url = service.BaseUrl();
  for (const std::string& arguments : std::vector<std::string>{
           "fetch", "fetch --draw-service", "fetch --draw-service ftp://127.0.0.1/ BABTCFFC",
        "fetch --draw-service http:///x BABTCFFC", "fetch --draw-service 'http://h/\x01' BABTCFFC",
        "fetch --draw-service " + url + " NOSUCHCODE", "fetch --draw-service " + url + " babtcffc",
        "fetch --draw-service " + url + " BABTCFFC HASH3FC", "fetch --proxy x BABTCFFC",
        "fetch --timeout 0 --draw-service " + url + " BABTCFFC", "fetch --timeout 1.5 --draw-service " + url + " BABTCFFC",
        "fetch --timeout x --draw-service " + url + " BABTCFFC", "fetch --draw-service " + url + " BABTCFFC --timeout"}) {
    const auto result = RunPlanCli(arguments);
    EXPECT_EQ(result.exit_code, 2) << arguments;
    EXPECT_EQ(result.out, "") << arguments;
  }
  EXPECT_TRUE(service.Requests().empty());
}

}  // namespace
}  // namespace lt
