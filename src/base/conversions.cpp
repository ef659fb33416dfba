// Number and text conversions and text primitives. Everything here is
// locale independent: numbers are read by a hand-written scanner plus
// std::from_chars and written with std::to_chars, never through the C
// library's formatted input/output (the window toolkit sets the locale).
#include "base/ascii_case.h"
#include "base/conversions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "base/power_of_ten.h"

namespace lt {

namespace {

inline bool IsHigh(unsigned char c) { return c >= 0x80; }

// Length in bytes of the character starting at text[i]: two for a lead byte
// of 0x80 or above that has a trail byte, one otherwise.
inline std::size_t CharLength(std::string_view text, std::size_t i) {
  return (IsHigh(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline bool IsFullWidthSpace(std::string_view text, std::size_t i) {
  return i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xA1 &&
         static_cast<unsigned char>(text[i + 1]) == 0xA1;
}

// Texts for values that have no decimal form, in the system's fixed notation.
// Every not-a-number prints the same way, whatever its sign bit, so results do
// not depend on the processor.
constexpr std::string_view kPositiveInfinity = "1.#INF";
constexpr std::string_view kNegativeInfinity = "-1.#INF";
constexpr std::string_view kNotANumber = "-1.#IND";

// Writes "%.<P>g" for a value given as its P significant digits (already
// rounded) and decimal exponent e (value = d.ddd x 10^e), with an exponent of
// at least three digits.
std::string FormatSignificantImpl(bool negative, const char* digits, int precision, int e) {
  int n = precision;
  while (n > 1 && digits[n - 1] == '0') --n;  // trailing zeros never print
  char out[64];
  char* p = out;
  if (negative) *p++ = '-';
  if (e < -4 || e >= precision) {
    *p++ = digits[0];
    if (n > 1) {
      *p++ = '.';
      std::memcpy(p, digits + 1, static_cast<std::size_t>(n - 1));
      p += n - 1;
    }
    *p++ = 'e';
    *p++ = e < 0 ? '-' : '+';
    int ae = e < 0 ? -e : e;
    char exp_digits[12];
    auto r = std::to_chars(exp_digits, exp_digits + sizeof exp_digits, ae);
    int len = static_cast<int>(r.ptr - exp_digits);
    for (int i = len; i < 3; ++i) *p++ = '0';
    std::memcpy(p, exp_digits, static_cast<std::size_t>(len));
    p += len;
  } else if (e >= 0) {
    // e < precision here, so every integer digit is among the P digits.
    std::memcpy(p, digits, static_cast<std::size_t>(e + 1));
    p += e + 1;
    if (n > e + 1) {
      *p++ = '.';
      std::memcpy(p, digits + e + 1, static_cast<std::size_t>(n - e - 1));
      p += n - e - 1;
    }
  } else {
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < -e - 1; ++i) *p++ = '0';
    std::memcpy(p, digits, static_cast<std::size_t>(n));
    p += n;
  }
  return std::string(out, static_cast<std::size_t>(p - out));
}

// Splits the output of to_chars in scientific form ("d.ddde+XX") into its
// digits (point removed) and exponent. Returns the number of digits.
int SplitScientific(const char* begin, const char* end, char* digits, int* exponent) {
  int n = 0;
  const char* p = begin;
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  int e = 0;
  if (p != end) {
    ++p;  // 'e'
    bool neg = *p == '-';
    ++p;  // sign
    std::from_chars(p, end, e);
    if (neg) e = -e;
  }
  *exponent = e;
  return n;
}

std::string_view SpecialText(double x) {
  if (std::isnan(x)) return kNotANumber;
  return x < 0 ? kNegativeInfinity : kPositiveInfinity;
}

}  // namespace

std::string ToHalfWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!IsHigh(c) || i + 1 >= text.size()) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    unsigned char t = static_cast<unsigned char>(text[i + 1]);
    if (c == 0xA3 && t >= 0xA1 && t <= 0xFE) {
      out.push_back(static_cast<char>(t - 0x80));
    } else if (c == 0xA1 && t == 0xA1) {
      out.push_back(' ');
    } else if (c == 0xA1 && t == 0xAB) {
      out.push_back('~');
    } else if (c == 0xA1 && (t == 0xEE || t == 0xEF)) {
      out.push_back('*');
    } else {
      out.push_back(static_cast<char>(c));
      out.push_back(static_cast<char>(t));
    }
    i += 2;
  }
  return out;
}

namespace {

double ScanNumber(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\v' ||
                   s[i] == '\f' || s[i] == '\r')) {
    ++i;
  }
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const std::size_t mant_begin = i;
  std::size_t int_digits = 0, frac_digits = 0;
  // Decimal magnitude helpers for telling overflow from underflow.
  long long first_nonzero_mag = 0;  // exponent of the leading nonzero digit
  bool seen_nonzero = false;
  bool seen_dot = false;
  for (; i < n; ++i) {
    char c = s[i];
    if (IsDigit(c)) {
      if (seen_dot) {
        ++frac_digits;
        if (!seen_nonzero && c != '0') {
          seen_nonzero = true;
          first_nonzero_mag = -static_cast<long long>(frac_digits);
        }
      } else {
        ++int_digits;
        if (!seen_nonzero && c != '0') seen_nonzero = true;
        if (seen_nonzero) ++first_nonzero_mag;  // counts integer digits from the first nonzero
      }
    } else if (c == '.' && !seen_dot) {
      seen_dot = true;
    } else {
      break;
    }
  }
  if (int_digits + frac_digits == 0) return 0.0;
  if (!seen_nonzero) return negative ? -0.0 : 0.0;
  // first_nonzero_mag: for integer digits it is the count of digits from the
  // first nonzero (value ~ 10^(count-1)); convert to the exponent.
  if (first_nonzero_mag > 0) first_nonzero_mag -= 1;
  const std::size_t mant_end = i;

  // Optional exponent; ignored when no digit follows the letter and sign.
  std::size_t exp_letter = std::string_view::npos;
  std::size_t end = mant_end;
  long long exponent = 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::size_t j = i + 1;
    bool exp_negative = false;
    if (j < n && (s[j] == '+' || s[j] == '-')) {
      exp_negative = s[j] == '-';
      ++j;
    }
    if (j < n && IsDigit(s[j])) {
      exp_letter = i;
      for (; j < n && IsDigit(s[j]); ++j) {
        if (exponent < 1000000000LL) exponent = exponent * 10 + (s[j] - '0');
      }
      if (exp_negative) exponent = -exponent;
      end = j;
    }
  }

  double value = 0.0;
  std::from_chars_result r{};
  if (exp_letter != std::string_view::npos && (s[exp_letter] == 'd' || s[exp_letter] == 'D')) {
    // from_chars knows only "e": copy with the letter replaced.
    const std::size_t len = end - mant_begin;
    std::array<char, 256> local;
    std::string heap;
    char* buf = local.data();
    if (len > local.size()) {
      heap.assign(len, '\0');
      buf = heap.data();
    }
    std::memcpy(buf, s.data() + mant_begin, len);
    buf[exp_letter - mant_begin] = 'e';
    r = std::from_chars(buf, buf + len, value);
  } else {
    r = std::from_chars(s.data() + mant_begin, s.data() + end, value);
  }
  if (r.ec == std::errc::result_out_of_range) {
    value = (first_nonzero_mag + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

bool HasHighByte(std::string_view text) {
  for (char c : text) {
    if (IsHigh(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

}  // namespace

namespace {

// The common case of the evaluator's operands: an optional sign and at most
// fifteen digits, followed by the end of the text or by a byte that cannot
// continue a number (not a digit, dot, exponent letter or double-byte
// character). Such a value is an exact double. Returns false otherwise.
bool ReadShortInteger(std::string_view s, double* value) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const std::size_t first = i;
  std::int64_t v = 0;
  while (i < n && IsDigit(s[i])) {
    v = v * 10 + (s[i] - '0');
    ++i;
    if (i - first > 15) return false;
  }
  if (i == first) return false;
  if (i < n) {
    const char c = s[i];
    if (c == '.' || c == 'e' || c == 'E' || c == 'd' || c == 'D' || IsHigh(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  const double d = static_cast<double>(v);
  *value = negative ? -d : d;
  return true;
}

}  // namespace

double TextToNumber(std::string_view text) {
  double quick = 0;
  if (ReadShortInteger(text, &quick)) return quick;
  if (HasHighByte(text)) {
    const std::string half = ToHalfWidth(text);
    return ScanNumber(half);
  }
  return ScanNumber(text);
}

std::string DoubleToText(double x) {
  if (!std::isfinite(x)) return std::string(SpecialText(x));
  if (x == 0) return "0";
  // A whole number of at most 13 digits prints as that integer.
  if (std::fabs(x) < 1e13 && std::trunc(x) == x) return IntToText(static_cast<std::int64_t>(x));
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 12);
  char digits[24];
  int e = 0;
  SplitScientific(buf, r.ptr, digits, &e);
  return FormatSignificantImpl(x < 0, digits, 13, e);
}

std::string FormatSignificant(bool negative, const char* digits, int precision, int e) {
  return FormatSignificantImpl(negative, digits, precision, e);
}

std::string FloatToText(float x) {
  if (!std::isfinite(x)) return std::string(SpecialText(x));
  if (x == 0) return "0";
  const double a = std::fabs(static_cast<double>(x));
  // Seventeen significant digits decide the rounding unless the value lies on
  // or next to a half at the sixth digit; then the exact decimal expansion of
  // the float (at most 112 significant digits) is used.
  char buf[160];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 16);
  char digits[136];
  int e = 0;
  int n = SplitScientific(buf, r.ptr, digits, &e);
  std::string_view tail(digits + 6, static_cast<std::size_t>(n - 6));
  if (tail == "50000000000" || tail == "49999999999") {
    r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 120);
    n = SplitScientific(buf, r.ptr, digits, &e);
  }
  (void)n;
  // Half away from zero: a seventh digit of 5 or more rounds up.
  if (digits[6] >= '5') {
    int k = 5;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    if (k >= 0) {
      ++digits[k];
    } else {
      digits[0] = '1';  // 999999.5 -> 1000000: one more decade
      ++e;
    }
  }
  return FormatSignificantImpl(x < 0, digits, 6, e);
}

std::string IntToText(std::int64_t n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

std::string ByteToText(std::uint8_t n) { return IntToText(n); }

std::string BytesToText(std::string_view block) {
  const std::size_t z = block.find('\0');
  return std::string(z == std::string_view::npos ? block : block.substr(0, z));
}

std::int32_t TruncateToInteger(double x) {
  // Not-a-number gives 0; values past the 32-bit range saturate.
  if (std::isnan(x)) return 0;
  const double t = std::trunc(x);
  if (t >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (t <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(t);
}

namespace {

// Integer part of v + 1e-12, plus one when its fraction is at least a half.
double RoundNudged(double v) {
  const double nudged = v + 1e-12;
  double i = 0;
  const double f = std::modf(nudged, &i);
  return f >= 0.5 ? i + 1 : i;
}

}  // namespace

double RoundNumber(double x, int places) {
  if (x == 0 || !std::isfinite(x)) return x;
  const bool negative = x < 0;
  const double a = std::fabs(x);
  double result;
  if (places > 0) {
    const double p = PowerOfTen(places);
    const double y = a * p;
    if (!std::isfinite(y)) return x;  // more places than a double holds: unchanged
    result = RoundNudged(y) / p;
  } else if (places == 0) {
    result = RoundNudged(a);
  } else {
    const double p = PowerOfTen(-places);
    const double r = RoundNudged(a / p);
    result = r == 0 ? 0.0 : r * p;  // avoids 0 x infinity for absurd place counts
  }
  return negative ? -result : result;
}

double IntegerDivide(double a, double b) { return std::trunc(a / b); }

double Remainder(double a, double b) { return std::fmod(a, b); }

std::string RemoveAllSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
    } else if (IsFullWidthSpace(text, i)) {
      i += 2;
    } else {
      const std::size_t len = CharLength(text, i);
      out.append(text.data() + i, len);
      i += len;
    }
  }
  return out;
}

std::string TrimStart(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
    } else if (IsFullWidthSpace(text, i)) {
      i += 2;
    } else {
      break;
    }
  }
  return std::string(text.substr(i));
}

std::string ToLowerCase(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t len = CharLength(out, i);
    if (len == 1) out[i] = AsciiLower(out[i]);
    i += len;
  }
  return out;
}

std::vector<std::string> SplitText(std::string_view text, std::string_view delimiter) {
  return SplitTextFirst(text, delimiter, std::numeric_limits<std::size_t>::max());
}

std::vector<std::string> SplitTextFirst(std::string_view text, std::string_view delimiter, std::size_t count) {
  std::vector<std::string> members;
  if (text.empty() || count == 0) return members;
  if (delimiter.empty()) {
    members.emplace_back(text);
    return members;
  }
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == delimiter[0] && text.compare(i, delimiter.size(), delimiter) == 0) {
      members.emplace_back(text.substr(start, i - start));
      if (members.size() == count) return members;
      i += delimiter.size();
      start = i;
    } else {
      i += CharLength(text, i);
    }
  }
  if (start < text.size()) members.emplace_back(text.substr(start));
  return members;
}

std::string_view SplitMember(const std::vector<std::string>& members, std::size_t i) {
  if (i < members.size()) return members[i];
  return {};
}

namespace {

// True when old_text occurs at text[i], ASCII letters compared regardless of
// case; the bytes of double-byte characters in old_text compare exactly.
bool MatchesFolded(std::string_view text, std::size_t i, std::string_view old_text) {
  if (text.size() - i < old_text.size()) return false;
  for (std::size_t j = 0; j < old_text.size();) {
    if (IsHigh(static_cast<unsigned char>(old_text[j])) && j + 1 < old_text.size()) {
      if (text[i + j] != old_text[j] || text[i + j + 1] != old_text[j + 1]) return false;
      j += 2;
    } else {
      if (AsciiLower(text[i + j]) != AsciiLower(old_text[j])) return false;
      ++j;
    }
  }
  return true;
}

}  // namespace

std::string ReplaceAll(std::string_view text, std::string_view old_text,
                       std::string_view new_text, bool case_sensitive) {
  if (text.empty() || old_text.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const bool match = case_sensitive
                           ? (text[i] == old_text[0] && text.compare(i, old_text.size(), old_text) == 0)
                           : MatchesFolded(text, i, old_text);
    if (match) {
      out.append(new_text);
      i += old_text.size();
    } else {
      const std::size_t len = CharLength(text, i);
      out.append(text.data() + i, len);
      i += len;
    }
  }
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

int FindText(std::string_view text, std::string_view needle, int from) {
  if (needle.empty()) return -1;
  const std::size_t start = from < 1 ? 0 : static_cast<std::size_t>(from) - 1;
  if (start >= text.size()) return -1;
  const std::size_t pos = text.find(needle, start);
  if (pos == std::string_view::npos || pos >= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return -1;
  }
  return static_cast<int>(pos) + 1;
}

}  // namespace lt
