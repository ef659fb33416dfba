#include "base/portable_math.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>

namespace lt::portable {
namespace {

// ln 2 split so that k * kLn2Hi is exact for |k| < 2048.
constexpr double kLn2Hi = 0x1.62e42fefa3000p-1;
constexpr double kLn2Lo = 0x1.3de6af278ece6p-42;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 2^k for a k inside the normal range.
double TwoTo(int k) {
  assert(k >= -1022 && k <= 1023);
  return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

// x * 2^k with one rounding at most (only where the result is subnormal).
double Scale(double x, int k) {
  while (k > 1023) {
    x *= TwoTo(1023);
    k -= 1023;
  }
  if (k < -1022) {
    x *= TwoTo(k + 600);  // exact: x is near 1
    return x * TwoTo(-600);
  }
  return x * TwoTo(k);
}

// exp(r) - 1 for |r| <= 0.35: r + r^2 (1/2! + r/3! + ... + r^13/15!).
double Expm1Small(double r) {
  double q = 1.0 / 1307674368000;  // 1/15!
  q = q * r + 1.0 / 87178291200;
  q = q * r + 1.0 / 6227020800;
  q = q * r + 1.0 / 479001600;
  q = q * r + 1.0 / 39916800;
  q = q * r + 1.0 / 3628800;
  q = q * r + 1.0 / 362880;
  q = q * r + 1.0 / 40320;
  q = q * r + 1.0 / 5040;
  q = q * r + 1.0 / 720;
  q = q * r + 1.0 / 120;
  q = q * r + 1.0 / 24;
  q = q * r + 1.0 / 6;
  q = q * r + 0.5;
  return r + r * r * q;
}

// x = r + k ln 2 with |r| <= ln 2 / 2 (a little more after rounding k).
int Reduce(double x, double& r) {
  const double t = x * kInvLn2;
  const int k = static_cast<int>(t < 0 ? t - 0.5 : t + 0.5);
  r = (x - k * kLn2Hi) - k * kLn2Lo;
  return k;
}

// log(m) for m in [sqrt(1/2), sqrt(2)): with f = m - 1 (exact) and
// s = f / (2 + f), log(m) = 2 atanh(s) = 2s + s R(s^2) = f - s (f - R).
double LogNearOne(double m) {
  const double f = m - 1;
  if (f == 0) return 0;
  const double s = f / (2 + f);
  const double z = s * s;
  double r = 2.0 / 25;
  r = r * z + 2.0 / 23;
  r = r * z + 2.0 / 21;
  r = r * z + 2.0 / 19;
  r = r * z + 2.0 / 17;
  r = r * z + 2.0 / 15;
  r = r * z + 2.0 / 13;
  r = r * z + 2.0 / 11;
  r = r * z + 2.0 / 9;
  r = r * z + 2.0 / 7;
  r = r * z + 2.0 / 5;
  r = r * z + 2.0 / 3;
  r *= z;
  return f - s * (f - r);
}

}  // namespace

double Exp(double x) {
  if (x != x) return x;
  if (x > 709.79) return kInf;
  if (x < -745.2) return 0;
  double r = 0;
  const int k = Reduce(x, r);
  return Scale(1 + Expm1Small(r), k);
}

double Expm1(double x) {
  if (x != x) return x;
  if (x > 709.79) return kInf;
  if (x < -40) return -1;  // exp(x) is below half a unit of 1
  if (x > -0x1p-54 && x < 0x1p-54) return x;
  if (x >= -0.34 && x <= 0.34) return Expm1Small(x);
  double r = 0;
  const int k = Reduce(x, r);
  const double e = Expm1Small(r);
  if (k > 53) return Scale(1 + e, k) - 1;
  // 2^k e is exact, and so is 2^k - 1 for -54 < k <= 53 (below, it rounds
  // once more, well under the last unit of a result near -1).
  const double two_k = TwoTo(k);
  return (two_k - 1) + two_k * e;
}

double Log(double x) {
  if (x != x || x < 0) return kNaN;
  if (x == 0) return -kInf;
  if (x == kInf) return x;
  int k = 0;
  if (x < 0x1p-1022) {  // subnormal: make it normal first
    x *= 0x1p54;
    k = -54;
  }
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  k += static_cast<int>(bits >> 52) - 1023;
  double m = std::bit_cast<double>((bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1023} << 52));
  if (m > kSqrt2) {
    m *= 0.5;
    ++k;
  }
  return k * kLn2Hi + (LogNearOne(m) + k * kLn2Lo);
}

double Log1p(double x) {
  if (x != x || x < -1) return kNaN;
  if (x == -1) return -kInf;
  if (x == kInf) return x;
  if (x > -0x1p-54 && x < 0x1p-54) return x;
  const double u = 1 + x;
  // u - 1 differs from x by what the sum rounded away; log(1 + x) is
  // log(u) + (x - (u - 1)) / u to first order.
  return Log(u) + (x - (u - 1)) / u;
}

double PowInt(double base, int exponent) {
  assert(exponent >= 0);
  double result = 1;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

}  // namespace lt::portable
