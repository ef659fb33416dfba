// The feed controller with a fetch of the test's own in place of the HTTP
// read: which URLs the loads and live fetches ask for, what they make of the
// replies, and the cancel flag a superseded read is given, without sockets.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "feed/draw_service.h"
#include "feed/feed_controller.h"
#include "support/feed_fakes.h"

namespace lt {
namespace {

using namespace std::chrono_literals;
using test::IssuesOf;
using test::MakeDraws;
using test::ServiceDraw;
using test::ServiceReply;

constexpr char kBase[] = "http://draws.invalid";

// Answers every URL with the reply set for it; a held URL blocks until it is
// released or its read is cancelled.
class ScriptedFetch {
 public:
  DrawFetch Fetch() {
    return [this](const std::string& url, const std::atomic<bool>* cancel) {
      std::unique_lock lock(mutex_);
      calls_.push_back({url, cancel});
      changed_.notify_all();
      // Polled: the controller sets the flag without telling anyone.
      while (held_.count(url) != 0 && !(cancel != nullptr && cancel->load())) {
        changed_.wait_for(lock, 1ms);
      }
      const auto reply = replies_.find(url);
      HttpFileReply answer;
      answer.status = 200;
      if (reply != replies_.end()) answer.body = reply->second;
      return answer;
    };
  }
  void SetReply(const std::string& url, std::string body) {
    std::lock_guard lock(mutex_);
    replies_[url] = std::move(body);
  }
  void Hold(const std::string& url) {
    std::lock_guard lock(mutex_);
    held_.insert(url);
  }
  void Release(const std::string& url) {
    std::lock_guard lock(mutex_);
    held_.erase(url);
    changed_.notify_all();
  }
  bool WaitForCalls(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return calls_.size() >= count; });
  }
  std::vector<std::string> Urls() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> urls;
    for (const Call& call : calls_) urls.push_back(call.url);
    return urls;
  }
  const std::atomic<bool>* CancelOf(std::size_t call) const {
    std::lock_guard lock(mutex_);
    return calls_.at(call).cancel;
  }

 private:
  struct Call {
    std::string url;
    const std::atomic<bool>* cancel;
  };
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::string> replies_;
  std::set<std::string> held_;
  std::vector<Call> calls_;
};

class FeedControllerFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FeedController::Options options;
    options.post = queue_.Poster();
    options.base_url = kBase;
    options.fetch = fetch_.Fetch();
    options.run_plan = [this] { ++plan_runs_; };
    options.clock_second = [] { return 0; };
    controller_ = std::make_unique<FeedController>(std::move(options));
  }
  void TearDown() override {
    std::shared_ptr<UiJobs> workers = controller_->workers();
    controller_.reset();
    EXPECT_TRUE(workers->WaitIdle(30s));
  }
  void Settle() { ASSERT_TRUE(test::SettleFeed(*controller_, queue_)); }
  static std::string Url(const std::string& code) { return DrawRequestUrl(kBase, code); }

  ScriptedFetch fetch_;  // outlives the controller's workers (see TearDown)
  test::UiQueue queue_;
  std::unique_ptr<FeedController> controller_;
  int plan_runs_ = 0;
};

TEST_F(FeedControllerFetchTest, LoadAndLiveFetchGoThroughTheGivenFetch) {
  std::vector<ServiceDraw> draws = MakeDraws(30, 500);
  fetch_.SetReply(Url("HASHFFC"), ServiceReply(draws));
  controller_->OnLotterySelected(Gbk(u8"哈希分分彩"));
  Settle();
  EXPECT_EQ(fetch_.Urls(), std::vector<std::string>{Url("HASHFFC")});
  EXPECT_EQ(IssuesOf(*controller_->History()), IssuesOf(draws));
  EXPECT_EQ(controller_->state().history_count, "30");
  ASSERT_TRUE(controller_->state().timer_running);

  draws.insert(draws.begin(), ServiceDraw{"20240105-0501", "9,8,7,6,5", "2024-01-05 08:21:00"});
  fetch_.SetReply(Url("HASHFFC"), ServiceReply(draws));
  for (int tick = 0; tick < 3; ++tick) controller_->OnDrawTimerTick();
  Settle();
  EXPECT_EQ(fetch_.Urls(), (std::vector<std::string>{Url("HASHFFC"), Url("HASHFFC")}));
  ASSERT_EQ(controller_->History()->size(), 31u);
  EXPECT_EQ(controller_->History()->front().code, "98765");
  EXPECT_EQ(controller_->state().newest_issue, "20240105-0501");
  EXPECT_EQ(plan_runs_, 1);
}

TEST_F(FeedControllerFetchTest, APickDuringALoadCancelsItsReadAndDropsItsReply) {
  const std::vector<ServiceDraw> first = MakeDraws(12, 700, "20240105-");
  const std::vector<ServiceDraw> second = MakeDraws(8, 300, "20240107-");
  fetch_.SetReply(Url("HASHFFC"), ServiceReply(first));
  fetch_.SetReply(Url("HASH3FC"), ServiceReply(second));
  fetch_.Hold(Url("HASHFFC"));

  controller_->OnLotterySelected(Gbk(u8"哈希分分彩"));
  ASSERT_TRUE(fetch_.WaitForCalls(1));
  const std::atomic<bool>* first_cancel = fetch_.CancelOf(0);
  ASSERT_NE(first_cancel, nullptr);
  EXPECT_FALSE(first_cancel->load());

  controller_->OnLotterySelected(Gbk(u8"哈希三分彩"));
  // The held read ends only through its cancel flag, so Settle() returning
  // shows the flag was set.
  Settle();
  EXPECT_EQ(fetch_.Urls(), (std::vector<std::string>{Url("HASHFFC"), Url("HASH3FC")}));
  EXPECT_EQ(IssuesOf(*controller_->History()), IssuesOf(second));
  EXPECT_EQ(controller_->state().lottery_code, "HASH3FC");
  EXPECT_FALSE(controller_->state().loading);
}

}  // namespace
}  // namespace lt
