// The portable logarithms and exponentials against the system's maths
// library: within two units in the last place over each function's whole
// range, the special values as the library gives them, and the figures the
// plan statistics depend on kept exact where they are exact.
#include "base/portable_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace lt::portable {
namespace {

// Distance in units in the last place between two finite doubles of one sign.
std::uint64_t UlpDistance(double a, double b) {
  if (a == b) return 0;
  if ((a < 0) != (b < 0)) return std::numeric_limits<std::uint64_t>::max();
  const auto ia = std::bit_cast<std::int64_t>(std::fabs(a));
  const auto ib = std::bit_cast<std::int64_t>(std::fabs(b));
  return static_cast<std::uint64_t>(ia > ib ? ia - ib : ib - ia);
}

struct Range {
  const char* name;
  double (*ours)(double);
  double (*library)(double);
  double low;
  double high;
  bool log_spaced;  // draw |x| log-uniformly between low and high (both > 0)
};

double LibExp(double x) { return std::exp(x); }
double LibExpm1(double x) { return std::expm1(x); }
double LibLog(double x) { return std::log(x); }
double LibLog1p(double x) { return std::log1p(x); }

class PortableMathRange : public testing::TestWithParam<Range> {};

TEST_P(PortableMathRange, WithinTwoUlpsOfTheLibrary) {
  const Range& range = GetParam();
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> uniform(range.low, range.high);
  std::uniform_real_distribution<double> exponent(std::log(range.low), std::log(range.high));
  std::uint64_t worst = 0;
  double worst_x = 0;
  for (int i = 0; i < 200000; ++i) {
    const double x = range.log_spaced ? std::exp(exponent(random)) : uniform(random);
    const std::uint64_t d = UlpDistance(range.ours(x), range.library(x));
    if (d > worst) {
      worst = d;
      worst_x = x;
    }
  }
  EXPECT_LE(worst, 2u) << range.name << " worst at " << std::hexfloat << worst_x;
}

INSTANTIATE_TEST_SUITE_P(
    Functions, PortableMathRange,
    testing::Values(Range{"exp near 0", Exp, LibExp, -1, 1, false},
                    Range{"exp", Exp, LibExp, -708, 709, false},
                    Range{"exp into subnormals", Exp, LibExp, -744, -708, false},
                    Range{"expm1 near 0", Expm1, LibExpm1, -0.5, 0.5, false},
                    Range{"expm1 tiny", Expm1, LibExpm1, 1e-300, 1e-3, true},
                    Range{"expm1", Expm1, LibExpm1, -60, 709, false},
                    Range{"log near 1", Log, LibLog, 0.5, 2, false},
                    Range{"log", Log, LibLog, 1e-300, 1e300, true},
                    Range{"log subnormal", Log, LibLog, 4.9e-324, 2e-308, true},
                    Range{"log1p", Log1p, LibLog1p, -0.999999, 1e6, false},
                    Range{"log1p tiny", Log1p, LibLog1p, 1e-300, 1e-2, true},
                    Range{"log1p of minus a probability", [](double q) { return Log1p(-q); },
                          [](double q) { return std::log1p(-q); }, 1e-12, 0.999, true}),
    [](const testing::TestParamInfo<Range>& param) { return "Range" + std::to_string(param.index); });

TEST(PortableMath, NegativeArgumentsOfLog1pAndExpm1) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> uniform(-1e-3, 0);
  for (int i = 0; i < 50000; ++i) {
    const double x = uniform(random);
    ASSERT_LE(UlpDistance(Log1p(x), std::log1p(x)), 2u) << std::hexfloat << x;
    ASSERT_LE(UlpDistance(Expm1(x), std::expm1(x)), 2u) << std::hexfloat << x;
  }
}

TEST(PortableMath, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double got;
    double want;
  };
  const Case cases[] = {
      {Exp(0), 1},          {Exp(-inf), 0},        {Exp(inf), inf},       {Exp(710), inf},
      {Exp(-746), 0},       {Expm1(0), 0},         {Expm1(-inf), -1},     {Expm1(inf), inf},
      {Expm1(-50), -1},     {Expm1(1e-300), 1e-300}, {Log(1), 0},         {Log(0), -inf},
      {Log(inf), inf},      {Log(2), std::log(2.0)}, {Log1p(0), 0},       {Log1p(-1), -inf},
      {Log1p(inf), inf},    {Log1p(1e-300), 1e-300}, {PowInt(0.4, 0), 1}, {PowInt(0.5, 3), 0.125},
      {PowInt(1, 5), 1},    {PowInt(0, 2), 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
  EXPECT_TRUE(std::isnan(Log(-1)));
  EXPECT_TRUE(std::isnan(Log(nan)));
  EXPECT_TRUE(std::isnan(Log1p(-1.5)));
  EXPECT_TRUE(std::isnan(Exp(nan)));
  EXPECT_TRUE(std::isnan(Expm1(nan)));
  EXPECT_TRUE(std::signbit(Log1p(-0.0)));
  EXPECT_TRUE(std::signbit(Expm1(-0.0)));
}

// The logarithms of all powers of two, subnormal ones included, and the
// exponentials of whole multiples of ln 2: the reduction by ln 2 is split so
// that k ln 2 loses no bit.
TEST(PortableMath, PowersOfTwo) {
  for (int k = -1074; k <= 1023; ++k) {
    const double two_k = std::ldexp(1.0, k);
    ASSERT_LE(UlpDistance(Log(two_k), std::log(two_k)), 1u) << k;
    const double x = k * std::log(2.0);
    if (k > -1000) {
      ASSERT_LE(UlpDistance(Exp(x), std::exp(x)), 1u) << k;
    }
  }
}

}  // namespace
}  // namespace lt::portable
