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

// glibc's functions are within a unit of the exact value over these ranges;
// other maths libraries (MinGW-w64's) stray further themselves.
#ifdef __GLIBC__
constexpr std::uint64_t kAllowedUlps = 2;
#else
constexpr std::uint64_t kAllowedUlps = 4;
#endif

TEST_P(PortableMathRange, WithinAFewUlpsOfTheLibrary) {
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
  EXPECT_LE(worst, kAllowedUlps) << range.name << " worst at " << std::hexfloat << worst_x;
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
    ASSERT_LE(UlpDistance(Log1p(x), std::log1p(x)), kAllowedUlps) << std::hexfloat << x;
    ASSERT_LE(UlpDistance(Expm1(x), std::expm1(x)), kAllowedUlps) << std::hexfloat << x;
  }
}

// The same bits on every system: results taken from the Linux build, which
// the Windows build must give too (its own maths library gives other last
// bits for some of these).
TEST(PortableMath, SameBitsOnEverySystem) {
  struct Case {
    double (*f)(double);
    double x;
    double want;
  };
  const Case cases[] = {
      {Exp, -0x1.6666666666666p-1, 0x1.fc80db9dd5542p-2},
      {Exp, 0x1.ap+1, 0x1.9ca53b781114bp+4},
      {Exp, -0x1.72p+9, 0x0.0000000000055p-1022},
      {Exp, 0x1.5e4p+9, 0x1.8625c7d4f56c2p+1010},
      {Expm1, 0x1.74d189c9fdabp-2, 0x1.c1bb118886dd4p-2},
      {Expm1, -0x1.6666666666666p-1, -0x1.01bf92311555fp-1},
      {Expm1, 0x1.4f8b588e368f1p-17, 0x1.4f8bc681cdfb6p-17},
      {Expm1, 0x1.ap+1, 0x1.8ca53b781114bp+4},
      {Log, 0x1.999999999999ap-4, -0x1.26bb1bbb55515p+1},
      {Log, 0x1.ap+1, 0x1.2dbc55768deb3p+0},
      {Log, 0x1.edd2f1a9fbe77p+6, 0x1.343774f3e2362p+2},
      {Log, 0x0.012688b70e62bp-1022, -0x1.64e69394d9508p+9},
      {Log1p, -0x1.999999999999ap-3, -0x1.c8ff7c79a9a22p-3},
      {Log1p, 0x1.4f8b588e368f1p-17, 0x1.4f8aea9ae7316p-17},
      {Log1p, 0x1.999999999999ap-4, 0x1.8663f793c46c7p-4},
      {Log1p, 0x1.f4p+7, 0x1.61a1055d4a1e2p+2},
  };
  for (const Case& c : cases) EXPECT_EQ(c.f(c.x), c.want) << std::hexfloat << c.x;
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
