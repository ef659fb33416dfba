// The bundled demo service's replies, read through the feed's own scan.
#include "demo_service.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "base/conversions.h"
#include "base/gbk.h"
#include "feed/feed_controller.h"
#include "feed/history_scan.h"
#include "feed/http_file_read.h"
#include "feed/lottery_catalogue.h"
#include "support/feed_fakes.h"

namespace lt {
namespace {

using namespace std::chrono_literals;

// Builds a time_t from local calendar fields; tm_isdst of -1 lets mktime decide whether daylight
// saving applies, so the result is the wall-clock moment given.
std::time_t LocalMoment(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Turns "HH:MM" into minutes since midnight, e.g. "10:07" gives 10*60+7 = 607.
int MinuteOfDay(const std::string& hh_mm) {
  return std::stoi(hh_mm.substr(0, 2)) * 60 + std::stoi(hh_mm.substr(3, 2));
}

// At 10:07:30 every catalogue lottery must give 200 rows, each with a 13-character issue (eight
// date digits, a dash at index 8, a four-digit count) and a five-digit code. The count is the
// minute of the day divided by the interval plus one, e.g. a three-minute draw at 10:06 is 606/3+1
// = 203.
TEST(DemoService, EveryCatalogueLotteryAnswersWithConsecutiveDrawsNewestFirst) {
  const std::time_t now = LocalMoment(2024, 1, 15, 10, 7, 30);
  for (const LotteryKind& kind : LotteryCatalogue()) {
    SCOPED_TRACE(kind.code);
    const DrawList rows = ParseHistory(demo::ApiReply(kind.code, now));
    ASSERT_EQ(rows.size(), 200u);
    const int interval = DrawIntervalMinutes(kind.display_name);
    ASSERT_GT(interval, 0);
    std::set<std::string> codes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const DrawRecord& row = rows[i];
      ASSERT_EQ(row.issue.size(), 13u) << row.issue;
      EXPECT_EQ(row.issue[8], '-');
      ASSERT_EQ(row.code.size(), 5u) << row.code;
      for (const char digit : row.code) EXPECT_TRUE(digit >= '0' && digit <= '9') << row.code;
      codes.insert(row.code);
      ASSERT_EQ(row.time.size(), 5u);
      // The suffix counts the draws of the day from 00:00.
      EXPECT_EQ(std::stoi(row.issue.substr(9)), MinuteOfDay(row.time) / interval + 1) << row.issue;
      // Neighbouring rows of the same date must be exactly one interval apart; where the date part
      // differs, across midnight, the check is skipped.
      if (i + 1 < rows.size() && row.issue.substr(0, 8) == rows[i + 1].issue.substr(0, 8)) {
        EXPECT_EQ(MinuteOfDay(row.time) - MinuteOfDay(rows[i + 1].time), interval);
      }
    }
    EXPECT_GT(codes.size(), 50u);  // the digits vary from draw to draw
  }
}

// The newest draw is the latest interval boundary not after now: at 10:07:30 a one-minute lottery
// shows 10:07 (607+1 = 0608), a three-minute one 10:06 and a five-minute one 10:05 (605/5+1 =
// 122). Shortly after midnight the list goes on with the previous day, whose last count is 1440,
// 480 or 288 for one, three or five minutes; the cases also cross a leap day and a year end.
TEST(DemoService, IssuesCountWithinTheDayAndRollOverAtMidnight) {
  const struct {
    const char* code;
    std::time_t now;
    std::vector<std::string> issues;
    std::vector<std::string> times;
  } cases[] = {
      {"HASHFFC", LocalMoment(2024, 1, 15, 10, 7, 30), {"20240115-0608", "20240115-0607"}, {"10:07", "10:06"}},
      {"HASH3FC", LocalMoment(2024, 1, 15, 10, 7, 30), {"20240115-0203", "20240115-0202"}, {"10:06", "10:03"}},
      {"HASH5FC", LocalMoment(2024, 1, 15, 10, 7, 30), {"20240115-0122", "20240115-0121"}, {"10:05", "10:00"}},
      {"OEETFFC",
       LocalMoment(2024, 1, 15, 0, 2, 10),
       {"20240115-0003", "20240115-0002", "20240115-0001", "20240114-1440", "20240114-1439"},
       {"00:02", "00:01", "00:00", "23:59", "23:58"}},
      {"HASH3FC",
       LocalMoment(2024, 1, 15, 0, 4, 59),
       {"20240115-0002", "20240115-0001", "20240114-0480"},
       {"00:03", "00:00", "23:57"}},
      {"BAET5FC",
       LocalMoment(2024, 3, 1, 0, 0, 20),
       {"20240301-0001", "20240229-0288", "20240229-0287"},
       {"00:00", "23:55", "23:50"}},
      {"BABTC5FC", LocalMoment(2024, 1, 1, 0, 3, 0), {"20240101-0001", "20231231-0288"}, {"00:00", "23:55"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.issues.front());
    const DrawList rows = ParseHistory(demo::ApiReply(c.code, c.now));
    ASSERT_GE(rows.size(), c.issues.size());
    for (std::size_t i = 0; i < c.issues.size(); ++i) {
      EXPECT_EQ(rows[i].issue, c.issues[i]);
      EXPECT_EQ(rows[i].time, c.times[i]);
    }
  }
}

// The reply depends only on the code and the moment: 20 seconds later nothing changes, and 60
// seconds later one new draw, 0609, sits on top.
TEST(DemoService, TheSameMomentGivesTheSameHistory) {
  const std::time_t now = LocalMoment(2024, 1, 15, 10, 7, 30);
  EXPECT_EQ(demo::ApiReply("HASHFFC", now), demo::ApiReply("HASHFFC", now));
  const DrawList at_30 = ParseHistory(demo::ApiReply("HASHFFC", now));
  const DrawList at_50 = ParseHistory(demo::ApiReply("HASHFFC", now + 20));
  const DrawList next_minute = ParseHistory(demo::ApiReply("HASHFFC", now + 60));
  ASSERT_EQ(at_30.size(), 200u);
  ASSERT_EQ(next_minute.size(), 200u);
  for (std::size_t i = 0; i < at_30.size(); ++i) {
    EXPECT_EQ(at_50[i].issue, at_30[i].issue);
    EXPECT_EQ(at_50[i].code, at_30[i].code);
  }
  // A minute later one new draw is on top and the rest moved down unchanged.
  EXPECT_EQ(next_minute[0].issue, "20240115-0609");
  for (std::size_t i = 1; i < next_minute.size(); ++i) {
    EXPECT_EQ(next_minute[i].issue, at_30[i - 1].issue);
    EXPECT_EQ(next_minute[i].code, at_30[i - 1].code);
  }
  // Each lottery has digits of its own.
  const DrawList other = ParseHistory(demo::ApiReply("BABTCFFC", now));
  int same = 0;
  for (std::size_t i = 0; i < other.size(); ++i) same += other[i].code == at_30[i].code ? 1 : 0;
  // Position by position, fewer than 10 of the 200 codes may coincide between two lotteries.
  EXPECT_LT(same, 10);
}

// Unknown codes, including a lower-case and a space-padded form of a known one, still get a
// non-empty reply, but one that ParseHistory turns into no records.
TEST(DemoService, AnUnknownLotteryGetsAReplyWithoutRecords) {
  const std::time_t now = LocalMoment(2024, 1, 15, 10, 7, 30);
  for (const char* code : {"", "HASH2FC", "hashffc", "HASHFFC "}) {
    const std::string reply = demo::ApiReply(code, now);
    EXPECT_FALSE(reply.empty());
    EXPECT_TRUE(ParseHistory(reply).empty()) << code;
  }
}

// Serves the demo routes with a fixed clock; each test calls Start first, then reads through the
// same HTTP read the feed uses.
class RunningDemoService : public ::testing::Test {
 protected:
  void Start(demo::ServiceOptions options) {
    // The moment is made once: the clock is read on the server's threads, and
    // mktime re-reads the time zone on every call (a race between threads).
    const std::time_t moment = LocalMoment(2024, 1, 15, 10, 7, 30);
    options.clock = [moment] { return moment; };
    demo::AddRoutes(server_, std::move(options));
    running_ = std::make_unique<test::Running<httplib::Server>>(server_);
  }
  // Reads through HttpFileRead with a 10-second stall_time and keeps only the body.
  std::string Read(const std::string& path) const {
    HttpReadOptions http;
    http.stall_time = 10s;
    return HttpFileRead(running_->Url() + path, http).body;
  }
  // Splits the announcement text at the full-width bar, converted to GBK like the reply itself.
  std::vector<std::string> Notice(const std::string& path) const {
    return SplitText(Read(path), Gbk(u8"｜"));
  }

  // server_ is declared before running_, so running_ is destroyed first, while the server it
  // refers to still exists.
  httplib::Server server_;
  std::unique_ptr<test::Running<httplib::Server>> running_;
};

// The same reply also drives a FeedController: after the workers go idle, RunPending runs the
// updates they posted to the queue, and only then does state() show 200 records with newest issue
// 0203.
TEST_F(RunningDemoService, ServesTheHistoryTheFeedLoads) {
  Start({});
  const DrawList rows = ParseHistory(Read("/api?lottery=HASH3FC"));
  ASSERT_EQ(rows.size(), 200u);
  EXPECT_EQ(rows[0].issue, "20240115-0203");
  EXPECT_TRUE(ParseHistory(Read("/api?lottery=NOSUCH")).empty());
  EXPECT_TRUE(ParseHistory(Read("/api?lottery=")).empty());

  test::UiQueue queue;
  FeedController::Options options;
  options.post = queue.Poster();
  options.base_url = running_->Url();
  FeedController controller(std::move(options));
  controller.OnLotterySelected(Gbk(u8"哈希三分彩"));
  ASSERT_TRUE(controller.workers()->WaitIdle(30s));
  queue.RunPending();
  EXPECT_EQ(controller.state().history_count, "200");
  EXPECT_EQ(controller.state().newest_issue, "20240115-0203");
  EXPECT_EQ(controller.state().verification_items.size(), 203u);
}

// Each of /main/ and /backup/ must answer the visit with a cookie and serve a five-field notice
// that names the local demo service and which server answered.
TEST_F(RunningDemoService, AnswersTheAnnouncementRequestsOfBothServers) {
  Start({});
  for (const std::string base : {"/main/", "/backup/"}) {
    SCOPED_TRACE(base);
    httplib::Client client("127.0.0.1", running_->port());
    const httplib::Result visit = client.Get((base + "ip.asp?a=sc").c_str());
    ASSERT_TRUE(visit);
    EXPECT_EQ(visit->status, 200);
    EXPECT_TRUE(visit->has_header("Set-Cookie"));

    const std::string raw = Read(base + "scbz.txt");
    EXPECT_NE(raw.find("\xA3\xFC"), std::string::npos);  // the full-width bar in GBK
    const std::vector<std::string> fields = Notice(base + "scbz.txt");
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0], Gbk(u8"版本号：1.1.0"));
    EXPECT_EQ(fields[1], Gbk(u8"不更新可使用"));
    EXPECT_FALSE(fields[2].empty());
    EXPECT_NE(fields[3].find(Gbk(u8"本地演示服务")), std::string::npos);
    EXPECT_NE(fields[3].find(Gbk(base == "/main/" ? u8"主服务器" : u8"备用服务器")), std::string::npos);
    EXPECT_FALSE(fields[4].empty());
  }
}

// A newer version marked mandatory must change the second field away from the optional wording and
// put the version number into the third.
TEST_F(RunningDemoService, CanAnnounceANewerMandatoryVersion) {
  demo::ServiceOptions options;
  options.notice.version = "2.0.1";
  options.notice.mandatory = true;
  Start(options);
  const std::vector<std::string> fields = Notice("/main/scbz.txt");
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0], Gbk(u8"版本号：2.0.1"));
  EXPECT_NE(fields[1], Gbk(u8"不更新可使用"));
  EXPECT_NE(fields[2].find("2.0.1"), std::string::npos);
}

}  // namespace
}  // namespace lt
