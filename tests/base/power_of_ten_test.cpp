// Powers of ten are the doubles nearest to them on every system: each one is
// the value of its literal "1eK" read by the C++ library's own correctly
// rounded parser, not whatever the maths library's pow returns.
#include "base/power_of_ten.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

using lt::PowerOfTen;

double Literal(int k) {
  const std::string text = "1e" + std::to_string(k);
  double value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(error, std::errc()) << text;
  EXPECT_EQ(end, text.data() + text.size()) << text;
  return value;
}

TEST(PowerOfTen, EveryPowerADoubleHoldsIsItsLiteral) {
  for (int k = -323; k <= 308; ++k) EXPECT_EQ(PowerOfTen(k), Literal(k)) << "k = " << k;
  // Where pow rounds a tie the other way (10^23 lies exactly halfway between
  // two doubles), the table still holds the literal's value.
  EXPECT_EQ(PowerOfTen(23), 1e23);
  EXPECT_EQ(PowerOfTen(210), 1e210);
}

TEST(PowerOfTen, BeyondTheRangeIsInfinityOrZero) {
  EXPECT_EQ(PowerOfTen(309), std::numeric_limits<double>::infinity());
  EXPECT_EQ(PowerOfTen(100000), std::numeric_limits<double>::infinity());
  EXPECT_EQ(PowerOfTen(-324), 0.0);
  EXPECT_EQ(PowerOfTen(-100000), 0.0);
  EXPECT_GT(PowerOfTen(-323), 0.0);  // the smallest subnormal power
}

}  // namespace
