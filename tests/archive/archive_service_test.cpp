// The archive on its own thread: draws taken in give the history, gaps and
// conflicts to show; jobs run in order off the caller's thread; results come
// back through the poster; closing runs what was still queued.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "archive/archive_file.h"
#include "archive/archive_service.h"
#include "archive_test_support.h"
#include "support/ui_queue.h"

namespace lt {
namespace {

using test::DayDraw;

class ArchiveServiceTest : public test::ArchiveDir {};

TEST_F(ArchiveServiceTest, TakenDrawsGiveTheHistoryItsGapsAndConflicts) {
  DrawArchive archive;
  ASSERT_TRUE(archive.Open(Path("draws.db")).ok());
  ArchiveView view = TakeDraws(archive, "AAA", {DayDraw(5, "55555"), DayDraw(4, "44444"), DayDraw(1, "11111")},
                               DrawSource::kLoad);
  EXPECT_TRUE(view.error.empty()) << view.error;
  EXPECT_EQ(view.stored.added, 3u);
  EXPECT_EQ(view.history.size(), 3u);
  EXPECT_EQ(view.gaps.gaps, 1u);
  EXPECT_EQ(view.gaps.missing, 2);
  // A live draw with another code for an archived issue, then a failed load:
  // the archived draws, the first code, the conflict.
  view = TakeDraws(archive, "AAA", {DayDraw(6, "66666"), DayDraw(5, "50505")}, DrawSource::kLive);
  EXPECT_EQ(view.stored.conflicts, 1u);
  view = TakeDraws(archive, "AAA", {}, DrawSource::kLoad);
  ASSERT_EQ(view.history.size(), 4u);
  EXPECT_EQ(view.history[1].code, "55555");
  ASSERT_EQ(view.conflicts.size(), 1u);
  EXPECT_EQ(view.conflicts[0].other_code, "50505");
  // No archive open: the draws as given, and the reason.
  DrawArchive closed;
  view = TakeDraws(closed, "AAA", {DayDraw(2, "22222")}, DrawSource::kLoad);
  EXPECT_FALSE(view.error.empty());
  EXPECT_EQ(view.history.size(), 1u);
}

TEST_F(ArchiveServiceTest, JobsRunInOrderOffTheCallersThreadAndPostTheirResults) {
  test::UiQueue ui;
  ArchiveService service(ui.Poster());
  std::vector<std::string> seen;
  service.Open(Path("draws.db"), [&](const ArchiveOpenResult& opened) {
    seen.push_back(opened.status == ArchiveOpenStatus::kCreated ? "created" : "?");
  });
  std::thread::id worker;
  service.Post([&worker](DrawArchive&) -> std::function<void()> {
    worker = std::this_thread::get_id();
    return {};
  });
  for (int n = 1; n <= 5; ++n) {
    service.Take("AAA", {DayDraw(n, test::CodeOf(static_cast<unsigned>(n)))}, DrawSource::kLive,
                 [&seen](const ArchiveView& view) { seen.push_back(view.history.front().issue); });
  }
  service.Track(TrackedKey{"AAA", "13579", PlanType::kDingwei, "x", 1, 5}, DayDraw(5, ""), std::nullopt,
                [&seen](const TrackResult& tracked) { seen.push_back(tracked.added ? "tracked" : "?"); });
  ASSERT_TRUE(service.WaitIdle(std::chrono::seconds(20)));
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_TRUE(seen.empty());  // nothing runs on this thread until the queue is run
  EXPECT_EQ(ui.RunPending(), 7);
  EXPECT_EQ(seen, (std::vector<std::string>{"created", "20240105-0001", "20240105-0002", "20240105-0003",
                                            "20240105-0004", "20240105-0005", "tracked"}));
}

TEST_F(ArchiveServiceTest, ClosingRunsTheQueuedStoresButPostsNothing) {
  test::UiQueue ui;
  {
    ArchiveService service(ui.Poster());
    service.Open(Path("draws.db"), [](const ArchiveOpenResult&) {});
    ASSERT_TRUE(service.WaitIdle(std::chrono::seconds(20)));
    service.StopPosting();
    for (int n = 1; n <= 40; ++n) {
      service.Take("AAA", {DayDraw(n, test::CodeOf(static_cast<unsigned>(n)))}, DrawSource::kLive,
                   [](const ArchiveView&) { ADD_FAILURE() << "posted after StopPosting"; });
    }
  }
  ui.RunPending();
  DrawArchive archive;
  ASSERT_EQ(archive.Open(Path("draws.db")).status, ArchiveOpenStatus::kOpened);
  EXPECT_EQ(archive.Newest("AAA").size(), 40u);
}

TEST_F(ArchiveServiceTest, TheArchiveIsTurnedOffByPuttingItsFileAway) {
  const std::filesystem::path settings = Path("bz.ini");
  const std::filesystem::path path = ArchivePathBeside(settings);
  EXPECT_EQ(path, Path("draws.db"));
  {
    DrawArchive archive;
    ASSERT_TRUE(archive.Open(path).ok());
    archive.Store("AAA", {DayDraw(1, "11111")}, DrawSource::kLoad);
  }
  const std::string bytes = test::ReadBytes(path);
  const std::optional<std::filesystem::path> away = PutArchiveAway(path);
  ASSERT_TRUE(away.has_value());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_NE(away->filename().string().find("draws.db.off-"), std::string::npos);
  EXPECT_EQ(test::ReadBytes(*away), bytes);
  EXPECT_FALSE(PutArchiveAway(path).has_value());
}

}  // namespace
}  // namespace lt
