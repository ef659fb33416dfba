// Imports through the feed controller: the imported draws replace the history
// as a load's do and keep the live monitor off; a refused file changes
// nothing; loads and imports started later drop an import's result.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gbk.h"
#include "feed/feed_controller.h"
#include "feed/file_bytes.h"
#include "support/feed_fakes.h"
#include "base/process_id.h"

namespace lt {
namespace {

using namespace std::chrono_literals;
using test::IssuesOf;
using test::MakeDraws;
using test::ServiceReply;

// Key under which the fake service keeps its replies; selecting the lottery in these tests is
// expected to fetch with it, as the held request in the slow-load test shows.
const std::string kCode = "HASH5FC";

class FeedImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name joins the process id and the test's name, so concurrent test processes
    // and each test of one run write their files apart; TearDown removes it.
    dir_ = std::filesystem::temp_directory_path() /
           ("feed-import-test-" + std::to_string(lt::CurrentProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    service_ = std::make_unique<test::FakeDrawService>();
    FeedController::Options options;
    // Results are posted to the test's queue and reach the controller's state only when the test
    // runs that queue, through Settle or RunPending, so each test decides when they land.
    options.post = queue_.Poster();
    options.base_url = service_->BaseUrl();
    options.http.connect_timeout = 2s;
    options.http.stall_time = 10s;
    // Records every change mask in order; tests clear the list just before settling to see only
    // what the step under test reports.
    options.on_changed = [this](unsigned changes) { changes_.push_back(changes); };
    // Pins the controller's clock at second 0, so nothing in these tests depends on the wall
    // clock.
    options.clock_second = [] { return 0; };
    // The controller announces to the source the test also holds, so a test can listen on it;
    // source_ is built by its member initializer before SetUp runs.
    options.history = source_;
    controller_ = std::make_unique<FeedController>(std::move(options));
  }

  void TearDown() override {
    // The worker pool is taken before the controller is destroyed, so it can still be waited on
    // afterwards.
    std::shared_ptr<UiJobs> workers = controller_->workers();
    controller_.reset();
    // Held requests are released so that workers waiting on them can finish, and the wait comes
    // before the service is destroyed so no worker still uses it.
    service_->ReleaseAll();
    EXPECT_TRUE(workers->WaitIdle(30s));
    service_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Writes the bytes into this test's directory; a failed write is recorded as a test failure, yet
  // the path is still returned.
  std::filesystem::path File(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_ / name;
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }

  void Settle() { ASSERT_TRUE(test::SettleFeed(*controller_, queue_)); }

  // Baseline for most tests: ten draws loaded through the service, issues numbered down from 700,
  // with the live monitor running, which an import then replaces.
  void LoadTenDraws() {
    service_->SetReply(kCode, ServiceReply(MakeDraws(10, 700)));
    controller_->OnLotterySelected(Gbk(u8"哈希五分彩"));
    Settle();
    ASSERT_EQ(controller_->History()->size(), 10u);
    ASSERT_TRUE(state().timer_running);
  }

  void Import(const std::filesystem::path& file) {
    // Only refusals reach the callback; their messages are collected in refusals_ for the
    // assertions.
    controller_->StartImport(file, [this](const std::string& message) { refusals_.push_back(message); });
  }

  const FeedState& state() const { return controller_->state(); }

  std::filesystem::path dir_;
  std::unique_ptr<test::FakeDrawService> service_;
  test::UiQueue queue_;
  // Where the feed announces its histories.
  std::shared_ptr<HistorySource> source_ = std::make_shared<HistorySource>();
  std::unique_ptr<FeedController> controller_;
  std::vector<unsigned> changes_;
  std::vector<std::string> refusals_;
};

// One source of the history: every new history (load, live draw, import) is
// announced once, before the controls hear of it, and what the listeners get
// is the very snapshot the feed shows and hands to every reader.
TEST_F(FeedImportTest, EachNewHistoryIsAnnouncedAsTheOneSnapshotEveryoneReads) {
  // What one announcement carried, with the count of on_changed calls made before it, so its place
  // among the controller's notifications can be checked.
  struct Heard {
    HistorySnapshot history;
    HistoryChange change;
    std::size_t changes_before;  // on_changed calls made before it
  };
  std::vector<Heard> heard;
  source_->Listen([&](const HistorySnapshot& history, HistoryChange change) {
    heard.push_back({history, change, changes_.size()});
  });
  const auto expect_one_snapshot = [&](HistoryChange change) {
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].change, change);
    // Pointers are compared, not contents: listener, controller, state and source must share one
    // snapshot object.
    EXPECT_EQ(heard[0].history.get(), controller_->History().get());
    EXPECT_EQ(heard[0].history.get(), state().history.get());
    EXPECT_EQ(heard[0].history.get(), source_->Current().get());
    EXPECT_EQ(heard[0].changes_before, changes_.size() - 1);  // just before the controls' change
    heard.clear();
  };

  LoadTenDraws();
  expect_one_snapshot(HistoryChange::kReplaced);

  // MakeDraws(11, 701) holds issues 701 down to 691, the ten loaded ones plus one newer, so the
  // fetch adds exactly one draw and is announced as kNewestAdded.
  const std::vector<test::ServiceDraw> draws = MakeDraws(11, 701);
  service_->SetReply(kCode, ServiceReply(draws));
  for (int tick = 0; tick < 3; ++tick) controller_->OnDrawTimerTick();
  Settle();
  ASSERT_EQ(controller_->History()->size(), 11u);
  expect_one_snapshot(HistoryChange::kNewestAdded);

  // A fetch that brings nothing new announces nothing.
  for (int tick = 0; tick < 3; ++tick) controller_->OnDrawTimerTick();
  Settle();
  EXPECT_TRUE(heard.empty());

  // A one-line file replaces the eleven draws with one, announced as a replacement like a load's.
  Import(File("draws.csv", "issue,code,time\n20240301-001,55555,08:01\n"));
  Settle();
  ASSERT_EQ(controller_->History()->size(), 1u);
  expect_one_snapshot(HistoryChange::kReplaced);

  // A refused file announces nothing.
  Import(File("bad.csv", "nothing here"));
  Settle();
  ASSERT_EQ(refusals_.size(), 1u);
  EXPECT_TRUE(heard.empty());
}

TEST_F(FeedImportTest, ImportedDrawsReplaceTheHistoryAsALoadsDoAndTheMonitorStaysOff) {
  LoadTenDraws();
  // The load made one request; the monitor check below expects this count not to grow.
  ASSERT_EQ(service_->Requests().size(), 1u);
  // Oldest first in the file; the history holds them newest first.
  Import(File("draws.csv", "issue,code,time\n20240301-001,\"0,1,2,3,4\",08:00\n20240301-002,55555,08:01\n"
                           "20240301-003,98765,2024-03-01 08:02:30\n"));
  // The import's result still waits on the queue here, so clearing now leaves only the
  // notification it causes.
  changes_.clear();
  Settle();

  ASSERT_TRUE(refusals_.empty());
  EXPECT_EQ(IssuesOf(*controller_->History()),
            (std::vector<std::string>{"20240301-003", "20240301-002", "20240301-001"}));
  EXPECT_EQ(controller_->History()->front().code, "98765");
  // The full date and seconds of the last row are cut to hour and minute.
  EXPECT_EQ(controller_->History()->front().time, "08:02");
  // Three fixed choices, then every imported issue newest first, rebuilt from the imported
  // history.
  EXPECT_EQ(state().verification_items,
            (std::vector<std::string>{Gbk(u8"最近20期"), Gbk(u8"最近40期"), Gbk(u8"最近60期"), "20240301-003",
                                      "20240301-002", "20240301-001"}));
  EXPECT_EQ(state().verification_selected, 1);
  EXPECT_EQ(state().newest_issue, "20240301-003");
  // The newest code 98765 is shown one digit per place.
  EXPECT_EQ(state().newest_digits, (std::array<std::string, 5>{"9", "8", "7", "6", "5"}));
  EXPECT_EQ(state().history_count, "3");
  EXPECT_FALSE(state().loading);
  EXPECT_FALSE(state().timer_running);
  EXPECT_EQ(state().lottery_name, Gbk(u8"哈希五分彩"));
  // All four changes arrive together in a single notification.
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_TRUE(changes_[0] & FeedChange::kHistoryRebuilt);
  EXPECT_TRUE(changes_[0] & FeedChange::kVerificationRebuilt);
  EXPECT_TRUE(changes_[0] & FeedChange::kNewestDraw);
  EXPECT_TRUE(changes_[0] & FeedChange::kTimer);

  // The monitor does not fetch over the imported draws.
  for (int tick = 0; tick < 9; ++tick) controller_->OnDrawTimerTick();
  Settle();
  EXPECT_EQ(service_->Requests().size(), 1u);
  EXPECT_EQ(controller_->History()->size(), 3u);

  // A reload gives the service's draws back and the monitor runs again.
  controller_->OnReloadAsked();
  Settle();
  EXPECT_EQ(controller_->History()->size(), 10u);
  EXPECT_TRUE(state().timer_running);
  EXPECT_EQ(state().history_count, "10");
}

TEST_F(FeedImportTest, ARefusedFileChangesNothing) {
  LoadTenDraws();
  // The snapshot pointer and the shown state are kept to check that nothing was replaced or
  // redrawn.
  const HistorySnapshot before = controller_->History();
  const FeedState shown = state();
  // The first line reads as a draw and the second has a four-digit code, yet the history keeps its
  // ten draws: one bad line refuses the file.
  Import(File("bad.txt", "20240301-001 12345\n20240301-002 1234\n"));
  changes_.clear();
  Settle();

  ASSERT_EQ(refusals_.size(), 1u);
  EXPECT_EQ(Utf8FromGbk(refusals_[0]), "第2行：开奖号“1234”不是五位数字");
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(controller_->History(), before);
  EXPECT_EQ(state().verification_items, shown.verification_items);
  EXPECT_EQ(state().newest_issue, shown.newest_issue);
  EXPECT_EQ(state().history_count, shown.history_count);
  EXPECT_TRUE(state().timer_running);
}

TEST_F(FeedImportTest, ALoadOrImportStartedLaterDropsTheImport) {
  LoadTenDraws();
  // A header-less line gives a draw with issue 1; the other file's code x is no draw.
  const std::filesystem::path good = File("good.csv", "1,12345\n");
  const std::filesystem::path bad = File("bad.csv", "1,x\n");

  // Reload after the import was started: the reload's history, no refusal.
  Import(good);
  Import(bad);  // replaced by the reload as well
  controller_->OnReloadAsked();
  Settle();
  EXPECT_EQ(controller_->History()->size(), 10u);
  EXPECT_TRUE(refusals_.empty());
  EXPECT_TRUE(state().timer_running);

  // Of two imports only the later counts.
  Import(bad);
  Import(good);
  Settle();
  EXPECT_TRUE(refusals_.empty());
  EXPECT_EQ(IssuesOf(*controller_->History()), std::vector<std::string>{"1"});
}

TEST_F(FeedImportTest, AnImportDuringASlowLoadWinsAndTheLoadIsDropped) {
  service_->SetReply(kCode, ServiceReply(MakeDraws(10, 700)));
  // Hold keeps the service's reply back, so the load stays in flight while the import runs.
  service_->Hold(kCode);
  controller_->OnLotterySelected(Gbk(u8"哈希五分彩"));
  ASSERT_TRUE(service_->WaitForRequests(1));
  EXPECT_TRUE(state().loading);
  EXPECT_EQ(state().switch_text, Gbk(u8"正在读入..."));

  Import(File("draws.txt", "7\t12345\t10:00\n6\t54321\t09:59\n"));
  // The load is still held, so the loop polls: it runs posted work every 10 ms until the import
  // lands, for at most 500 rounds, about 5 s.
  for (int i = 0; i < 500 && controller_->History()->empty(); ++i) {
    std::this_thread::sleep_for(10ms);
    queue_.RunPending();
  }
  EXPECT_EQ(IssuesOf(*controller_->History()), (std::vector<std::string>{"7", "6"}));
  EXPECT_FALSE(state().loading);
  EXPECT_FALSE(state().timer_running);
  EXPECT_EQ(state().switch_text, Gbk(u8"切换彩种"));

  // Releasing the load now lets its reply arrive; it is dropped, leaving the imported draws with
  // the monitor off.
  service_->Release(kCode);
  Settle();
  EXPECT_EQ(IssuesOf(*controller_->History()), (std::vector<std::string>{"7", "6"}));
  EXPECT_FALSE(state().timer_running);
}

TEST_F(FeedImportTest, NothingArrivesAfterTheShutdown) {
  Import(File("good.csv", "1,12345\n"));
  Import(File("bad.csv", "1,x\n"));
  // Both imports finish their work first, so their results are already queued when Shutdown runs.
  ASSERT_TRUE(controller_->workers()->WaitIdle(30s));
  controller_->Shutdown();
  changes_.clear();
  // Running the queue after Shutdown delivers no history, no change and no refusal.
  queue_.RunPending();
  EXPECT_TRUE(changes_.empty());
  EXPECT_TRUE(refusals_.empty());
  EXPECT_TRUE(controller_->History()->empty());
}

}  // namespace
}  // namespace lt
