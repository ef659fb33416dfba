// The job type: work runs on a thread of its own, its result reaches the
// user-interface thread only through the poster, and a result its lane no
// longer wants is dropped there.
#include "base/ui_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/ui_queue.h"

namespace lt {
namespace {

using namespace std::chrono_literals;

class UiJobsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    jobs_->Close();
    EXPECT_TRUE(jobs_->WaitIdle(10s));
  }

  // Runs a job that returns `value` once `gate` opens (at once without one).
  void RunValue(const JobTicket& ticket, int value, std::shared_future<void> gate = {}) {
    ASSERT_TRUE(jobs_->Run(lane_, ticket, [this, value, gate]() -> std::function<void()> {
      if (gate.valid()) gate.wait();
      worker_threads_.push_back(std::this_thread::get_id());
      return [this, value] { delivered_.push_back(value); };
    }));
  }

  void Settle() {
    ASSERT_TRUE(jobs_->WaitIdle(10s));
    queue_.RunPending();
  }

  test::UiQueue queue_;
  std::shared_ptr<UiJobs> jobs_ = UiJobs::Create(queue_.Poster());
  JobLane lane_;
  std::vector<int> delivered_;
  std::vector<std::thread::id> worker_threads_;  // written by one job at a time in these tests
};

TEST_F(UiJobsTest, TheResultRunsOnlyWhereThePosterRunsIt) {
  RunValue(lane_.Start(), 7);
  ASSERT_TRUE(jobs_->WaitIdle(10s));
  EXPECT_TRUE(delivered_.empty());  // posted, not run on the worker
  ASSERT_EQ(queue_.size(), 1u);
  queue_.RunPending();
  EXPECT_EQ(delivered_, std::vector<int>{7});
  ASSERT_EQ(worker_threads_.size(), 1u);
  EXPECT_NE(worker_threads_[0], std::this_thread::get_id());
}

// A stale result is dropped whether it went stale before it was posted or
// while it waited in the queue.
TEST_F(UiJobsTest, AResultOfADroppedLaneIsNeverDelivered) {
  for (const bool dropped_while_queued : {false, true}) {
    SCOPED_TRACE(dropped_while_queued ? "dropped while queued" : "dropped while running");
    delivered_.clear();
    std::promise<void> open;
    const JobTicket ticket = lane_.Start();
    RunValue(ticket, 1, open.get_future().share());
    if (dropped_while_queued) {
      open.set_value();
      ASSERT_TRUE(jobs_->WaitIdle(10s));
      EXPECT_EQ(queue_.size(), 1u);
      lane_.DropAll();
    } else {
      lane_.DropAll();
      EXPECT_TRUE(ticket.Cancelled());
      open.set_value();
    }
    Settle();
    EXPECT_TRUE(delivered_.empty());
  }
}

TEST_F(UiJobsTest, ANewerJobCancelsTheOlderButLeavesItsResultUntilANewerIsTaken) {
  const JobTicket first = lane_.Start();
  const JobTicket second = lane_.Start();
  EXPECT_TRUE(first.Cancelled());
  EXPECT_FALSE(second.Cancelled());
  EXPECT_TRUE(lane_.Current(first));
  EXPECT_TRUE(lane_.Take(second));
  EXPECT_FALSE(lane_.Current(first));
  EXPECT_FALSE(lane_.Take(first));  // an older result never follows a newer one
  const JobTicket third = lane_.Start();
  EXPECT_TRUE(lane_.Take(third));
}

TEST_F(UiJobsTest, LanesAreIndependent) {
  JobLane other;
  RunValue(lane_.Start(), 1);
  const JobTicket elsewhere = other.Start();
  ASSERT_TRUE(jobs_->Run(other, elsewhere, [this] { return std::function<void()>([this] { delivered_.push_back(2); }); }));
  other.DropAll();
  Settle();
  EXPECT_EQ(delivered_, std::vector<int>{1});
}

TEST_F(UiJobsTest, AThrowingJobReportsOnThePosterAndTheRunnerGoesOn) {
  std::string caught;
  ASSERT_TRUE(jobs_->Run(
      lane_, lane_.Start(), []() -> std::function<void()> { throw std::runtime_error("disk gone"); },
      [&caught](std::exception_ptr error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::runtime_error& e) {
          caught = e.what();
        }
      }));
  ASSERT_TRUE(jobs_->WaitIdle(10s));
  EXPECT_TRUE(caught.empty());
  queue_.RunPending();
  EXPECT_EQ(caught, "disk gone");

  // Without a handler nothing is posted; a stale failure is dropped too.
  ASSERT_TRUE(jobs_->Run(lane_, lane_.Start(), []() -> std::function<void()> { throw 1; }));
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  bool failure_seen = false;
  ASSERT_TRUE(jobs_->Run(
      lane_, lane_.Start(),
      [gate]() -> std::function<void()> {
        gate.wait();
        throw 2;
      },
      [&failure_seen](std::exception_ptr) { failure_seen = true; }));
  lane_.DropAll();
  open.set_value();
  Settle();
  EXPECT_FALSE(failure_seen);
  RunValue(lane_.Start(), 3);
  Settle();
  EXPECT_EQ(delivered_, std::vector<int>{3});
}

TEST_F(UiJobsTest, CloseDropsQueuedResultsAndRefusesNewJobs) {
  RunValue(lane_.Start(), 1);
  ASSERT_TRUE(jobs_->WaitIdle(10s));
  jobs_->Close();
  queue_.RunPending();
  EXPECT_TRUE(delivered_.empty());
  EXPECT_FALSE(jobs_->Run(lane_, lane_.Start(), [] { return std::function<void()>(); }));
  EXPECT_TRUE(jobs_->WaitIdle(0ms));  // the refused job never ran
}

// A pool of the caller's own posts through the same rule.
TEST_F(UiJobsTest, PostFromAnotherThreadIsJudgedByTheLane) {
  const JobTicket old_run = lane_.Start();
  std::thread([&] { jobs_->Post(lane_, old_run.generation, [this] { delivered_.push_back(1); }); }).join();
  lane_.DropAll();
  const JobTicket new_run = lane_.Start();
  std::thread([&] { jobs_->Post(lane_, new_run.generation, [this] { delivered_.push_back(2); }); }).join();
  queue_.RunPending();
  EXPECT_EQ(delivered_, std::vector<int>{2});
}

}  // namespace
}  // namespace lt
