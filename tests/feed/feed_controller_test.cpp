// The feed controller with a draw service on 127.0.0.1: loads, lottery
// switching, reloads and the live monitor, with the test's thread standing in
// for the user-interface thread.
#include "feed/feed_controller.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/conversions.h"
#include "base/gbk.h"
#include "feed/history_scan.h"
#include "support/feed_fakes.h"
#include "base/process_id.h"

namespace lt {
namespace {

using namespace std::chrono_literals;
using test::IssuesOf;
using test::MakeDraws;
using test::ServiceDraw;
using test::ServiceReply;

// `draws` with one newer draw on top.
std::vector<ServiceDraw> WithNewDraw(std::vector<ServiceDraw> draws, ServiceDraw newest) {
  // Inserting at the front keeps the newest-first order the replies use, so the added draw becomes
  // row 0 after a fetch; for example, ten draws headed by 0500 plus a 0501 give eleven records
  // headed by 0501.
  draws.insert(draws.begin(), std::move(newest));
  return draws;
}

// Captions and lottery names in the state are GBK text, so every expected caption is converted by
// Gbk before it is compared.
const std::string& Name(const char8_t* utf8) { return Gbk(utf8); }

class FeedControllerTest : public ::testing::Test {
 protected:
  // Each test gets a fresh fake service and a controller pointed at its base URL with the short
  // timeouts below.
  void SetUp() override {
    service_ = std::make_unique<test::FakeDrawService>();
    MakeController(service_->BaseUrl(), QuickHttp());
  }

  // The worker pool is taken before the controller goes because the shared pointer keeps it alive;
  // the wait then lets jobs still running end before the test finishes, and fails the test if they
  // take over 30 seconds.
  void TearDown() override {
    std::shared_ptr<UiJobs> workers = controller_->workers();
    controller_.reset();
    service_.reset();
    EXPECT_TRUE(workers->WaitIdle(30s));
  }

  // Short limits keep the failure cases quick: two seconds to connect, ten without progress. The
  // failed-load test lowers the stall time to one second for its server that never answers.
  static HttpReadOptions QuickHttp() {
    HttpReadOptions http;
    http.connect_timeout = 2s;
    http.stall_time = 10s;
    return http;
  }

  // Replaces any earlier controller, first waiting until its workers are idle so none of its jobs
  // still runs beside the new one. Every result is posted to queue_, so nothing reaches the state
  // until the test runs that queue.
  void MakeController(const std::string& base_url, const HttpReadOptions& http) {
    if (controller_) {
      std::shared_ptr<UiJobs> workers = controller_->workers();
      controller_.reset();
      ASSERT_TRUE(workers->WaitIdle(30s));
    }
    FeedController::Options options;
    options.post = queue_.Poster();
    options.base_url = base_url;
    options.http = http;
    // Each change notification is kept as its bit mask, in order, for CountChanges and for exact
    // comparisons.
    options.on_changed = [this](unsigned changes) { changes_.push_back(changes); };
    options.run_plan = [this] {
      ++plan_runs_;
      // The history is captured at the moment the plan runs, so a test can check which draws the
      // plan saw.
      history_seen_by_plan_ = controller_->History();
    };
    // Both clocks read fixture fields: tests set second_ to pick the indicator's look and
    // clock_text_ to fix the time named in a notice.
    options.clock_second = [this] { return second_; };
    options.clock_text = [this] { return clock_text_; };
    controller_ = std::make_unique<FeedController>(std::move(options));
    // TickUntilFetch counts ticks from the controller's creation, so a new controller starts the
    // count again at zero.
    ticks_ = 0;
  }

  // Read-only view of what the controller shows; tests read it after Settle, once posted results
  // have been run.
  const FeedState& state() const { return controller_->state(); }

  // Waits for every worker to end, then runs what they posted.
  void Settle() { ASSERT_TRUE(test::SettleFeed(*controller_, queue_)); }
  // Waits for every worker to end without running their results yet.
  void WaitForWorkers() { ASSERT_TRUE(controller_->workers()->WaitIdle(30s)); }

  // Selects the lottery by its GBK name, runs the load to the end and requires the history to hold
  // exactly the served issues, in order.
  void LoadLottery(const char8_t* name, const std::vector<ServiceDraw>& draws, const std::string& code) {
    service_->SetReply(code, ServiceReply(draws));
    controller_->OnLotterySelected(Name(name));
    Settle();
    ASSERT_EQ(IssuesOf(*controller_->History()), IssuesOf(draws));
  }

  // Ticks the draw timer until it starts a live fetch.
  void TickUntilFetch() {
    // The loop ticks at least once and stops when ticks_ reaches a multiple of three; from 0 it
    // ticks three times. The test relies on a fetch starting on every third tick counted from the
    // controller's creation.
    do {
      controller_->OnDrawTimerTick();
    } while (++ticks_ % 3 != 0);
  }

  // A notification counts when its mask shares any bit with `bit`, so an OR of flags counts masks
  // holding at least one of them; for example, masks {kIndicator, kNotice|kIndicator} with kNotice
  // give 1.
  int CountChanges(unsigned bit) const {
    return static_cast<int>(std::count_if(changes_.begin(), changes_.end(),
                                          [bit](unsigned c) { return (c & bit) != 0; }));
  }

  // Declared before controller_, so even without TearDown the controller would be destroyed first.
  std::unique_ptr<test::FakeDrawService> service_;
  // Holds the calls the controller posts; they run only through Settle or RunPending, on the
  // test's thread.
  test::UiQueue queue_;
  std::unique_ptr<FeedController> controller_;
  std::vector<unsigned> changes_;
  // Reset by tests before the step they measure, since loads earlier in the same test may not
  // leave it at zero.
  int plan_runs_ = 0;
  HistorySnapshot history_seen_by_plan_;
  // Fake clock second returned by clock_second; its parity picks the indicator's look.
  int second_ = 0;
  // Fake clock text returned by clock_text; a notice about failed fetches names the value it had
  // at the last good load.
  std::string clock_text_ = "00:00:00";
  // Ticks given since the controller was made; tests that call OnDrawTimerTick directly must
  // increase it too.
  int ticks_ = 0;
};

// The notice holds `part` (a UTF-8 text).
::testing::AssertionResult NoticeHas(const std::string& notice, const char8_t* part) {
  // The part is converted to GBK before searching; on failure the notice is printed back in UTF-8
  // so the message is readable.
  if (notice.find(Gbk(part)) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "notice: " << Utf8FromGbk(notice);
}

// Before any load the state holds fixed starting captions, shows the loading grid and keeps the
// draw timer stopped.
TEST_F(FeedControllerTest, StartsWithTheControlsInitialCaptions) {
  EXPECT_EQ(state().lottery_name, Name(u8"币安比特币分分彩"));
  EXPECT_EQ(state().lottery_code, Name(u8"标签"));
  EXPECT_EQ(state().switch_text, Name(u8"切换彩种"));
  EXPECT_EQ(state().newest_issue, "20180407-1256");
  EXPECT_EQ(state().newest_digits, (std::array<std::string, 5>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(state().history_count, "0");
  EXPECT_EQ(state().indicator, "---");
  EXPECT_TRUE(state().verification_items.empty());
  EXPECT_EQ(state().verification_selected, -1);
  EXPECT_TRUE(state().loading);
  EXPECT_FALSE(state().timer_running);
  EXPECT_FALSE(state().choosing_lottery);
  ASSERT_NE(controller_->History(), nullptr);
  EXPECT_TRUE(controller_->History()->empty());
}

// A first load of 120 records; the checks in the middle run before Settle, while the request is
// still in flight.
TEST_F(FeedControllerTest, LoadOf120RecordsFillsHistoryListAndLabels) {
  const std::vector<ServiceDraw> draws = MakeDraws(120, 1256, "20180407-");
  service_->SetReply("HASHFFC", ServiceReply(draws));
  controller_->OnLotterySelected(Name(u8"哈希分分彩"));

  // While the load runs.
  EXPECT_FALSE(state().choosing_lottery);
  // The name and code change at once, and the switch link shows its loading caption until the
  // result arrives.
  EXPECT_EQ(state().lottery_name, Name(u8"哈希分分彩"));
  EXPECT_EQ(state().lottery_code, "HASHFFC");
  EXPECT_EQ(state().switch_text, Name(u8"正在读入..."));
  EXPECT_TRUE(state().loading);
  EXPECT_FALSE(state().timer_running);

  Settle();
  EXPECT_EQ(service_->Requests(), std::vector<std::string>{"HASHFFC"});
  const DrawList& rows = *state().history;
  ASSERT_EQ(rows.size(), 120u);
  EXPECT_EQ(IssuesOf(rows), IssuesOf(draws));
  // Rows hold the code with its commas removed, for example "3,3,4,0,1" becomes "33401".
  EXPECT_EQ(rows[0].code, ReplaceAll(draws[0].code, ",", ""));
  // Characters 11 to 15 of a "YYYY-MM-DD HH:MM:SS" time are the HH:MM part.
  EXPECT_EQ(rows[0].time, draws[0].time.substr(11, 5));
  EXPECT_EQ(state().history_count, "120");
  // Three fixed recent-N items come first, then one item per issue, newest first: 3 + 120 = 123.
  ASSERT_EQ(state().verification_items.size(), 123u);
  EXPECT_EQ(state().verification_items[0], Name(u8"最近20期"));
  EXPECT_EQ(state().verification_items[1], Name(u8"最近40期"));
  EXPECT_EQ(state().verification_items[2], Name(u8"最近60期"));
  EXPECT_EQ(state().verification_items[3], "20180407-1256");
  EXPECT_EQ(state().verification_items[122], rows[119].issue);
  // After a load the second fixed item, index 1, is selected.
  EXPECT_EQ(state().verification_selected, 1);
  EXPECT_EQ(state().newest_issue, "20180407-1256");
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(state().newest_digits[i], rows[0].code.substr(i, 1));
  EXPECT_EQ(state().switch_text, Name(u8"切换彩种"));
  EXPECT_FALSE(state().loading);
  EXPECT_TRUE(state().timer_running);
  // The whole history is rebuilt once; the plan runs only for live draws, not for loads.
  EXPECT_EQ(CountChanges(FeedChange::kHistoryRebuilt), 1);
  EXPECT_EQ(plan_runs_, 0);  // a load does not run the plan
}

// With nothing shown before, a failed load leaves the history empty, and the
// status line says why.
TEST_F(FeedControllerTest, AFailedFirstLoadLeavesAnEmptyHistoryAndSaysWhy) {
  // The silent server's URL serves the case where a request gets no answer; `impatient` gives up
  // after one second of stall instead of ten.
  test::SilentServer silent;
  HttpReadOptions impatient = QuickHttp();
  impatient.stall_time = 1s;
  const std::string records = ServiceReply(MakeDraws(5, 100));
  // Each case gives the server and limits to use, the reply body and status, the lottery picked,
  // the code the controller should ask for and the reason the notice should name.
  const struct {
    const char* name;
    std::string base_url;
    HttpReadOptions http;
    std::string reply;
    int status;
    const char8_t* lottery;
    std::string requested_code;
    const char8_t* reason;
  } cases[] = {
      {"empty body", service_->BaseUrl(), QuickHttp(), "", 200, u8"哈希五分彩", "HASH5FC", u8"回复中没有开奖记录"},
      {"error page", service_->BaseUrl(), QuickHttp(),
       "<html><body><h1>500 Internal Server Error</h1></body></html>", 500, u8"哈希五分彩", "HASH5FC", u8"HTTP 500"},
      {"error status over records", service_->BaseUrl(), QuickHttp(), records, 500, u8"哈希五分彩", "HASH5FC",
       u8"HTTP 500"},
      {"not found", service_->BaseUrl(), QuickHttp(), records, 404, u8"哈希五分彩", "HASH5FC", u8"HTTP 404"},
      {"lottery not in the catalogue", service_->BaseUrl(), QuickHttp(), "", 200, u8"哈希七分彩", "",
       u8"回复中没有开奖记录"},
      {"server down", "http://127.0.0.1:" + std::to_string(test::UnusedPort()), QuickHttp(), "", 200,
       u8"哈希五分彩", "HASH5FC", u8"无法连接服务器"},
      {"server never answers", silent.Url(), impatient, "", 200, u8"哈希五分彩", "HASH5FC", u8"服务器没有及时回复"},
  };
  // A fresh controller for each case, so a case always fails a first load and never a reload over
  // an earlier history.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeController(c.base_url, c.http);
    service_->SetReply("HASH5FC", c.reply, c.status);
    // Also answers the empty code: a name missing from the catalogue is expected to be requested
    // with code "".
    service_->SetReply("", c.reply, c.status);
    controller_->OnLotterySelected(Name(c.lottery));
    // The code is set when the lottery is picked, before any reply.
    EXPECT_EQ(state().lottery_code, c.requested_code);
    Settle();
    EXPECT_TRUE(state().history->empty());
    // Only the three fixed items remain, and the selection is reset to index 1.
    EXPECT_EQ(state().verification_items,
              (std::vector<std::string>{Name(u8"最近20期"), Name(u8"最近40期"), Name(u8"最近60期")}));
    EXPECT_EQ(state().verification_selected, 1);
    EXPECT_EQ(state().history_count, "0");
    EXPECT_EQ(state().newest_issue, "");
    EXPECT_EQ(state().newest_digits, (std::array<std::string, 5>{}));
    EXPECT_EQ(state().switch_text, Name(u8"切换彩种"));
    EXPECT_EQ(state().lottery_name, Name(c.lottery));  // nothing else is shown
    EXPECT_FALSE(state().loading);
    // The timer runs even after a failed first load; the monitor goes on asking, as a later test
    // shows.
    EXPECT_TRUE(state().timer_running);
    EXPECT_TRUE(NoticeHas(state().notice, c.reason));
    EXPECT_TRUE(NoticeHas(state().notice, u8"开奖记录载入失败"));
  }
}

// A reload that fails keeps the history, the list and the labels shown
// before it; the status line names the failure until the next good load.
TEST_F(FeedControllerTest, AFailedReloadKeepsWhatIsShown) {
  // `whole` is a valid three-record reply that the error-status case sends with a 503 and that the
  // cut case truncates.
  const std::vector<ServiceDraw> draws = MakeDraws(120, 1256, "20180407-");
  const std::string whole = ServiceReply(MakeDraws(3, 77));
  const struct {
    const char* name;
    std::string reply;
    int status;
    const char8_t* reason;
  } cases[] = {
      {"error page", "<html>500</html>", 500, u8"HTTP 500"},
      {"error status over records", whole, 503, u8"HTTP 503"},
      {"empty body", "", 200, u8"回复中没有开奖记录"},
      {"no record", R"({"code":404,"message":"unknown lottery"})", 200, u8"回复中没有开奖记录"},
      {"cut in the first record", whole.substr(0, whole.find(R"("code")")), 200, u8"中途中断"},
      {"no record is a draw", ServiceReply({{"20240105-0001", "1,2,3", "2024-01-05 00:01:00"}}), 200,
       u8"没有有效的开奖记录"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a good load, and picks item 7 so the test can check the user's choice
    // survives.
    LoadLottery(u8"哈希分分彩", draws, "HASHFFC");
    controller_->OnVerificationSelectionChanged(7);
    // Compared below as a pointer, so the history must be the very same snapshot, not an equal
    // copy.
    const HistorySnapshot before = controller_->History();
    const FeedState shown = state();
    // Cleared so that the counts below cover only the reload.
    changes_.clear();

    service_->SetReply("HASHFFC", c.reply, c.status);
    controller_->OnReloadAsked();
    Settle();
    EXPECT_EQ(controller_->History(), before);
    EXPECT_EQ(state().verification_items, shown.verification_items);
    EXPECT_EQ(state().verification_selected, 7);
    EXPECT_EQ(state().newest_issue, shown.newest_issue);
    EXPECT_EQ(state().newest_digits, shown.newest_digits);
    EXPECT_EQ(state().history_count, "120");
    EXPECT_EQ(state().lottery_name, Name(u8"哈希分分彩"));
    EXPECT_FALSE(state().loading);  // the grid shows again
    EXPECT_TRUE(state().timer_running);
    // The list, the history and the newest-draw labels get no rebuild notification at all.
    EXPECT_EQ(CountChanges(FeedChange::kHistoryRebuilt | FeedChange::kVerificationRebuilt | FeedChange::kNewestDraw),
              0);
    EXPECT_TRUE(NoticeHas(state().notice, c.reason));
    EXPECT_TRUE(NoticeHas(state().notice, u8"显示的仍是之前的记录"));
    // Exactly one notification reports the notice.
    EXPECT_EQ(CountChanges(FeedChange::kNotice), 1);

    // The same good load that prepares the next case clears the notice.
    LoadLottery(u8"哈希分分彩", draws, "HASHFFC");  // the next good load clears the line
    EXPECT_EQ(state().notice, "");
  }
}

// A failed switch stays on the lottery whose draws are shown: the live
// monitor asks for it, and the next reload retries the picked one.
TEST_F(FeedControllerTest, AFailedSwitchStaysOnTheShownLotteryAndTheReloadRetriesThePick) {
  const std::vector<ServiceDraw> shown = MakeDraws(30, 500);
  LoadLottery(u8"哈希分分彩", shown, "HASHFFC");
  service_->SetReply("HASH3FC", "<html>busy</html>", 500);
  controller_->OnLotterySelected(Name(u8"哈希三分彩"));
  // The requested code switches to the pick while it loads.
  EXPECT_EQ(state().lottery_code, "HASH3FC");  // asked for while it loads
  Settle();
  // After the failure the shown draws, name and code are still those of the previous lottery.
  EXPECT_EQ(IssuesOf(*state().history), IssuesOf(shown));
  EXPECT_EQ(state().lottery_name, Name(u8"哈希分分彩"));
  EXPECT_EQ(state().lottery_code, "HASHFFC");
  EXPECT_EQ(state().switch_text, Name(u8"切换彩种"));
  EXPECT_TRUE(NoticeHas(state().notice, u8"切换到“哈希三分彩”失败（HTTP 500）"));
  EXPECT_TRUE(NoticeHas(state().notice, u8"显示的仍是“哈希分分彩”的开奖记录"));

  // The monitor goes on with the shown lottery, and the line stays.
  service_->SetReply("HASHFFC", ServiceReply(WithNewDraw(shown, {"20240105-0501", "1,2,3,4,5", ""})));
  TickUntilFetch();
  Settle();
  EXPECT_EQ(service_->Requests().back(), "HASHFFC");
  EXPECT_EQ(state().history->size(), 31u);
  // A successful live fetch leaves the switch failure on the notice.
  EXPECT_TRUE(NoticeHas(state().notice, u8"切换到“哈希三分彩”失败"));

  const std::vector<ServiceDraw> picked = MakeDraws(8, 40, "20240108-");
  service_->SetReply("HASH3FC", ServiceReply(picked));
  // A reload after the failed switch asks for the picked lottery, and its name shows at once.
  controller_->OnReloadAsked();
  EXPECT_EQ(state().lottery_name, Name(u8"哈希三分彩"));
  Settle();
  EXPECT_EQ(service_->Requests().back(), "HASH3FC");
  EXPECT_EQ(IssuesOf(*state().history), IssuesOf(picked));
  EXPECT_EQ(state().lottery_code, "HASH3FC");
  EXPECT_EQ(state().notice, "");

  // Once it has loaded, a reload is a reload of it again.
  controller_->OnReloadAsked();
  Settle();
  EXPECT_EQ(service_->Requests().back(), "HASH3FC");
}

// A load names what it left out: records whose code is not five digits, and
// a record the reply's end cut off.
TEST_F(FeedControllerTest, AGoodLoadNamesTheRecordsItSkipped) {
  // Issues run 0100 down to 0095; record 1 gets a four-digit code and record 3 a code that is not
  // digits at all.
  std::vector<ServiceDraw> draws = MakeDraws(6, 100);
  draws[1].code = "1,2,3,4";
  draws[3].code = "=cmd|' /C calc'!A0";
  const std::string reply = ServiceReply(draws);
  // Cutting before the last "time" key leaves the last record unfinished, so only records 0, 2 and
  // 4 are full draws.
  service_->SetReply("HASHFFC", reply.substr(0, reply.rfind(R"("time")")));
  controller_->OnLotterySelected(Name(u8"哈希分分彩"));
  Settle();
  EXPECT_EQ(IssuesOf(*state().history),
            (std::vector<std::string>{draws[0].issue, draws[2].issue, draws[4].issue}));
  EXPECT_TRUE(NoticeHas(state().notice, u8"已跳过2期开奖号不是五位数字的记录：20240105-0099、20240105-0097"));
  EXPECT_TRUE(NoticeHas(state().notice, u8"回复在一条记录中途中断"));
  EXPECT_TRUE(state().timer_running);
  // The history keeps the whole time the service sent.
  EXPECT_EQ(state().history->front().full_time, draws[0].time);
  EXPECT_EQ(state().history->front().time, draws[0].time.substr(11, 5));
}

// A reload replaces the old history entirely instead of merging new records into it.
TEST_F(FeedControllerTest, ReloadRebuildsTheHistoryFromScratch) {
  LoadLottery(u8"哈希三分彩", MakeDraws(5, 100), "HASH3FC");
  const std::vector<ServiceDraw> second = MakeDraws(3, 40, "20240106-");
  service_->SetReply("HASH3FC", ServiceReply(second));
  controller_->OnReloadAsked();
  // During the reload the grid shows loading and the timer is stopped.
  EXPECT_TRUE(state().loading);
  EXPECT_FALSE(state().timer_running);
  EXPECT_EQ(state().switch_text, Name(u8"切换彩种"));  // a reload leaves the link alone
  Settle();
  EXPECT_EQ(IssuesOf(*state().history), IssuesOf(second));
  // 3 fixed items + 3 draws = 6.
  EXPECT_EQ(state().verification_items.size(), 6u);
  EXPECT_EQ(state().history_count, "3");
  EXPECT_EQ(state().newest_issue, "20240106-0040");

  EXPECT_EQ(service_->Requests(), (std::vector<std::string>{"HASH3FC", "HASH3FC"}));
}

// How far the first load has got when the second one starts.
enum class FirstLoad { kWaitingForReply, kResultQueued };

// Runs each test twice: with the first load's reply held at the service, and with its result
// already queued but not yet run.
class SecondLoadTest : public FeedControllerTest, public ::testing::WithParamInterface<FirstLoad> {};

// A second pick made while the first load is in flight must win: the first load's result is
// dropped, whenever it arrives.
TEST_P(SecondLoadTest, AnotherLotteryPickedDuringALoadGivesOnlyItsDraws) {
  const std::vector<ServiceDraw> first = MakeDraws(30, 700, "20240105-");
  const std::vector<ServiceDraw> second = MakeDraws(20, 300, "20240107-");
  service_->SetReply("HASHFFC", ServiceReply(first));
  service_->SetReply("OEET5FC", ServiceReply(second));
  // Holding the reply keeps the first load waiting for it.
  if (GetParam() == FirstLoad::kWaitingForReply) service_->Hold("HASHFFC");

  controller_->OnLotterySelected(Name(u8"哈希分分彩"));
  // The first request must reach the service, so the first load is really in flight before the
  // second pick.
  ASSERT_TRUE(service_->WaitForRequests(1));
  // Here the first load has ended and its result waits in queue_.
  if (GetParam() == FirstLoad::kResultQueued) WaitForWorkers();
  controller_->OnLotterySelected(Name(u8"欧易以太币五分彩"));
  Settle();
  // The held reply is let go only now, so its late result must be dropped.
  service_->Release("HASHFFC");
  Settle();

  EXPECT_EQ(IssuesOf(*state().history), IssuesOf(second));
  EXPECT_EQ(state().lottery_name, Name(u8"欧易以太币五分彩"));
  EXPECT_EQ(state().lottery_code, "OEET5FC");
  EXPECT_EQ(state().newest_issue, second[0].issue);
  // 3 fixed items + 20 draws = 23.
  EXPECT_EQ(state().verification_items.size(), 23u);
  // Only one rebuild, so the first load's result never reached the list.
  EXPECT_EQ(CountChanges(FeedChange::kHistoryRebuilt), 1);
  EXPECT_EQ(state().switch_text, Name(u8"切换彩种"));
}

// A reload while the first load is in flight leaves one copy of the draws, rebuilt once.
TEST_P(SecondLoadTest, TwoQuickReloadsFillTheHistoryOnce) {
  const std::vector<ServiceDraw> draws = MakeDraws(40, 900);
  service_->SetReply("HASH5FC", ServiceReply(draws));
  if (GetParam() == FirstLoad::kWaitingForReply) service_->Hold("HASH5FC");
  controller_->OnLotterySelected(Name(u8"哈希五分彩"));
  ASSERT_TRUE(service_->WaitForRequests(1));
  if (GetParam() == FirstLoad::kResultQueued) WaitForWorkers();
  controller_->OnReloadAsked();
  // Both loads must have reached the service before the held reply is let go.
  ASSERT_TRUE(service_->WaitForRequests(2));
  service_->Release("HASH5FC");
  Settle();

  EXPECT_EQ(IssuesOf(*state().history), IssuesOf(draws));
  // 3 fixed items + 40 draws = 43.
  EXPECT_EQ(state().verification_items.size(), 43u);
  EXPECT_EQ(state().history_count, "40");
  EXPECT_EQ(CountChanges(FeedChange::kHistoryRebuilt), 1);
}

INSTANTIATE_TEST_SUITE_P(FirstLoadStates, SecondLoadTest,
                         ::testing::Values(FirstLoad::kWaitingForReply, FirstLoad::kResultQueued),
                         [](const auto& param_info) {
                           // Readable names for the two instantiations.
                           return param_info.param == FirstLoad::kWaitingForReply ? "WaitingForReply"
                                                                            : "ResultQueued";
                         });

TEST_F(FeedControllerTest, TicksDoNothingWhileTheTimerIsStopped) {
  // No load yet, so the timer is stopped and ticks must start no fetch.
  for (int i = 0; i < 6; ++i) controller_->OnDrawTimerTick();  // before any load
  EXPECT_EQ(state().indicator, "---");
  service_->Hold("HASHFFC");
  controller_->OnLotterySelected(Name(u8"哈希分分彩"));
  // The timer stays stopped while the load runs, so these ticks start no fetch either.
  for (int i = 0; i < 6; ++i) controller_->OnDrawTimerTick();  // while the load runs
  service_->Release("HASHFFC");
  Settle();
  // Only the load reached the service.
  EXPECT_EQ(service_->Requests(), std::vector<std::string>{"HASHFFC"});
  EXPECT_EQ(state().indicator, "---");
}

TEST_F(FeedControllerTest, FetchWithTheSameIssueChangesOnlyTheIndicator) {
  const std::vector<ServiceDraw> draws = MakeDraws(50, 1000);
  LoadLottery(u8"哈希分分彩", draws, "HASHFFC");
  const HistorySnapshot before = controller_->History();
  const std::vector<std::string> items = state().verification_items;
  changes_.clear();

  // Three ticks make one fetch; each second picks the indicator's look by parity, with odd and
  // even seconds giving different marks.
  const int seconds[] = {17, 18, 41};
  for (const int second : seconds) {
    second_ = second;
    controller_->OnDrawTimerTick();
    // Direct ticks must advance the count that TickUntilFetch keeps.
    ++ticks_;
    EXPECT_EQ(state().indicator, Name(second % 2 == 1 ? u8"<＋>" : u8">×<")) << second;
  }
  Settle();
  // The three ticks started one fetch; its reply has no newer issue.
  EXPECT_EQ(service_->Requests().size(), 2u);  // the load and one fetch
  EXPECT_EQ(controller_->History(), before);
  EXPECT_EQ(state().verification_items, items);
  EXPECT_EQ(state().history_count, "50");
  EXPECT_EQ(plan_runs_, 0);
  // Each of the three ticks notified just the indicator, and the fetch added no notification.
  EXPECT_EQ(changes_, std::vector<unsigned>(3, FeedChange::kIndicator));
}

TEST_F(FeedControllerTest, FetchWithANewIssueInsertsOneRowAndRunsThePlanOnce) {
  // Selection 1 is a fixed item and 5 is an issue item; each must keep pointing at the same text
  // after the insert.
  for (const int selected : {1, 5}) {
    SCOPED_TRACE(selected);
    const std::vector<ServiceDraw> draws = MakeDraws(120, 1256, "20180407-");
    LoadLottery(u8"哈希分分彩", draws, "HASHFFC");
    controller_->OnVerificationSelectionChanged(selected);
    const std::string selected_text = state().verification_items[static_cast<std::size_t>(selected)];
    // A draw numbered one above the newest shown.
    const ServiceDraw fresh{"20180407-1257", "3,3,4,0,1", "2024-01-05 20:57:00"};
    service_->SetReply("HASHFFC", ServiceReply(WithNewDraw(draws, fresh)));
    plan_runs_ = 0;
    changes_.clear();

    TickUntilFetch();
    Settle();
    const DrawList& rows = *state().history;
    ASSERT_EQ(rows.size(), 121u);
    EXPECT_EQ(rows[0].issue, "20180407-1257");
    EXPECT_EQ(rows[0].code, "33401");
    EXPECT_EQ(rows[0].time, "20:57");
    const std::vector<std::string> issues = IssuesOf(rows);
    EXPECT_EQ(std::vector<std::string>(issues.begin() + 1, issues.end()), IssuesOf(draws));
    EXPECT_EQ(state().newest_issue, "20180407-1257");
    EXPECT_EQ(state().newest_digits, (std::array<std::string, 5>{"3", "3", "4", "0", "1"}));
    EXPECT_EQ(state().history_count, "121");
    ASSERT_EQ(state().verification_items.size(), 124u);
    // The new draw's item goes in at index 3, right after the three fixed items.
    EXPECT_EQ(state().verification_inserted_at, 3);
    EXPECT_EQ(state().verification_items[3], "20180407-1257");
    EXPECT_EQ(state().verification_items[4], "20180407-1256");
    // Index 1 stays 1, while index 5 moves to 6 because it lay after the inserted item.
    EXPECT_EQ(state().verification_items[static_cast<std::size_t>(state().verification_selected)], selected_text);
    EXPECT_EQ(plan_runs_, 1);
    ASSERT_NE(history_seen_by_plan_, nullptr);
    // The history is updated before the plan runs.
    EXPECT_EQ(history_seen_by_plan_->front().issue, "20180407-1257");  // the plan sees the new draw
    EXPECT_EQ(CountChanges(FeedChange::kDrawInserted), 1);
    EXPECT_EQ(CountChanges(FeedChange::kVerificationInserted), 1);
    // An insert is reported by itself, never as a rebuild.
    EXPECT_EQ(CountChanges(FeedChange::kHistoryRebuilt), 0);
  }
}

// The binding here mimics a list box that reports selections of its own while it is refilled; the
// expected values show that reports made from inside on_changed leave the selection alone.
TEST_F(FeedControllerTest, SelectionReportsWhileTheListIsRefilledDoNotMoveTheSelection) {
  // A list box being cleared and refilled reports selections of its own;
  // the binding forwards them while it mirrors the state.
  std::vector<int> mirrored;
  // This test builds its own controller; the fixture's one goes first.
  controller_.reset();
  FeedController::Options options;
  options.post = queue_.Poster();
  options.base_url = service_->BaseUrl();
  options.http = QuickHttp();
  options.clock_second = [] { return 0; };
  options.on_changed = [&](unsigned changes) {
    // Only list rebuilds and inserts make the fake list box report.
    if ((changes & (FeedChange::kVerificationRebuilt | FeedChange::kVerificationInserted)) == 0) return;
    // The reports a cleared and refilled list box would send: no selection, then the first item.
    controller_->OnVerificationSelectionChanged(-1);
    controller_->OnVerificationSelectionChanged(0);
    mirrored.push_back(controller_->state().verification_selected);
  };
  controller_ = std::make_unique<FeedController>(std::move(options));
  const std::vector<ServiceDraw> draws = MakeDraws(10, 300);
  LoadLottery(u8"哈希分分彩", draws, "HASHFFC");
  EXPECT_EQ(state().verification_selected, 1);
  // The same call made outside a notification is the user's and counts; after the insert at index
  // 3 item 7 becomes 8.
  controller_->OnVerificationSelectionChanged(7);  // the user's own choice counts
  service_->SetReply("HASHFFC", ServiceReply(WithNewDraw(draws, {"20240105-0301", "1,2,3,4,5", ""})));
  TickUntilFetch();
  Settle();
  EXPECT_EQ(state().verification_selected, 8);
  // One entry for the load's rebuild and one for the insert.
  EXPECT_EQ(mirrored, (std::vector<int>{1, 8}));
}

TEST_F(FeedControllerTest, TwoFetchesSeeingTheSameNewIssueInsertOneRow) {
  // With false, the first fetch's result is applied before the second fetch starts; with true,
  // both results wait in the queue together.
  for (const bool both_queued : {false, true}) {
    SCOPED_TRACE(both_queued ? "both results queued" : "one after the other");
    const std::vector<ServiceDraw> draws = MakeDraws(10, 500);
    LoadLottery(u8"哈希分分彩", draws, "HASHFFC");
    service_->SetReply("HASHFFC", ServiceReply(WithNewDraw(draws, {"20240105-0501", "1,2,3,4,5", ""})));
    plan_runs_ = 0;

    TickUntilFetch();
    if (both_queued) {
      WaitForWorkers();
    } else {
      Settle();
    }
    TickUntilFetch();
    Settle();
    EXPECT_EQ(state().history->size(), 11u);
    EXPECT_EQ(state().history->at(0).issue, "20240105-0501");
    EXPECT_EQ(state().history->at(1).issue, "20240105-0500");
    // 3 fixed items + 11 draws = 14.
    EXPECT_EQ(state().verification_items.size(), 14u);
    // The second sighting of the same new issue neither inserts again nor runs the plan.
    EXPECT_EQ(plan_runs_, 1);
  }
}

TEST_F(FeedControllerTest, AnOlderFetchResultNeverFollowsANewerOne) {
  const std::vector<ServiceDraw> draws = MakeDraws(10, 500);
  LoadLottery(u8"哈希分分彩", draws, "HASHFFC");
  // The first fetch sees draw 501 but is held; the second sees 502 and comes back first.
  const auto with_501 = WithNewDraw(draws, {"20240105-0501", "1,1,1,1,1", ""});
  service_->SetReply("HASHFFC", ServiceReply(with_501));
  // Request 1 was the load, so request 2 is the first fetch; it is held at the service.
  service_->HoldRequest(2);
  TickUntilFetch();
  ASSERT_TRUE(service_->WaitForRequests(2));
  service_->SetReply("HASHFFC", ServiceReply(WithNewDraw(with_501, {"20240105-0502", "2,2,2,2,2", ""})));
  TickUntilFetch();
  // The second fetch has reached the service and sees 0502 as well as 0501.
  ASSERT_TRUE(service_->WaitForRequests(3));
  // The first fetch is let go only now, so its older reply comes after the newer one.
  service_->ReleaseRequest(2);
  Settle();
  // The newer reply brings both draws; the older one is dropped.
  const std::vector<std::string> issues = IssuesOf(*state().history);
  ASSERT_EQ(issues.size(), 12u);
  EXPECT_EQ(issues[0], "20240105-0502");
  EXPECT_EQ(issues[1], "20240105-0501");
  EXPECT_EQ(issues[2], "20240105-0500");
  // Both draws came in one insert, so the plan ran once.
  EXPECT_EQ(plan_runs_, 1);
}

TEST_F(FeedControllerTest, AFetchWithoutAnIssueKeyChangesNothing) {
  LoadLottery(u8"哈希分分彩", MakeDraws(10, 500), "HASHFFC");
  const HistorySnapshot before = controller_->History();
  // Empty, an HTML page, and JSON with an empty list: none carries an issue.
  for (const std::string reply : {"", "<html>Service Unavailable</html>", "{\"data\":[]}"}) {
    service_->SetReply("HASHFFC", reply);
    TickUntilFetch();
    Settle();
    EXPECT_EQ(controller_->History(), before) << reply;
  }
  EXPECT_EQ(state().newest_issue, "20240105-0500");
  EXPECT_EQ(plan_runs_, 0);
}

// After a failed load the monitor keeps asking; the first good fetch brings
// the whole history with a full load, the plan is not run by it.
TEST_F(FeedControllerTest, AGoodFetchAfterAFailedLoadStartsAFullLoad) {
  // Once as a first load and once as a reload over a shown history; each round starts a fresh
  // controller.
  for (const bool shown_before : {false, true}) {
    SCOPED_TRACE(shown_before ? "reload over a history" : "first load");
    MakeController(service_->BaseUrl(), QuickHttp());
    if (shown_before) LoadLottery(u8"哈希分分彩", MakeDraws(5, 50), "HASHFFC");
    // A 502 makes the load fail, but the timer keeps running.
    service_->SetReply("HASHFFC", "<html>down</html>", 502);
    controller_->OnLotterySelected(Name(u8"哈希分分彩"));
    Settle();
    ASSERT_NE(state().notice, "");
    ASSERT_TRUE(state().timer_running);
    const std::size_t requests = service_->Requests().size();
    // A failing fetch changes neither the history nor the loading state.
    TickUntilFetch();  // fails as well: nothing changes
    Settle();
    EXPECT_EQ(service_->Requests().size(), requests + 1);
    EXPECT_FALSE(state().loading);

    const std::vector<ServiceDraw> draws = MakeDraws(40, 77);
    service_->SetReply("HASHFFC", ServiceReply(draws));
    TickUntilFetch();
    Settle();  // the fetch's result starts the load
    Settle();
    // The failed fetch, the good fetch and the load that fetch started: three requests.
    EXPECT_EQ(service_->Requests().size(), requests + 3);  // the fetch, then the load
    EXPECT_EQ(IssuesOf(*state().history), IssuesOf(draws));
    // 3 fixed items + 40 draws = 43.
    EXPECT_EQ(state().verification_items.size(), 43u);
    EXPECT_EQ(state().notice, "");
    EXPECT_EQ(plan_runs_, 0);
  }
}

// A failed load over imported draws would leave the monitor inserting live
// draws into them: it stays stopped.
TEST_F(FeedControllerTest, AFailedLoadOverImportedDrawsKeepsTheMonitorStopped) {
  // The process id in the name keeps runs on the same machine apart.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("feed-import-" + std::to_string(lt::CurrentProcessId()) + ".txt");
  {
    std::ofstream out(file, std::ios::binary);
    ASSERT_TRUE(out);
    // Three imported draws, newest first, each as issue then digits.
    out << "20240105-0003,12345\n20240105-0002,23456\n20240105-0001,34567\n";
  }
  LoadLottery(u8"哈希分分彩", MakeDraws(5, 50), "HASHFFC");
  // The callback fails the test if the import is turned down.
  controller_->StartImport(file, [](const std::string&) { ADD_FAILURE() << "refused"; });
  Settle();
  std::filesystem::remove(file);
  // The import replaced the five loaded draws with its three.
  ASSERT_EQ(state().history->size(), 3u);
  const HistorySnapshot imported = controller_->History();

  // Both a reload of the same lottery and a switch to another are checked to fail over the
  // imported draws.
  for (const char8_t* lottery : {u8"哈希分分彩", u8"哈希三分彩"}) {
    SCOPED_TRACE(reinterpret_cast<const char*>(lottery));
    service_->SetReply("HASHFFC", "", 500);
    service_->SetReply("HASH3FC", "", 500);
    controller_->OnLotterySelected(Name(lottery));
    Settle();
    EXPECT_EQ(controller_->History(), imported);
    // The timer stays stopped, so no live draw is inserted into the imported ones.
    EXPECT_FALSE(state().timer_running);
    EXPECT_EQ(state().lottery_name, Name(u8"哈希分分彩"));
    EXPECT_TRUE(NoticeHas(state().notice, u8"HTTP 500"));
  }
  EXPECT_TRUE(NoticeHas(state().notice, u8"显示的仍是导入的开奖记录"));
}

// Live fetches need a 2xx reply with a draw too; ten failures in a row are
// said on the status line with the time of the last good one, and the next
// good fetch clears it.
TEST_F(FeedControllerTest, TenFailedFetchesInARowAreShownUntilTheNextGoodOne) {
  const std::vector<ServiceDraw> draws = MakeDraws(20, 300);
  // The load succeeds at 12:34:56, the time the later notice must name.
  clock_text_ = "12:34:56";
  LoadLottery(u8"哈希分分彩", draws, "HASHFFC");
  clock_text_ = "12:40:00";
  const HistorySnapshot before = controller_->History();
  // The expected reasons show the two replies alternating: a 500 whose body holds a newer draw
  // that must never be inserted, then a 200 page with no record. The tenth fetch gets the page and
  // the eleventh the 500.
  service_->SetReplies("HASHFFC", {{500, ServiceReply(WithNewDraw(draws, {"20240105-0301", "1,2,3,4,5", ""}))},
                                   {200, "<html>maintenance</html>"}});
  for (int fetch = 1; fetch <= 9; ++fetch) {
    TickUntilFetch();
    Settle();
  }
  // Nine failures in a row are not shown yet.
  EXPECT_EQ(state().notice, "");
  TickUntilFetch();
  Settle();
  EXPECT_TRUE(NoticeHas(state().notice, u8"实时开奖已连续10次获取失败（回复中没有开奖记录），最后一次成功在12:34:56"));
  TickUntilFetch();
  Settle();
  EXPECT_TRUE(NoticeHas(state().notice, u8"已连续11次获取失败（HTTP 500）"));
  // The newer draw in the 500 body was never taken.
  EXPECT_EQ(controller_->History(), before);
  EXPECT_EQ(plan_runs_, 0);

  // A good fetch with nothing new clears the notice and leaves the history untouched.
  service_->SetReply("HASHFFC", ServiceReply(draws));
  TickUntilFetch();
  Settle();
  EXPECT_EQ(state().notice, "");
  EXPECT_EQ(controller_->History(), before);
}

// Two backends out of step answer in turn with newest issue 0120 and 0119:
// nothing is inserted and the plan never runs.
TEST_F(FeedControllerTest, ServiceAlternatingItsNewestDrawInsertsNothing) {
  // Both lists have 120 draws; the newer one is headed by 0120, the older by 0119.
  const std::vector<ServiceDraw> newer = MakeDraws(120, 120, "20240105-");
  const std::vector<ServiceDraw> older = MakeDraws(120, 119, "20240105-");
  LoadLottery(u8"哈希分分彩", newer, "HASHFFC");
  service_->SetReplies("HASHFFC", {{200, ServiceReply(older)}, {200, ServiceReply(newer)}});
  changes_.clear();
  // Eight fetches alternate between replies headed by 0119 and by 0120, both already in the
  // history.
  for (int fetch = 0; fetch < 8; ++fetch) {
    TickUntilFetch();
    Settle();
  }
  EXPECT_EQ(IssuesOf(*state().history), IssuesOf(newer));
  EXPECT_EQ(state().history_count, "120");
  EXPECT_EQ(state().verification_items.size(), 123u);
  EXPECT_EQ(plan_runs_, 0);
  EXPECT_EQ(CountChanges(FeedChange::kDrawInserted | FeedChange::kHistoryRebuilt), 0);
  // One load plus eight fetches; no full load was started.
  EXPECT_EQ(service_->Requests().size(), 9u);  // no load either
}

// After an outage of three draws every one of them is inserted, oldest
// first, and the plan runs once.
TEST_F(FeedControllerTest, AllDrawsNewerThanRowOneAreInsertedOldestFirst) {
  // The history is headed by 0120; the reply after the outage is headed by 0123, so 0121 to 0123
  // are new.
  const std::vector<ServiceDraw> before = MakeDraws(120, 120);
  LoadLottery(u8"哈希分分彩", before, "HASHFFC");
  // Item 6 must follow its text to index 9 after three rows go in at index 3.
  controller_->OnVerificationSelectionChanged(6);
  const std::string selected = state().verification_items[6];
  const std::vector<ServiceDraw> after = MakeDraws(120, 123);
  service_->SetReply("HASHFFC", ServiceReply(after));
  TickUntilFetch();
  Settle();
  const std::vector<std::string> issues = IssuesOf(*state().history);
  ASSERT_EQ(issues.size(), 123u);
  EXPECT_EQ(std::vector<std::string>(issues.begin(), issues.begin() + 4),
            (std::vector<std::string>{"20240105-0123", "20240105-0122", "20240105-0121", "20240105-0120"}));
  EXPECT_EQ(state().history->front().full_time, after[0].time);
  EXPECT_EQ(state().newest_issue, "20240105-0123");
  EXPECT_EQ(state().history_count, "123");
  // 3 fixed items + 123 draws = 126.
  ASSERT_EQ(state().verification_items.size(), 126u);
  EXPECT_EQ(std::vector<std::string>(state().verification_items.begin() + 3, state().verification_items.begin() + 7),
            (std::vector<std::string>{"20240105-0123", "20240105-0122", "20240105-0121", "20240105-0120"}));
  EXPECT_EQ(state().verification_items[static_cast<std::size_t>(state().verification_selected)], selected);
  EXPECT_EQ(plan_runs_, 1);
  // The three draws came in one insert notification.
  EXPECT_EQ(CountChanges(FeedChange::kDrawInserted), 1);
}

// The monitor takes only draws: a newer record whose code is not five digits
// or whose issue the issue rule refuses is passed over, silently.
TEST_F(FeedControllerTest, TheMonitorIgnoresRecordsThatAreNoDraws) {
  const std::vector<ServiceDraw> draws = MakeDraws(10, 500);
  LoadLottery(u8"哈希分分彩", draws, "HASHFFC");
  std::vector<ServiceDraw> served = WithNewDraw(draws, {"20240105-0501", "1,2,3,4,5", "2024-01-05 08:21:00"});
  // The newest two served records are not draws: 0502 has a three-digit code, and "2024 0503" is
  // an issue the issue rule refuses.
  served.insert(served.begin(), ServiceDraw{"20240105-0502", "1,2,3", "2024-01-05 08:22:00"});
  served.insert(served.begin(), ServiceDraw{"2024 0503", "1,2,3,4,5", "2024-01-05 08:23:00"});
  service_->SetReply("HASHFFC", ServiceReply(served));
  TickUntilFetch();
  Settle();
  EXPECT_EQ(IssuesOf(*state().history)[0], "20240105-0501");
  EXPECT_EQ(state().history->size(), 11u);
  // The records are passed over without a notice.
  EXPECT_EQ(state().notice, "");
  EXPECT_EQ(plan_runs_, 1);
}

// A draw the history lacks that orders before row 1 on two fetches in a row
// means the service renumbered: a full load follows. Once is not enough.
TEST_F(FeedControllerTest, AMissingOlderDrawOnTwoFetchesInARowStartsAFullLoad) {
  const std::vector<ServiceDraw> shown = MakeDraws(20, 500);
  LoadLottery(u8"哈希分分彩", shown, "HASHFFC");
  std::vector<ServiceDraw> renumbered = shown;
  // Record 5 gets an issue not in the history that orders before row 1.
  renumbered[5].issue = "20240105-0495b";  // drawn before row 1, not in the history
  service_->SetReplies("HASHFFC", {{200, ServiceReply(renumbered)}, {200, ServiceReply(shown)}});
  changes_.clear();
  // The missing draw never shows on two fetches in a row, so no load starts.
  for (int fetch = 0; fetch < 4; ++fetch) {  // missing, whole, missing, whole
    TickUntilFetch();
    Settle();
  }
  EXPECT_EQ(CountChanges(FeedChange::kHistoryRebuilt), 0);
  service_->SetReply("HASHFFC", ServiceReply(renumbered));
  // The first of two fetches in a row with the missing draw starts nothing.
  TickUntilFetch();
  Settle();
  EXPECT_EQ(CountChanges(FeedChange::kHistoryRebuilt), 0);
  TickUntilFetch();
  // The second fetch in a row posts a result that starts the load; the next Settle runs it.
  Settle();  // the fetch's result starts the load
  Settle();
  EXPECT_EQ(CountChanges(FeedChange::kHistoryRebuilt), 1);
  // The full load takes the renumbered list as served.
  EXPECT_EQ(IssuesOf(*state().history), IssuesOf(renumbered));
  EXPECT_EQ(plan_runs_, 0);
}

// How a fetch that is still running is overtaken.
enum class Overtaken { kReload, kLotterySwitch };
// How far the fetch has got by then.
enum class FetchStage { kWaitingForReply, kResultQueued };

// Every pairing of how the fetch is overtaken with how far it has got, four cases in all.
class FetchOvertakenTest : public FeedControllerTest,
                           public ::testing::WithParamInterface<std::tuple<Overtaken, FetchStage>> {};

TEST_P(FetchOvertakenTest, ItsResultIsDropped) {
  const auto [overtaken, stage] = GetParam();
  const std::vector<ServiceDraw> draws = MakeDraws(20, 600);
  LoadLottery(u8"哈希分分彩", draws, "HASHFFC");
  service_->SetReply("HASHFFC", ServiceReply(WithNewDraw(draws, {"20240105-0601", "9,9,9,9,9", ""})));
  // Request 2 is the first live fetch after the load; it is held when the stage is waiting for a
  // reply.
  if (stage == FetchStage::kWaitingForReply) service_->HoldRequest(2);
  TickUntilFetch();
  ASSERT_TRUE(service_->WaitForRequests(2));
  if (stage == FetchStage::kResultQueued) WaitForWorkers();

  const std::vector<ServiceDraw> other = MakeDraws(8, 40, "20240108-");
  // The reload's reply lacks 0601, so a 0601 row could only come from the overtaken fetch.
  service_->SetReply("HASHFFC", ServiceReply(draws));  // the reload's reply has no new draw
  service_->SetReply("HASH3FC", ServiceReply(other));
  if (overtaken == Overtaken::kReload) {
    controller_->OnReloadAsked();
  } else {
    controller_->OnLotterySelected(Name(u8"哈希三分彩"));
  }
  // The reload or switch has reached the service before the held fetch is let go.
  ASSERT_TRUE(service_->WaitForRequests(3));
  Settle();
  service_->ReleaseRequest(2);
  Settle();

  const std::vector<ServiceDraw>& expected = overtaken == Overtaken::kReload ? draws : other;
  EXPECT_EQ(IssuesOf(*state().history), IssuesOf(expected));
  EXPECT_EQ(state().newest_issue, expected[0].issue);
  // The expected draws plus the three fixed items.
  EXPECT_EQ(state().verification_items.size(), expected.size() + 3);
  EXPECT_EQ(plan_runs_, 0);
  EXPECT_EQ(CountChanges(FeedChange::kDrawInserted), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FetchOvertakenTest,
    ::testing::Combine(::testing::Values(Overtaken::kReload, Overtaken::kLotterySwitch),
                       ::testing::Values(FetchStage::kWaitingForReply, FetchStage::kResultQueued)),
    [](const auto& param_info) {
      // Builds names such as "ReloadWhileWaiting" from both parameters.
      return std::string(std::get<0>(param_info.param) == Overtaken::kReload ? "Reload" : "Switch") +
             (std::get<1>(param_info.param) == FetchStage::kWaitingForReply ? "WhileWaiting" : "WhenQueued");
    });

TEST_F(FeedControllerTest, StoppedFetchMakesNoChange) {
  const std::vector<ServiceDraw> draws = MakeDraws(5, 10);
  LoadLottery(u8"哈希分分彩", draws, "HASHFFC");
  service_->SetReply("HASHFFC", ServiceReply(WithNewDraw(draws, {"20240105-0011", "1,2,3,4,5", ""})));
  TickUntilFetch();
  // The fetch has ended and its result waits in the queue when it is stopped.
  WaitForWorkers();
  controller_->StopLiveFetch();
  // The queued result is run after the stop and must change nothing.
  Settle();
  EXPECT_EQ(IssuesOf(*state().history), IssuesOf(draws));
  EXPECT_EQ(plan_runs_, 0);
  // The monitor goes on with the next fetch.
  TickUntilFetch();
  Settle();
  // The next fetch is applied and adds the new draw.
  EXPECT_EQ(state().history->size(), 6u);
}

TEST_F(FeedControllerTest, TheLotteryListShowsAndHidesWithoutOtherChanges) {
  controller_->OnSwitchAsked();
  EXPECT_TRUE(state().choosing_lottery);
  controller_->OnLotteryChoiceDropped();
  EXPECT_FALSE(state().choosing_lottery);
  // Showing and hiding the list each send just kLotteryChoice and change nothing else.
  EXPECT_EQ(changes_, (std::vector<unsigned>{FeedChange::kLotteryChoice, FeedChange::kLotteryChoice}));
  EXPECT_EQ(state().lottery_name, Name(u8"币安比特币分分彩"));
  EXPECT_EQ(state().switch_text, Name(u8"切换彩种"));
  Settle();
  EXPECT_TRUE(service_->Requests().empty());
}

TEST_F(FeedControllerTest, NoSelectedItemAsksTheServiceForAnEmptyCode) {
  controller_->OnSwitchAsked();
  // An empty selection is taken as a lottery with no name and is asked for with an empty code.
  controller_->OnLotterySelected("");
  EXPECT_FALSE(state().choosing_lottery);
  EXPECT_EQ(state().lottery_name, "");
  EXPECT_EQ(state().lottery_code, "");
  Settle();
  EXPECT_EQ(service_->Requests(), std::vector<std::string>{""});
  EXPECT_TRUE(state().history->empty());
}

TEST_F(FeedControllerTest, ShutdownWhileALoadWaitsDropsItsResult) {
  service_->SetReply("HASHFFC", ServiceReply(MakeDraws(5)));
  service_->Hold("HASHFFC");
  controller_->OnLotterySelected(Name(u8"哈希分分彩"));
  ASSERT_TRUE(service_->WaitForRequests(1));
  // Kept so the test can wait for the load's worker after the controller is destroyed.
  std::shared_ptr<UiJobs> workers = controller_->workers();
  controller_.reset();
  const std::size_t changes_at_shutdown = changes_.size();
  service_->Release("HASHFFC");
  ASSERT_TRUE(workers->WaitIdle(30s));
  // RunPending returns how many calls it ran; none were posted after the controller went.
  EXPECT_EQ(queue_.RunPending(), 0);  // nothing was posted after the shutdown
  EXPECT_EQ(changes_.size(), changes_at_shutdown);
  // TearDown uses controller_, so one must exist again.
  MakeController(service_->BaseUrl(), QuickHttp());  // for TearDown
}

TEST_F(FeedControllerTest, ResultsQueuedBeforeTheShutdownAreDropped) {
  const std::vector<ServiceDraw> draws = MakeDraws(5, 10);
  LoadLottery(u8"哈希分分彩", draws, "HASHFFC");
  service_->SetReply("HASHFFC", ServiceReply(WithNewDraw(draws, {"20240105-0011", "1,2,3,4,5", ""})));
  // Both a fetch and a reload have results waiting in the queue when the controller is destroyed.
  TickUntilFetch();
  controller_->OnReloadAsked();
  WaitForWorkers();
  ASSERT_GE(queue_.size(), 1u);
  const std::size_t changes_at_shutdown = changes_.size();
  controller_.reset();
  // The calls still run, but they change no state and run no plan.
  queue_.RunPending();  // the calls find the controller gone
  EXPECT_EQ(changes_.size(), changes_at_shutdown);
  EXPECT_EQ(plan_runs_, 0);
  // TearDown uses controller_, so one must exist again.
  MakeController(service_->BaseUrl(), QuickHttp());  // for TearDown
}

TEST_F(FeedControllerTest, OtherThreadsReadWholeSnapshotsWhileDrawsArrive) {
  std::vector<ServiceDraw> draws = MakeDraws(200, 3000);
  LoadLottery(u8"哈希分分彩", draws, "HASHFFC");
  const std::string oldest = draws.back().issue;
  // Shared with the reader thread, so both are atomic.
  std::atomic<bool> done{false};
  std::atomic<int> bad_snapshots{0};
  std::thread reader([&] {
    while (!done) {
      const HistorySnapshot snapshot = controller_->History();
      // A snapshot is always a whole history: 200 rows plus the draws added
      // so far, newest first and counting down by one.
      const std::size_t added = snapshot->size() - 200;
      // With 202 rows, added is 2 and the front must be 20240105-3002; the oldest draw must always
      // stay last.
      if (added > 5 || snapshot->front().issue != "20240105-" + std::to_string(3000 + added) ||
          snapshot->back().issue != oldest) {
        ++bad_snapshots;
      }
    }
  });
  // Five draws, 3001 to 3005, arrive one fetch at a time while the reader runs.
  for (int n = 3001; n <= 3005; ++n) {
    draws.insert(draws.begin(), ServiceDraw{"20240105-" + std::to_string(n), "1,2,3,4,5", ""});
    service_->SetReply("HASHFFC", ServiceReply(draws));
    TickUntilFetch();
    Settle();
  }
  done = true;
  reader.join();
  EXPECT_EQ(bad_snapshots.load(), 0);
  EXPECT_EQ(state().history->size(), 205u);
  // One plan run for each draw inserted.
  EXPECT_EQ(plan_runs_, 5);
}

}  // namespace
}  // namespace lt
