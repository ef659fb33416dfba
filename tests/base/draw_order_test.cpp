/*
 * Tests how two draws are put in order. The draw time decides where both draws carry a full time
 * that differs. Otherwise the issue text decides when it can be compared, and otherwise the draws
 * stay unordered. OrderDraws gives an optional comparison, and each case also runs with the draws
 * swapped to check the sign flips. The file also covers which texts DrawTimeKey accepts as a full
 * time, and the rules for a valid issue and code.
 */
#include "base/draw_order.h"

#include <gtest/gtest.h>

#include <string>

namespace lt {
namespace {

DrawRecord Draw(std::string issue, std::string full_time = "") {
  // Every test draw has the code 12345 and an empty third field. Only the issue and the optional
  // full time vary.
  return DrawRecord{std::move(issue), "12345", "", std::move(full_time)};
}

struct OrderCase {
  const char* name;
  DrawRecord a;
  DrawRecord b;
  int expected;  // -1: a before b, 0: same issue, 1: a after b, 2: cannot be ordered
};

TEST(OrderDraws, OrdersByTimeThenByIssue) {
  const OrderCase cases[] = {
      {"same issue", Draw("20180407-0120"), Draw("20180407-0120"), 0},
      {"issue text", Draw("20180407-0119"), Draw("20180407-0120"), -1},
      {"issue text across days", Draw("20180408-0001"), Draw("20180407-1440"), 1},
      {"digits only", Draw("2018040799"), Draw("2018040800"), -1},
      {"lengths differ, no times", Draw("99"), Draw("100"), 2},
      {"letters, no times", Draw("A1"), Draw("A2"), 2},
      // The time decides where both have one, even against the issue text.
      {"time over issue", Draw("20180407-0120", "2018-04-07 10:00:00"),
       Draw("20180407-0119", "2018-04-07 10:01:00"), -1},
      {"time with lengths that differ", Draw("99", "2018-04-07 23:59:59"), Draw("100", "2018-04-08 00:00:00"), -1},
      {"seconds count", Draw("x1", "2018-04-07 10:00:01"), Draw("x2", "2018-04-07 10:00:00"), 1},
      {"slashes and T", Draw("x1", "2018/04/07T10:00"), Draw("x2", "2018-04-07 10:01"), -1},
      {"months are not days", Draw("x1", "2018-01-31 00:00"), Draw("x2", "2018-02-01 00:00"), -1},
      {"year boundary", Draw("x1", "2017-12-31 23:59:59"), Draw("x2", "2018-01-01 00:00:00"), -1},
      // A time on one side only, or equal times, falls back to the issue.
      {"one time only", Draw("20180407-0119", "2018-04-07 10:01:00"), Draw("20180407-0120"), -1},
      {"equal times", Draw("20180407-0121", "2018-04-07 10:00"), Draw("20180407-0120", "2018-04-07 10:00"), 1},
      {"clock only is no full time", Draw("B", "10:00"), Draw("A", "11:00"), 2},
  };
  for (const OrderCase& c : cases) {
    const auto order = OrderDraws(c.a, c.b);
    // Maps the optional comparison to -1, 0 or 1 by its sign, and to 2 when no order exists.
    const int got = !order ? 2 : *order < 0 ? -1 : *order > 0 ? 1 : 0;
    EXPECT_EQ(got, c.expected) << c.name;
    // The order is antisymmetric.
    const auto back = OrderDraws(c.b, c.a);
    // The swapped comparison is mapped with its sign reversed, so it must match the same expected
    // value.
    const int got_back = !back ? 2 : *back < 0 ? 1 : *back > 0 ? -1 : 0;
    EXPECT_EQ(got_back, c.expected) << c.name << " (swapped)";
  }
}

TEST(DrawTimeKey, RefusesWhatIsNotAFullTime) {
  // Rejected texts include hour 24, minute or second 60, month 0 or 13, day 32, mixed separators,
  // a two-digit year, trailing text, a missing minute, and a full-width digit.
  for (const char* text : {"", "10:00", "2018-04-07", "2018-04-07 24:00", "2018-13-01 10:00", "2018-00-01 10:00",
                           "2018-04-32 10:00", "2018-04-07 10:60", "2018-04-07 10:00:60", "2018-04/07 10:00",
                           "18-04-07 10:00", "2018-04-07 10:00:00x", "2018-04-07 10", "２018-04-07 10:00"}) {
    EXPECT_FALSE(DrawTimeKey(text).has_value()) << text;
  }
  // Single-digit fields are accepted. A missing seconds field is keyed the same as :00.
  EXPECT_TRUE(DrawTimeKey("2018-4-7 9:05").has_value());
  EXPECT_EQ(DrawTimeKey("2018-04-07 10:00"), DrawTimeKey("2018-04-07 10:00:00"));
}

TEST(DrawRules, IssueAndCode) {
  // An issue is 1 to 32 bytes with no space, comma, quote, tab or high byte. A code is exactly
  // five ASCII digits, with no sign.
  EXPECT_TRUE(IsDrawIssue("20180407-0120"));
  EXPECT_TRUE(IsDrawIssue(std::string(32, '1')));
  for (const std::string& bad : {std::string(), std::string(33, '1'), std::string("a b"), std::string("a,b"),
                                std::string("a\"b"), std::string("a\tb"), std::string("\xB0\xA1")}) {
    EXPECT_FALSE(IsDrawIssue(bad)) << bad;
  }
  EXPECT_TRUE(IsDrawCode("01234"));
  for (const char* bad : {"", "1234", "123456", "1234a", "12 34", "-1234"}) EXPECT_FALSE(IsDrawCode(bad)) << bad;
}

}  // namespace
}  // namespace lt
