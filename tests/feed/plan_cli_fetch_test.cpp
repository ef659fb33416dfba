// plan-cli fetch, run as a program against a draw service of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/plan_cli_run.h"
#include "support/feed_fakes.h"

namespace lt {
namespace {

using test::RunPlanCli;

TEST(PlanCliFetchTest, WritesTheReplyOfTheGivenServiceUnchanged) {
  test::FakeDrawService service;
  const std::string reply = test::ServiceReply(test::MakeDraws(30));
  service.SetReply("BABTCFFC", reply);
  service.SetReply("HASH3FC", "other");
  // By code, and by catalogue name; a trailing "/" on the address is dropped.
  const auto by_code = RunPlanCli("fetch --draw-service " + service.BaseUrl() + " BABTCFFC");
  EXPECT_EQ(by_code.exit_code, 0);
  EXPECT_EQ(by_code.out, reply);
  const auto by_name = RunPlanCli("fetch --draw-service " + service.BaseUrl() + "/ 哈希三分彩");
  EXPECT_EQ(by_name.exit_code, 0);
  EXPECT_EQ(by_name.out, "other");
  EXPECT_EQ(service.Requests(), (std::vector<std::string>{"BABTCFFC", "HASH3FC"}));
}

TEST(PlanCliFetchTest, NothingReadIsExitCodeOne) {
  test::FakeDrawService service;  // no reply set: an empty body
  EXPECT_EQ(RunPlanCli("fetch --draw-service " + service.BaseUrl() + " BABTCFFC").exit_code, 1);
  const std::string closed = "http://127.0.0.1:" + std::to_string(test::UnusedPort());
  EXPECT_EQ(RunPlanCli("fetch --draw-service " + closed + " BABTCFFC").exit_code, 1);
}

TEST(PlanCliFetchTest, RefusesBadArgumentsWithoutFetching) {
  test::FakeDrawService service;
  service.SetReply("BABTCFFC", "reply");
  const std::string url = service.BaseUrl();
  for (const std::string& arguments : std::vector<std::string>{
           "fetch", "fetch --draw-service", "fetch --draw-service ftp://127.0.0.1/ BABTCFFC",
        "fetch --draw-service http:///x BABTCFFC", "fetch --draw-service 'http://h/\x01' BABTCFFC",
        "fetch --draw-service " + url + " NOSUCHCODE", "fetch --draw-service " + url + " babtcffc",
        "fetch --draw-service " + url + " BABTCFFC HASH3FC", "fetch --proxy x BABTCFFC"}) {
    const auto result = RunPlanCli(arguments);
    EXPECT_EQ(result.exit_code, 2) << arguments;
    EXPECT_EQ(result.out, "") << arguments;
  }
  EXPECT_TRUE(service.Requests().empty());
}

}  // namespace
}  // namespace lt
