/*
 * Checks how a count of tried formulas is shown: digits grouped by commas, plus a short caption
 * and an accessible name that add the rate per second only once 500 ms have passed.
 */
#include "search/tried_caption.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/gbk.h"

namespace lt {
namespace {

using namespace std::chrono_literals;

TEST(TriedCaption, GroupsOfThreeDigits) {
  // Runs from one digit to the largest 64-bit value, so every group length and the widest text are
  // covered.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"},           {7, "7"},           {999, "999"},
      {1000, "1,000"},    {12345, "12,345"},  {123456, "123,456"},
      {1234567, "1,234,567"}, {18446744073709551615ULL, "18,446,744,073,709,551,615"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(GroupedDigits(n), text) << n;
}

TEST(TriedCaption, CountWithTheRateOnceHalfASecondHasPassed) {
  struct Case {
    std::uint64_t tried;
    std::chrono::milliseconds elapsed;
    const char8_t* caption;
    const char8_t* name;
  };
  const Case cases[] = {
      {0, 0ms, u8"已试 0", u8"已试公式 0 个"},
      {1234, 499ms, u8"已试 1,234", u8"已试公式 1,234 个"},
      {1234, 500ms, u8"已试 1,234（每秒 2,468）", u8"已试公式 1,234 个，每秒 2,468 个"},
      {1234567, 6500ms, u8"已试 1,234,567（每秒 189,933）", u8"已试公式 1,234,567 个，每秒 189,933 个"},
      {3, 2000ms, u8"已试 3（每秒 2）", u8"已试公式 3 个，每秒 2 个"},  // 1.5 rounds up
      {0, 10000ms, u8"已试 0（每秒 0）", u8"已试公式 0 个，每秒 0 个"},
  };
  for (const Case& c : cases) {
    // At 499 ms no rate is given and the texts end after the count; from 500 ms the rate is tried
    // over seconds, e.g. 1234567 over 6.5 s is 189933.4, shown as 189,933.
    const std::optional<double> rate = TriedPerSecond(c.tried, c.elapsed);
    // The expected text is encoded to GBK like the function's output, and both sides are compared
    // as UTF-8.
    EXPECT_EQ(Utf8FromGbk(TriedCaption(c.tried, rate)), Utf8FromGbk(Gbk(c.caption))) << c.tried;
    EXPECT_EQ(Utf8FromGbk(TriedAccessibleName(c.tried, rate)), Utf8FromGbk(Gbk(c.name))) << c.tried;
  }
}

}  // namespace
}  // namespace lt
