// The archive's history out of archived and replied draws, and the gaps
// between issues.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/draw_merge.h"
#include "base/draw_order.h"

namespace lt {
namespace {

std::vector<std::string> Issues(const DrawList& draws) {
  std::vector<std::string> issues;
  for (const DrawRecord& draw : draws) issues.push_back(draw.issue);
  return issues;
}

DrawRecord Draw(std::string issue, std::string code, std::string full_time = {}) {
  return DrawRecord{std::move(issue), std::move(code), full_time.size() >= 16 ? full_time.substr(11, 5) : "", full_time};
}

TEST(MergeNewest, TheArchivedCodeWinsAndTheReplyFillsIn) {
  const DrawList archived{Draw("20240101-0003", "33333"), Draw("20240101-0001", "11111")};
  const DrawList reply{Draw("20240101-0004", "44444"), Draw("20240101-0003", "99999"), Draw("20240101-0002", "22222")};
  const DrawList merged = MergeNewest(archived, reply, 10);
  ASSERT_EQ(Issues(merged),
            (std::vector<std::string>{"20240101-0004", "20240101-0003", "20240101-0002", "20240101-0001"}));
  EXPECT_EQ(merged[1].code, "33333");
  // The limit keeps the newest.
  EXPECT_EQ(Issues(MergeNewest(archived, reply, 2)), (std::vector<std::string>{"20240101-0004", "20240101-0003"}));
}

TEST(MergeNewest, OrdersByFullTimeWhereThereIsOne) {
  // Issues that do not order as text (different lengths), ordered by their
  // times; an untimed draw of the same issue form goes by its issue.
  const DrawList archived{Draw("99", "00001", "2024-01-02 10:00:00"), Draw("100", "00002", "2024-01-02 10:01:00")};
  const DrawList reply{Draw("101", "00003", "2024-01-02 10:02:00"), Draw("098", "00004")};
  EXPECT_EQ(Issues(MergeNewest(archived, reply, 10)), (std::vector<std::string>{"101", "100", "99", "098"}));
}

TEST(MergeNewest, AgreesWithTheOrderOfDrawsOnAMixedHistory) {
  // Consistent draws (time and issue agree), about half without their time,
  // in scrambled order: every neighbouring pair the order can judge is in it.
  DrawList all;
  for (int i = 0; i < 200; ++i) {
    char issue[32];
    char time[32];
    std::snprintf(issue, sizeof issue, "20240103-%04d", i + 1);
    std::snprintf(time, sizeof time, "2024-01-03 %02d:%02d:00", i / 60, i % 60);
    all.push_back(Draw(issue, "12345", (i * 7) % 3 == 0 ? "" : time));
  }
  DrawList scrambled;
  for (int i = 0; i < 200; ++i) scrambled.push_back(all[static_cast<std::size_t>((i * 73) % 200)]);
  const DrawList merged = MergeNewest({}, scrambled, 1000);
  ASSERT_EQ(merged.size(), 200u);
  for (std::size_t i = 0; i + 1 < merged.size(); ++i) {
    EXPECT_EQ(OrderDraws(merged[i + 1], merged[i]), std::strong_ordering::less) << i;
  }
}

TEST(MissingBetween, CountsOnlyWithinOneDateAndForm) {
  struct Case {
    const char* older;
    const char* newer;
    std::optional<std::int64_t> missing;
  };
  const Case cases[] = {
      {"20180407-0119", "20180407-0121", 1},
      {"20180407-0119", "20180407-0120", 0},
      {"20180407-0119", "20180407-0219", 99},
      {"20180407-1440", "20180408-0001", std::nullopt},  // a new day starts again
      {"20180407-0121", "20180407-0119", std::nullopt},  // not after
      {"20180407-119", "20180407-0121", std::nullopt},   // another width
      {"2018040701", "2018040703", std::nullopt},        // no dash
      {"2018-04-07-01", "2018-04-07-03", std::nullopt},  // the date holds a dash
      {"20180407-01a", "20180407-01b", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(MissingBetween(c.older, c.newer), c.missing) << c.older << " " << c.newer;
}

TEST(FindGaps, CountsEveryGapAndNamesTheNewestFew) {
  DrawList history;
  for (const char* issue : {"20180407-0130", "20180407-0129", "20180407-0125", "20180407-0124", "20180407-0121",
                            "20180407-0119", "20180406-1440", "20180406-1437"}) {
    history.push_back(Draw(issue, "12345"));
  }
  const GapReport report = FindGaps(history, 2);
  EXPECT_EQ(report.gaps, 4u);
  EXPECT_EQ(report.missing, 3 + 2 + 1 + 2);
  ASSERT_EQ(report.first.size(), 2u);
  EXPECT_EQ(report.first[0], (IssueGap{"20180407-0125", "20180407-0129", 3}));
  EXPECT_EQ(report.first[1], (IssueGap{"20180407-0121", "20180407-0124", 2}));
  EXPECT_EQ(FindGaps({}).gaps, 0u);
}

}  // namespace
}  // namespace lt
