// Which draws of a live reply go on top of the history.
#include "feed/live_draws.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/feed_fakes.h"

namespace lt {
namespace {

// Builds a draw with a fixed code. The time is the five characters from offset 11 of full_time,
// which is the hh:mm of a "YYYY-MM-DD hh:mm:ss" text, and it is empty when full_time has 11
// characters or fewer.
DrawRecord Draw(std::string issue, std::string full_time = "") {
  return {std::move(issue), "12345", full_time.size() > 11 ? full_time.substr(11, 5) : "", full_time};
}

// Draws named by their issues, in the order given.
DrawList Draws(const std::vector<std::string>& issues) {
  DrawList draws;
  for (const std::string& issue : issues) draws.push_back(Draw(issue));
  return draws;
}

// The history is newest first, with 0120 as row 1. newer must list the reply's issues above 0120
// once each, oldest first. missing_older is set by an issue at or below row 1 that the history
// lacks, such as 0119a, and by numbering that cannot be compared with the history's.
TEST(PlaceLiveDraws, TakesEveryNewerDrawOldestFirstAndNothingElse) {
  const DrawList history = Draws({"0120", "0119", "0118", "0117"});
  const struct {
    const char* name;
    DrawList reply;
    std::vector<std::string> newer;
    bool missing_older;
  } cases[] = {
      {"nothing new", Draws({"0120", "0119", "0118"}), {}, false},
      {"one new draw", Draws({"0121", "0120", "0119"}), {"0121"}, false},
      {"an outage of three draws", Draws({"0123", "0122", "0121", "0120"}), {"0121", "0122", "0123"}, false},
      {"a lagging backend", Draws({"0119", "0118", "0117"}), {}, false},
      {"draws older than the history", Draws({"0118", "0117", "0116", "0115"}), {}, false},
      {"a repeated issue counts once", Draws({"0121", "0121", "0120"}), {"0121"}, false},
      {"out of order in the reply", Draws({"0122", "0121", "0123", "0120"}), {"0121", "0122", "0123"}, false},
      {"a missing draw before row 1", Draws({"0121", "0120", "0119a", "0118"}), {"0121"}, true},
      {"a hole in the reply is not missing", Draws({"0121", "0120", "0118"}), {"0121"}, false},
      {"another numbering", Draws({"A-1", "A-2"}), {}, true},
      {"an issue of another length", Draws({"01210", "0120"}), {}, true},
      {"empty reply", {}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LivePlacement placement = PlaceLiveDraws(history, c.reply);
    EXPECT_EQ(test::IssuesOf(placement.newer), c.newer);
    EXPECT_EQ(placement.missing_older, c.missing_older);
  }
}

// The reply's 1439 matches row 1 and its 1437 is older, so only the two draws after midnight are
// newer, and they come oldest first.
TEST(PlaceLiveDraws, OrdersByTheFullTimeWhereBothHaveOne) {
  // Issues that restart each day order by their times, not as text.
  const DrawList history = {Draw("1439", "2024-01-05 23:59:00"), Draw("1438", "2024-01-05 23:58:00")};
  const DrawList reply = {Draw("0002", "2024-01-06 00:01:00"), Draw("0001", "2024-01-06 00:00:00"),
                          Draw("1439", "2024-01-05 23:59:00"), Draw("1437", "2024-01-05 23:57:00")};
  const LivePlacement placement = PlaceLiveDraws(history, reply);
  EXPECT_EQ(test::IssuesOf(placement.newer), (std::vector<std::string>{"0001", "0002"}));
  EXPECT_FALSE(placement.missing_older);
  // A time drawn before row 1 is not newer, whatever its issue says.
  const LivePlacement older = PlaceLiveDraws(history, {Draw("9999", "2024-01-05 23:58:30")});
  EXPECT_TRUE(older.newer.empty());
  EXPECT_TRUE(older.missing_older);
}

// With no row 1, every reply draw is newer and nothing can be missing. The newest-first reply
// comes back reversed.
TEST(PlaceLiveDraws, AnEmptyHistoryTakesTheWholeReplyOldestFirst) {
  const LivePlacement placement = PlaceLiveDraws({}, Draws({"0003", "0002", "0001"}));
  EXPECT_EQ(test::IssuesOf(placement.newer), (std::vector<std::string>{"0001", "0002", "0003"}));
  EXPECT_FALSE(placement.missing_older);
}

}  // namespace
}  // namespace lt
