// The archive's merge rules: one row per (lottery, issue), the first code
// kept and a different later one kept as a conflict, the newest draws read
// in the one order of draws, the history size setting, reopening.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/draw_archive.h"
#include "archive/draw_merge.h"
#include "archive_test_support.h"

namespace lt {
namespace {

using test::DayDraw;

// Each test starts from an empty folder, since ArchiveDir::SetUp removes and recreates it, so
// opening draws.db must report kCreated. The base SetUp has to run first or a file left by an
// earlier run would open as kOpened.
class DrawArchiveTest : public test::ArchiveDir {
 protected:
  void SetUp() override {
    ArchiveDir::SetUp();
    ASSERT_EQ(archive_.Open(Path("draws.db")).status, ArchiveOpenStatus::kCreated);
  }
  // As a member of the derived fixture, archive_ is destroyed before ~ArchiveDir runs, so the file
  // is closed before the folder is removed.
  DrawArchive archive_;
};

// Reduces a list to its issues so one EXPECT_EQ checks a whole order, and gtest prints both
// vectors on a mismatch.
std::vector<std::string> Issues(const DrawList& draws) {
  std::vector<std::string> issues;
  for (const DrawRecord& draw : draws) issues.push_back(draw.issue);
  return issues;
}

TEST_F(DrawArchiveTest, KeepsOneRowPerLotteryAndIssueWithItsFirstSighting) {
  const DrawList load{DayDraw(3, "33333"), DayDraw(2, "22222"), DayDraw(1, "11111")};
  const StoreResult first = archive_.Store("AAA", load, DrawSource::kLoad, 1000);
  EXPECT_EQ(first.added, 3u);
  // The same draws again (a reload), one new live draw, another lottery.
  const StoreResult again = archive_.Store("AAA", {DayDraw(4, "44444"), DayDraw(3, "33333")}, DrawSource::kLive, 2000);
  EXPECT_EQ(again.added, 1u);
  EXPECT_EQ(again.same, 1u);
  archive_.Store("BBB", {DayDraw(3, "99999")}, DrawSource::kImport, 3000);

  // Draws come back newest first, whatever order or batches they were stored in.
  EXPECT_EQ(Issues(archive_.Newest("AAA")),
            (std::vector<std::string>{"20240105-0004", "20240105-0003", "20240105-0002", "20240105-0001"}));
  const std::optional<ArchivedDraw> three = archive_.Find("AAA", "20240105-0003");
  ASSERT_TRUE(three.has_value());
  EXPECT_EQ(three->draw.code, "33333");
  EXPECT_EQ(three->draw.full_time, "2024-01-05 00:02:00");
  EXPECT_EQ(three->draw.time, "00:02");
  // The second store at 2000 (kLive) saw draw 3 again but left its first source and its time of
  // 1000.
  EXPECT_EQ(three->source, DrawSource::kLoad);
  EXPECT_EQ(three->first_seen_ms, 1000);
  EXPECT_EQ(archive_.Find("AAA", "20240105-0004")->source, DrawSource::kLive);
  EXPECT_EQ(archive_.Find("BBB", "20240105-0003")->draw.code, "99999");
  EXPECT_FALSE(archive_.Find("BBB", "20240105-0004").has_value());
  EXPECT_TRUE(archive_.Conflicts("AAA").empty());

  // AAA is listed first. Its count of 4 joins both of its stores.
  const std::vector<LotterySummary> lotteries = archive_.Lotteries();
  ASSERT_EQ(lotteries.size(), 2u);
  EXPECT_EQ(lotteries[0].lottery, "AAA");
  EXPECT_EQ(lotteries[0].draws, 4);
  EXPECT_EQ(lotteries[0].newest_issue, "20240105-0004");
  EXPECT_EQ(lotteries[0].oldest_issue, "20240105-0001");
}

TEST_F(DrawArchiveTest, AnotherCodeLaterIsAConflictNotAnOverwrite) {
  archive_.Store("AAA", {DayDraw(2, "22222"), DayDraw(1, "11111")}, DrawSource::kLoad, 1000);
  // Another code for an archived issue is counted as a conflict; it is neither added nor same, and
  // the row keeps 22222.
  const StoreResult later = archive_.Store("AAA", {DayDraw(2, "22299")}, DrawSource::kLive, 2000);
  EXPECT_EQ(later.conflicts, 1u);
  EXPECT_EQ(later.added, 0u);
  // The same other code once more is not a second conflict row; a third code is.
  archive_.Store("AAA", {DayDraw(2, "22299")}, DrawSource::kImport, 3000);
  archive_.Store("AAA", {DayDraw(2, "77777")}, DrawSource::kImport, 4000);

  EXPECT_EQ(archive_.Newest("AAA").front().code, "22222");
  // Even with a reply that gives 55555 for issue 2, History keeps the archived code.
  EXPECT_EQ(archive_.History("AAA", {DayDraw(2, "55555")}).front().code, "22222");
  const std::vector<DrawConflict> conflicts = archive_.Conflicts("AAA");
  ASSERT_EQ(conflicts.size(), 2u);
  EXPECT_EQ(conflicts[0].issue, "20240105-0002");
  EXPECT_EQ(conflicts[0].archived_code, "22222");
  EXPECT_EQ(conflicts[0].other_code, "22299");
  // The conflict row keeps the source and time of its first sighting (kLive at 2000), not those of
  // the repeat at 3000.
  EXPECT_EQ(conflicts[0].source, DrawSource::kLive);
  EXPECT_EQ(conflicts[0].seen_ms, 2000);
  EXPECT_EQ(conflicts[1].other_code, "77777");
  EXPECT_TRUE(archive_.Conflicts("BBB").empty());
  EXPECT_EQ(archive_.Lotteries().front().conflicts, 2);
}

TEST_F(DrawArchiveTest, MalformedDrawsAreNotStoredAndALaterFullTimeFillsIn) {
  DrawRecord untimed = DayDraw(1, "11111", /*with_time=*/false);
  // The untimed draw is kept. The malformed issue and the four-digit code are both refused.
  const StoreResult result = archive_.Store(
      "AAA", {untimed, DrawRecord{"bad issue", "12345", "", ""}, DrawRecord{"20240105-0009", "1234", "", ""}},
      DrawSource::kImport, 1);
  EXPECT_EQ(result.added, 1u);
  EXPECT_EQ(result.refused, 2u);
  EXPECT_EQ(archive_.Find("AAA", "20240105-0001")->draw.full_time, "");
  // A later sighting with a full time fills in the empty field, but the first source, kImport,
  // stays.
  archive_.Store("AAA", {DayDraw(1, "11111")}, DrawSource::kLoad, 2);
  EXPECT_EQ(archive_.Find("AAA", "20240105-0001")->draw.full_time, "2024-01-05 00:00:00");
  EXPECT_EQ(archive_.Find("AAA", "20240105-0001")->source, DrawSource::kImport);
}

TEST_F(DrawArchiveTest, NewestIsTheNewestOfAllDrawsInTheOneOrder) {
  // Timed and untimed draws of one day stored in scrambled batches: the
  // newest n read back equal the newest n of all of them sorted.
  DrawList all;
  // Every fourth draw has no time, which makes 75 untimed draws out of 300.
  for (int n = 1; n <= 300; ++n) all.push_back(DayDraw(n, test::CodeOf(static_cast<unsigned>(n)), n % 4 != 0));
  for (int batch = 0; batch < 3; ++batch) {
    DrawList part;
    // Batch b takes i = b, b+3, … and stores all[(i*7)%300]. Since 7 and 300 share no factor, the
    // three batches store each draw exactly once, scrambled: batch 0 starts 0, 21, 42.
    for (std::size_t i = static_cast<std::size_t>(batch); i < all.size(); i += 3) part.push_back(all[(i * 7) % 300]);
    archive_.Store("AAA", part, DrawSource::kLoad, batch);
  }
  DrawList sorted = all;
  SortNewestFirst(sorted);
  // The limit 1000 is beyond the 300 stored, so the expected list is clamped with min and Newest
  // must return all of them.
  for (const std::size_t limit : {std::size_t{1}, std::size_t{7}, std::size_t{150}, std::size_t{300}, std::size_t{1000}}) {
    const DrawList newest = archive_.Newest("AAA", limit);
    const DrawList expected(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(std::min(limit, sorted.size())));
    EXPECT_EQ(Issues(newest), Issues(expected)) << limit;
  }
  // Draw 300 has no time (300 % 4 == 0) yet still comes first.
  EXPECT_EQ(archive_.Newest("AAA").front().issue, "20240105-0300");
  EXPECT_EQ(archive_.Lotteries().front().oldest_issue, sorted.back().issue);
}

TEST_F(DrawArchiveTest, HistoryMergesTheReplyUpToTheArchivesHistorySize) {
  EXPECT_EQ(archive_.HistorySize(), kDefaultArchiveHistorySize);
  DrawList archived;
  // Inserting at the front leaves the list newest first, issues 20 down to 1.
  for (int n = 1; n <= 20; ++n) archived.insert(archived.begin(), DayDraw(n, test::CodeOf(static_cast<unsigned>(n))));
  archive_.Store("AAA", archived, DrawSource::kLoad, 1);
  archive_.SetHistorySize(8);
  EXPECT_EQ(archive_.HistorySize(), 8u);
  // The reply holds the 4 newest draws, two of them not archived yet.
  const DrawList reply{DayDraw(22, "22222"), DayDraw(21, "21212"), DayDraw(20, "00000"), DayDraw(19, "00000")};
  const DrawList history = archive_.History("AAA", reply);
  // The cap of 8 gives 22 and 21 from the reply, then 20 down to 15. Issue 20 keeps its archived
  // code, not the reply's 00000.
  ASSERT_EQ(history.size(), 8u);
  EXPECT_EQ(history[0].issue, "20240105-0022");
  EXPECT_EQ(history[2].code, test::CodeOf(20));  // archived, not the reply's
  EXPECT_EQ(history[7].issue, "20240105-0015");
  // A failed load: the archived draws alone.
  EXPECT_EQ(archive_.History("AAA", {}).front().issue, "20240105-0020");
}

TEST_F(DrawArchiveTest, DrawsSurviveClosingAndOpeningAgain) {
  archive_.Store("AAA", {DayDraw(2, "22222"), DayDraw(1, "11111")}, DrawSource::kLoad, 5);
  archive_.SetHistorySize(1234);
  // Close releases the file so a second archive can open the same path.
  archive_.Close();
  DrawArchive again;
  const ArchiveOpenResult opened = again.Open(Path("draws.db"));
  EXPECT_EQ(opened.status, ArchiveOpenStatus::kOpened) << opened.message;
  // A file this archive created itself opens with upgraded_from -1.
  EXPECT_EQ(opened.upgraded_from, -1);
  EXPECT_EQ(Issues(again.Newest("AAA")), (std::vector<std::string>{"20240105-0002", "20240105-0001"}));
  // The history size set before closing is read back from the file.
  EXPECT_EQ(again.HistorySize(), 1234u);
}

}  // namespace
}  // namespace lt
