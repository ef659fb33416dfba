// The feed controller with a local draw archive in the way: a load's draws go
// to the archive and the history it answers with is shown; a failed load
// shows what the archive holds and says so; an answer for a load that was
// superseded is dropped; live draws are handed to it once inserted.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/gbk.h"
#include "feed/feed_archive.h"
#include "feed/feed_controller.h"
#include "support/feed_fakes.h"

namespace lt {
namespace {

using namespace std::chrono_literals;
using test::IssuesOf;
using test::MakeDraws;
using test::ServiceDraw;
using test::ServiceReply;

// Keeps what it is handed; the test answers the loads.
class FakeArchive : public FeedArchive {
 public:
  // Each Load records one TakeLoad call: the lottery code, a copy of the draws the controller
  // handed over, and the callback the test calls later to play the archive's answer.
  struct Load {
    std::string lottery;
    DrawList draws;
    std::function<void(DrawList)> done;
  };
  // The snapshot is dereferenced and copied, and done is kept without being called, so the
  // controller stays loading until a test calls loads[i].done itself.
  void TakeLoad(const std::string& lottery_code, HistorySnapshot draws,
                std::function<void(DrawList)> done) override {
    loads.push_back({lottery_code, *draws, std::move(done)});
  }
  // Each hand-over is appended as a (lottery, draws) pair, so a test can count the calls and check
  // which draws came.
  void TakeLive(const std::string& lottery_code, const DrawList& draws) override {
    live.emplace_back(lottery_code, draws);
  }
  std::vector<Load> loads;
  std::vector<std::pair<std::string, DrawList>> live;
};

// Builds the list an archive would answer with from service draws. The issue is copied and commas
// are dropped from the code, so "1,2,3,4,5" becomes "12345". Times stay empty.
DrawList ToDraws(const std::vector<ServiceDraw>& service) {
  DrawList draws;
  for (const ServiceDraw& draw : service) {
    DrawRecord record;
    record.issue = draw.issue;
    std::string code;
    for (char c : draw.code) {
      if (c != ',') code += c;
    }
    record.code = code;
    draws.push_back(record);
  }
  return draws;
}

class FeedArchiveTest : public ::testing::Test {
 protected:
  // The clocks are fixed and run_plan only counts its calls. The archive is attached before any
  // lottery is picked, so the first load already goes through it. source_ is the history source,
  // so a test can listen to the announcements.
  void SetUp() override {
    service_ = std::make_unique<test::FakeDrawService>();
    FeedController::Options options;
    options.post = queue_.Poster();
    options.base_url = service_->BaseUrl();
    options.http.connect_timeout = 2s;
    options.http.stall_time = 10s;
    options.run_plan = [this] { ++plan_runs_; };
    options.clock_second = [] { return 0; };
    options.clock_text = [] { return std::string("00:00:00"); };
    options.history = source_;
    controller_ = std::make_unique<FeedController>(std::move(options));
    controller_->SetArchive(&archive_);
  }
  // The worker pool is taken before the controller is reset, so the test can still wait for the
  // jobs it left running once the controller and the service are gone.
  void TearDown() override {
    std::shared_ptr<UiJobs> workers = controller_->workers();
    controller_.reset();
    service_.reset();
    EXPECT_TRUE(workers->WaitIdle(30s));
  }
  void Settle() { ASSERT_TRUE(test::SettleFeed(*controller_, queue_)); }
  void Select(const char8_t* name) {
    controller_->OnLotterySelected(Gbk(name));
    Settle();
  }
  // Three ticks are what these tests use to start a live fetch.
  void TickUntilFetch() {
    for (int tick = 0; tick < 3; ++tick) controller_->OnDrawTimerTick();
  }
  const FeedState& state() const { return controller_->state(); }

  std::unique_ptr<test::FakeDrawService> service_;
  test::UiQueue queue_;
  FakeArchive archive_;
  // Where the feed announces its histories.
  std::shared_ptr<HistorySource> source_ = std::make_shared<HistorySource>();
  std::unique_ptr<FeedController> controller_;
  int plan_runs_ = 0;
};

TEST_F(FeedArchiveTest, ALoadShowsTheHistoryTheArchiveAnswers) {
  const std::vector<ServiceDraw> reply = MakeDraws(30, 1230, "20180407-");
  service_->SetReply("HASHFFC", ServiceReply(reply));
  Select(u8"哈希分分彩");
  ASSERT_EQ(archive_.loads.size(), 1u);
  EXPECT_EQ(archive_.loads[0].lottery, "HASHFFC");
  EXPECT_EQ(IssuesOf(archive_.loads[0].draws), IssuesOf(reply));
  // Until the archive answers the reply is not shown.
  EXPECT_TRUE(state().loading);
  EXPECT_TRUE(state().history->empty());

  std::vector<HistorySnapshot> announced;
  source_->Listen([&](const HistorySnapshot& history, HistoryChange change) {
    EXPECT_EQ(change, HistoryChange::kReplaced);
    announced.push_back(history);
  });
  // There are 60 draws from the same first issue as the 30 loaded. They stand for the archive's
  // merge of what it held with what the load brought.
  const DrawList union_of_both = ToDraws(MakeDraws(60, 1230, "20180407-"));
  archive_.loads[0].done(union_of_both);
  // The archive's merge is the history announced and read.
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].get(), controller_->History().get());
  EXPECT_EQ(IssuesOf(*announced[0]), IssuesOf(union_of_both));
  EXPECT_FALSE(state().loading);
  EXPECT_EQ(IssuesOf(*state().history), IssuesOf(union_of_both));
  EXPECT_EQ(state().verification_items.size(), 63u);
  EXPECT_EQ(state().history_count, "60");
  EXPECT_EQ(state().notice, "");
  EXPECT_TRUE(state().timer_running);
}

TEST_F(FeedArchiveTest, AFailedLoadShowsTheArchivedDrawsAndTheNextGoodFetchLoadsAgain) {
  // A 502 with an HTML body fails the load. The archive is still handed a load, with no draws, and
  // its answer is what gets shown.
  service_->SetReply("HASHFFC", "<html>down</html>", 502);
  Select(u8"哈希分分彩");
  ASSERT_EQ(archive_.loads.size(), 1u);
  EXPECT_TRUE(archive_.loads[0].draws.empty());
  const DrawList archived = ToDraws(MakeDraws(40, 1200, "20180407-"));
  archive_.loads[0].done(archived);
  EXPECT_EQ(IssuesOf(*state().history), IssuesOf(archived));
  EXPECT_NE(state().notice.find(Gbk(u8"本地存档中的40期")), std::string::npos) << Utf8FromGbk(state().notice);
  EXPECT_NE(state().notice.find("HTTP 502"), std::string::npos);
  ASSERT_TRUE(state().timer_running);

  // The service answers again: the fetch starts a full load, through the
  // archive again.
  service_->SetReply("HASHFFC", ServiceReply(MakeDraws(10, 1205, "20180407-")));
  TickUntilFetch();
  Settle();
  // Settled twice, once for the live fetch and once for the full load that fetch starts.
  Settle();
  ASSERT_EQ(archive_.loads.size(), 2u);
  EXPECT_EQ(archive_.loads[1].draws.size(), 10u);
}

TEST_F(FeedArchiveTest, AFailedLoadWithAnEmptyArchiveSaysNothingWasLoaded) {
  // An empty body with status 200 also counts as a failed load.
  service_->SetReply("HASHFFC", "", 200);
  Select(u8"哈希分分彩");
  ASSERT_EQ(archive_.loads.size(), 1u);
  archive_.loads[0].done({});
  EXPECT_TRUE(state().history->empty());
  EXPECT_NE(state().notice.find(Gbk(u8"没有可显示的记录")), std::string::npos) << Utf8FromGbk(state().notice);
}

TEST_F(FeedArchiveTest, AnAnswerForASupersededLoadIsDropped) {
  service_->SetReply("HASHFFC", ServiceReply(MakeDraws(5, 50)));
  service_->SetReply("HASH3FC", ServiceReply(MakeDraws(7, 70)));
  Select(u8"哈希分分彩");
  ASSERT_EQ(archive_.loads.size(), 1u);
  // The second pick is not settled before the first load's answer arrives. That answer belongs to
  // a superseded load, so the state stays loading and empty.
  controller_->OnLotterySelected(Gbk(u8"哈希三分彩"));
  archive_.loads[0].done(ToDraws(MakeDraws(5, 50)));  // too late
  EXPECT_TRUE(state().loading);
  EXPECT_TRUE(state().history->empty());
  Settle();
  ASSERT_EQ(archive_.loads.size(), 2u);
  // Answering with exactly the draws handed over shows the 7 draws the HASH3FC reply brought.
  archive_.loads[1].done(archive_.loads[1].draws);
  EXPECT_EQ(state().history->size(), 7u);
}

TEST_F(FeedArchiveTest, LiveDrawsAreHandedToTheArchiveOnceInserted) {
  const std::vector<ServiceDraw> draws = MakeDraws(20, 1220, "20180407-");
  service_->SetReply("HASHFFC", ServiceReply(draws));
  Select(u8"哈希分分彩");
  archive_.loads[0].done(archive_.loads[0].draws);
  // The reply ends at 1222 where the history ends at 1220. The fetch inserts 1221 and 1222, and
  // only those two are handed to the archive.
  std::vector<ServiceDraw> newer = MakeDraws(22, 1222, "20180407-");
  service_->SetReply("HASHFFC", ServiceReply(newer));
  TickUntilFetch();
  Settle();
  ASSERT_EQ(archive_.live.size(), 1u);
  EXPECT_EQ(archive_.live[0].first, "HASHFFC");
  EXPECT_EQ(IssuesOf(archive_.live[0].second), (std::vector<std::string>{"20180407-1221", "20180407-1222"}));
  EXPECT_EQ(state().history->size(), 22u);
  EXPECT_EQ(plan_runs_, 1);

  // Off again: nothing more is handed over.
  controller_->SetArchive(nullptr);
  service_->SetReply("HASHFFC", ServiceReply(MakeDraws(23, 1223, "20180407-")));
  TickUntilFetch();
  Settle();
  EXPECT_EQ(archive_.live.size(), 1u);
  EXPECT_EQ(state().history->size(), 23u);
}

}  // namespace
}  // namespace lt
