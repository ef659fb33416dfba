/*
 * Tests the number and text conversions against fixed tables. The number side covers reading the
 * leading number of a text (including GBK full-width forms), printing doubles with thirteen
 * significant digits and floats with six, integer truncation, rounding, and truncated division.
 * The text side covers the GBK-aware helpers that convert full-width forms, remove or trim spaces,
 * lowercase, split, replace and find. Most tests loop over a table of inputs paired with exact
 * expected results. Test text is written as UTF-8 in the source and passed through G, so the
 * functions only ever see GBK bytes. Show turns failing byte strings into readable text.
 */
#include "base/conversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/gbk.h"

namespace lt {
namespace {

// Used both as inputs and as expected values. Because NaN never compares equal, NaN cases check a
// fixed result such as 0 or a text, or use isnan.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Readable GBK test data: the source holds UTF-8, the functions see GBK.
std::string G(const char8_t* utf8) { return GbkFromUtf8(reinterpret_cast<const char*>(utf8)); }

// Renders a byte string with high bytes in hex, for readable failures.
std::string Show(const std::string& s) {
  // Bytes 0x20 to 0x7E are copied as they are. Every other byte becomes \x and two uppercase hex
  // digits, high nibble first. For example, byte 0xA3 shows as \xA3.
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// ---------------------------------------------------------------- TextToNumber

struct TextNumberCase {
  std::string text;
  double value;
};

TEST(TextToNumber, ReadsTheLeadingNumber) {
  // The digit 1 sits at the 300th place after the point, which is 1e-300. The exponent d300 scales
  // it back to 1.0, so the whole long text must be read, not only a fixed-size prefix.
  const std::string long_d = "0." + std::string(299, '0') + "1d300";  // longer than the stack copy
  // Only the leading number counts and anything after it is ignored. A single sign and leading
  // whitespace are allowed. d or D works as an exponent mark like e. An exponent with no digits,
  // as in "1e+" or "1d-x", is dropped and leaves the mantissa. A text with no number reads as 0.
  const std::vector<TextNumberCase> cases = {
      {"12369", 12369},
      {"4J6", 4},
      {"45F816420", 45},
      {"1.2.3", 1.2},
      {"+5", 5},
      {"-5", -5},
      {"--5", 0},
      {"+-5", 0},
      {"abc", 0},
      {"0x10", 0},
      {"", 0},
      {"1e+020", 1e20},
      {"1d2", 100},
      {"1D-2", 0.01},
      {"2E3", 2000},
      {"  7", 7},
      {"\t\n\v\f\r 8", 8},
      {"3.5abc", 3.5},
      {"1e5", 100000},
      {"1e", 1},
      {"1e+", 1},
      {"1d-x", 1},
      {"1.5e3x", 1500},
      {".5", 0.5},
      {"5.", 5},
      {"-.25", -0.25},
      {".", 0},
      {"-", 0},
      {"e5", 0},
      {"0.1", 0.1},
      {"0.3333333333333", 0.3333333333333},
      {"00012.50", 12.5},
      {"3.14159265358979323846264338327950288", 3.141592653589793},
      {"7 8", 7},
      {long_d, 1.0},
      // no special values, no hexadecimal
      {"inf", 0},
      {"-infinity", 0},
      {"nan", 0},
      {"0x1p3", 0},
      // full-width forms count
      {G(u8"１２"), 12},
      {G(u8"－５"), -5},
      {G(u8"＋３．５"), 3.5},
      {G(u8"　７"), 7},
      {G(u8"１ｅ２"), 100},
      {G(u8"３。５"), 3},
      {G(u8"定位5"), 0},
  };
  // EXPECT_DOUBLE_EQ allows a few units in the last place. The next test checks exact rounding
  // with EXPECT_EQ.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(TextToNumber(c.text), c.value) << Show(c.text);
  }
}

TEST(TextToNumber, RoundsToTheNearestDouble) {
  // Exact equality: the decimal must round to the same double as the literal.
  EXPECT_EQ(TextToNumber("0.1"), 0.1);
  // This is the smallest normal double. The next case, 2^53 + 1, lies exactly halfway between two
  // doubles and must go to the even one.
  EXPECT_EQ(TextToNumber("2.2250738585072014e-308"), 2.2250738585072014e-308);
  EXPECT_EQ(TextToNumber("9007199254740993"), 9007199254740992.0);  // tie to even
  EXPECT_EQ(TextToNumber("1.7976931348623157e308"), DBL_MAX);
  EXPECT_EQ(TextToNumber("1e-320"), 1e-320);  // subnormal values are kept
}

TEST(TextToNumber, OverflowGivesSignedInfinityUnderflowGivesZero) {
  // For example, the first nonzero digit of 0.000000000000000000001e330 is at 1e-21, so the value
  // is 1e309, above DBL_MAX, which gives infinity. 1000000000000000000000e-345 is 1e-324, below
  // half the smallest subnormal, which gives zero.
  const std::vector<TextNumberCase> cases = {
      {"1e999", kInf},
      {"-1e999", -kInf},
      {"1d999", kInf},
      {"1e99999999999999999999999", kInf},
      {"1e-999", 0},
      {"-1e-999", 0},
      {"1e-99999999999999999999999", 0},
      // the magnitude comes from the first nonzero digit, not the exponent alone
      {"0.000000000000000000001e330", kInf},
      {"1000000000000000000000e-345", 0},
      {"0000000000000000000000000001e-330", 0},
      {"0e99999", 0},
      {"1" + std::string(400, '0'), kInf},
      {"1" + std::string(400, '0') + "e-50", kInf},
      {"-0." + std::string(400, '0') + "1", 0},
      {"0." + std::string(400, '0') + "1e+50", 0},
  };
  // EXPECT_EQ is exact here, but -0.0 == 0, so a negative underflow passes whether or not its zero
  // keeps the sign.
  for (const auto& c : cases) {
    EXPECT_EQ(TextToNumber(c.text), c.value) << c.text;
  }
}

// ---------------------------------------------------------------- DoubleToText

struct DoubleTextCase {
  double value;
  std::string text;
};

// Fixed notation is used while the decimal exponent is from -5 up to 12. Outside that range the
// exponent form has at least three digits. Trailing zeros are dropped. For example, 0.1 + 0.2 is
// 0.30000000000000004, which at thirteen digits prints "0.3". 9999999999999.5 rounds up to
// exponent 13 and so switches to "1e+013".
TEST(DoubleToText, ThirteenSignificantDigitsThreeDigitExponent) {
  const std::vector<DoubleTextCase> cases = {
      {94557, "94557"},
      {-3, "-3"},
      {2.0 / 3.0, "0.6666666666667"},
      {0.1 + 0.2, "0.3"},
      {7.5, "7.5"},
      {0.0001, "0.0001"},
      {0.00001, "1e-005"},
      {1234567890123, "1234567890123"},
      {12345678901234, "1.234567890123e+013"},
      {1e20, "1e+020"},
      {99999.0 * 99999.0 * 99999.0 * 99999.0, "9.999600006e+019"},
      {-0.0, "0"},
      {0.0, "0"},
      {1e13, "1e+013"},
      {9999999999999, "9999999999999"},
      {9999999999999.5, "1e+013"},  // rounding carries into the exponent
      {1e-7, "1e-007"},
      {-0.00001234, "-1.234e-005"},
      {0.00012345678901234, "0.0001234567890123"},
      {123456.789, "123456.789"},
      {-66.67, "-66.67"},
      {100, "100"},
      {1e100, "1e+100"},
      {1e-300, "1e-300"},
      {DBL_MAX, "1.797693134862e+308"},
      {4.9406564584124654e-324, "4.940656458412e-324"},
      {0.5, "0.5"},
      {1.0 / 3.0 * 1e-5, "3.333333333333e-006"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DoubleToText(c.value), c.text) << c.text;
  }
}

TEST(DoubleToText, ValueThroughTextKeepsThirteenDigits) {
  // 0.3333333333333 times 3 holds thirteen nines. Printing at thirteen digits must not round it up
  // to 1.
  EXPECT_EQ(DoubleToText(TextToNumber("0.3333333333333") * 3), "0.9999999999999");
}

TEST(DoubleToText, InfinityAndNotANumber) {
  // Infinity prints as 1.#INF with its sign, and NaN prints as -1.#IND whatever its sign.
  EXPECT_EQ(DoubleToText(kInf), "1.#INF");
  EXPECT_EQ(DoubleToText(-kInf), "-1.#INF");
  EXPECT_EQ(DoubleToText(kNaN), "-1.#IND");
  EXPECT_EQ(DoubleToText(-kNaN), "-1.#IND");
}

TEST(DoubleToText, ReadsBackToTheSameTextForManyValues) {
  // Any printed value read back and printed again gives the same text.
  double x = 1.2345e-9;
  // x alternates sign and grows by 3.7 at each of 400 steps, about 227 decades, from 1.2345e-9 to
  // roughly 1e218. The round trip is therefore checked in both fixed and exponent form and for
  // both signs.
  for (int i = 0; i < 400; ++i, x *= -3.7) {
    const std::string t = DoubleToText(x);
    EXPECT_EQ(DoubleToText(TextToNumber(t)), t);
  }
}

// ---------------------------------------------------------------- FloatToText

struct FloatTextCase {
  float value;
  std::string text;
};

// Halves at the sixth digit are rounded away from zero. For example, 123456.5f is exact in a float
// and prints "123457", and 999999.5f carries into "1e+006". Trailing zeros are dropped, so the
// smallest subnormal float prints "1.4013e-045".
TEST(FloatToText, SixSignificantDigitsHalvesAwayFromZero) {
  const std::vector<FloatTextCase> cases = {
      {66.67f, "66.67"},
      {66.666664f, "66.6667"},
      {100.0f, "100"},
      {1234567.0f, "1.23457e+006"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {50.0f, "50"},
      {2.5f, "2.5"},
      {-3.75f, "-3.75"},
      {0.1f, "0.1"},
      {33.333332f, "33.3333"},
      {0.0001f, "0.0001"},
      {0.00001f, "1e-005"},
      {999999.0f, "999999"},
      // exact halves at the sixth digit go away from zero
      {1234565.0f, "1.23457e+006"},
      {123456.5f, "123457"},
      {-123456.5f, "-123457"},
      {999999.5f, "1e+006"},
      {1000000.0f, "1e+006"},
      {1e38f, "1e+038"},
      {FLT_MAX, "3.40282e+038"},
      {1e-45f, "1.4013e-045"},
      {12.3456f, "12.3456"},
      {0.000123456f, "0.000123456"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToText(c.value), c.text) << c.text;
  }
}

TEST(FloatToText, InfinityAndNotANumber) {
  EXPECT_EQ(FloatToText(std::numeric_limits<float>::infinity()), "1.#INF");
  EXPECT_EQ(FloatToText(-std::numeric_limits<float>::infinity()), "-1.#INF");
  EXPECT_EQ(FloatToText(std::numeric_limits<float>::quiet_NaN()), "-1.#IND");
}

// ---------------------------------------------------------------- integers

TEST(IntToText, DecimalDigits) {
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "0"},
      {-5, "-5"},
      {1440, "1440"},
      {100000, "100000"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  // The int64 minimum must print without overflow in taking its magnitude.
  for (const auto& [n, text] : cases) EXPECT_EQ(IntToText(n), text);
}

TEST(ByteToText, DecimalValue) {
  EXPECT_EQ(ByteToText(0), "0");
  EXPECT_EQ(ByteToText(7), "7");
  EXPECT_EQ(ByteToText(255), "255");
}

TEST(BytesToText, StopsAtTheFirstZeroByte) {
  using namespace std::string_literals;
  // The s suffix makes these std::string literals, so the embedded zero byte stays in the argument
  // instead of ending the literal early.
  EXPECT_EQ(BytesToText("ab\0cd"s), "ab");
  EXPECT_EQ(BytesToText("\0ab"s), "");
  EXPECT_EQ(BytesToText("abc"s), "abc");
  EXPECT_EQ(BytesToText(""s), "");
}

TEST(TruncateToInteger, TowardsZeroAndSaturating) {
  // Results are truncated toward zero and clamped to the int32 range, and NaN gives 0. The minimum
  // is written as -2147483647 - 1 because 2147483648 is not an int literal.
  const std::vector<std::pair<double, std::int32_t>> cases = {
      {2.9, 2},
      {-2.9, -2},
      {0.99, 0},
      {-0.99, 0},
      {7, 7},
      {2147483647.9, 2147483647},
      {-2147483648.9, -2147483647 - 1},
      {2147483648.0, 2147483647},
      {1e20, 2147483647},
      {-2147483649.0, -2147483647 - 1},
      {-1e20, -2147483647 - 1},
      {kInf, 2147483647},
      {-kInf, -2147483647 - 1},
      {kNaN, 0},
  };
  for (const auto& [x, n] : cases) EXPECT_EQ(TruncateToInteger(x), n) << x;
}

// ---------------------------------------------------------------- RoundNumber

struct RoundCase {
  double x;
  int places;
  double result;
};

TEST(RoundNumber, HalvesAwayFromZeroWithTheNudge) {
  // A negative place count rounds left of the point: 1250 at -2 gives 1300. 0.4999999999995 at 0
  // places gives 1 because the nudge treats it as a half, while 0.499999999998 stays below it and
  // gives 0.
  const std::vector<RoundCase> cases = {
      {2.5, 0, 3},
      {-2.5, 0, -3},
      {1.5, 0, 2},
      {-1.5, 0, -2},
      {1.4, 0, 1},
      {-1.4, 0, -1},
      {1.005, 2, 1.01},  // 1.005 x 100 is 100.49999999999999 before the nudge
      {66.666666, 2, 66.67},
      {-66.666666, 2, -66.67},
      {0.125, 2, 0.13},
      {1250, -2, 1300},
      {1249, -2, 1200},
      {-1250, -2, -1300},
      {0.499999999998, 0, 0},
      {0.4999999999995, 0, 1},
      {7, 0, 7},
      {0, 3, 0},
      // the scale is the exact 1e23 (glibc's pow gives the next double up,
      // which turned 0.1 into 0.10000000000000002)
      {0.1, 23, 0.1},
      // absurd place counts stay finite
      {1.5, 400, 1.5},
      {1.5, -400, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundNumber(c.x, c.places), c.result) << c.x << " places " << c.places;
  }
}

TEST(RoundNumber, ZeroAndNonFiniteComeBackUnchanged) {
  // With no place count, RoundNumber returns -0.0 with its sign kept.
  EXPECT_TRUE(std::signbit(RoundNumber(-0.0)));
  EXPECT_EQ(RoundNumber(kInf, 2), kInf);
  EXPECT_EQ(RoundNumber(-kInf), -kInf);
  EXPECT_TRUE(std::isnan(RoundNumber(kNaN, 1)));
}

TEST(IntegerDivideAndRemainder, TruncatedQuotientRemainderWithSignOfA) {
  // The quotient is truncated toward zero and the remainder takes the sign of the dividend. For
  // example, -7 and 3 give -2 and -1, and 7 and -3 give -2 and 1. Fractional operands work the
  // same way, so 7.5 mod 2 is 1.5.
  const std::vector<std::vector<double>> cases = {
      // a, b, a div b, a mod b
      {7, 2, 3, 1},
      {-2.5, 1, -2, -0.5},
      {-7, 3, -2, -1},
      {7, -3, -2, 1},
      {7.5, 2, 3, 1.5},
      {-7.5, 2, -3, -1.5},
      {6, 3, 2, 0},
      {1, 3, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntegerDivide(c[0], c[1]), c[2]) << c[0] << " / " << c[1];
    EXPECT_EQ(Remainder(c[0], c[1]), c[3]) << c[0] << " mod " << c[1];
  }
}

TEST(Remainder, ExactWhereTheNaiveFormulaIsNot) {
  // 1e20 is exactly 10^20, and 10^20 = 3k + 1; a - b * trunc(a / b) in
  // doubles would lose the 1 in the product's rounding.
  EXPECT_EQ(Remainder(1e20, 3), 1.0);
  EXPECT_EQ(Remainder(-1e20, 3), -1.0);
}

// ---------------------------------------------------------------- text primitives

struct TextCase {
  std::string in;
  std::string out;
};

TEST(ToHalfWidth, FullWidthFormsBecomeSingleBytes) {
  // Input is read one character at a time, so only a byte that begins a character is taken as a
  // lead. A lead byte left alone at the end is copied unchanged.
  std::vector<TextCase> cases = {
      {"\xA3\xA1", "!"},   {"\xA3\xA8", "("},   {"\xA3\xAB", "+"},   {"\xA3\xAD", "-"},
      {"\xA3\xAA", "*"},   {"\xA3\xAF", "/"},   {"\xA3\xC1", "A"},   {"\xA3\xDA", "Z"},
      {"\xA3\xE1", "a"},   {"\xA3\xAC", ","},   {"\xA3\xAE", "."},   {"\xA3\xA4", "$"},
      {"\xA3\xFE", "~"},   {"\xA1\xA1", " "},   {"\xA1\xAB", "~"},   {"\xA1\xEE", "*"},
      {"\xA1\xEF", "*"},
      // not converted: 。 “ ” 、 and other characters
      {"\xA1\xA3", "\xA1\xA3"},
      {"\xA1\xB0", "\xA1\xB0"},
      {"\xA1\xB1", "\xA1\xB1"},
      {"\xA1\xA2", "\xA1\xA2"},
      {"\xA3\xA0", "\xA3\xA0"},
      {"\xA3\xFF", "\xA3\xFF"},
      {"abc 1+2", "abc 1+2"},
      {"", ""},
      // A3 seen as a trail byte is not the start of a full-width form
      {"\xB0\xA3\xB1\xA1", "\xB0\xA3\xB1\xA1"},
      // a lead byte cut off at the end is kept
      {"1\xA3", "1\xA3"},
  };
  for (int d = 0; d < 10; ++d) {
    // Adds ten cases: lead byte A3 with trail byte 0xB0 + d must become the ASCII digit d.
    cases.push_back({std::string("\xA3") + static_cast<char>(0xB0 + d), std::string(1, static_cast<char>('0' + d))});
  }
  // Both sides go through Show so a mismatch prints high bytes as hex.
  for (const auto& c : cases) EXPECT_EQ(Show(ToHalfWidth(c.in)), Show(c.out)) << Show(c.in);
}

TEST(ToHalfWidth, ReadableExamples) {
  // The ideographic full stop is not converted. This is why the same text read by TextToNumber
  // gives 3 and not 3.5.
  EXPECT_EQ(ToHalfWidth(G(u8"３。５")), G(u8"3。5"));
  EXPECT_EQ(ToHalfWidth(G(u8"（１＋２）＊３／４－５")), "(1+2)*3/4-5");
  EXPECT_EQ(ToHalfWidth(G(u8"Ａａ，．！￥￣～☆★　")), "Aa,.!$~~** ");
  EXPECT_EQ(ToHalfWidth(G(u8"定位“胆”、")), G(u8"定位“胆”、"));
}

TEST(RemoveAllSpaces, AsciiAndFullWidthSpacesOnly) {
  // Only the ASCII space and the full-width space are removed. Tabs and line ends stay.
  const std::vector<TextCase> cases = {
      {" a b ", "ab"},
      {G(u8"　定　位 "), G(u8"定位")},
      {"a\tb\nc\r", "a\tb\nc\r"},
      {"", ""},
      // bytes A1 A1 spread over two characters are not a full-width space
      {"\xB0\xA1\xA1\xB0", "\xB0\xA1\xA1\xB0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(RemoveAllSpaces(c.in)), Show(c.out)) << Show(c.in);
}

TEST(TrimStart, LeadingSpacesOnly) {
  // Only leading ASCII and full-width spaces are trimmed. A tab counts as text, and a text of
  // spaces only becomes empty.
  const std::vector<TextCase> cases = {
      {"  a b ", "a b "},
      {G(u8" 　 定位　"), G(u8"定位　")},
      {"\tx", "\tx"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(TrimStart(c.in)), Show(c.out)) << Show(c.in);
}

TEST(ToLowerCase, AsciiLettersOnlyDoubleByteUntouched) {
  // Only single-byte A to Z are lowered. A trail byte with the value of a capital letter is left
  // as it is.
  const std::vector<TextCase> cases = {
      {"ABC def XyZ09", "abc def xyz09"},
      {G(u8"定位ABC"), G(u8"定位abc")},
      // 0x81 0x41 is one character whose trail byte looks like "A"
      {"\x81\x41X", "\x81\x41x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(ToLowerCase(c.in)), Show(c.out)) << Show(c.in);
}

// ---------------------------------------------------------------- SplitText

struct SplitCase {
  std::string text;
  std::string delimiter;
  std::vector<std::string> members;
};

TEST(SplitText, MembersByTheSplitRule) {
  // An empty text gives no members. An empty delimiter gives the whole text as one member. One
  // trailing empty member is dropped: "a|b|" gives a and b, "a|b||" keeps a final empty member,
  // and "|" gives one empty member.
  const std::vector<SplitCase> cases = {
      {"", "|", {}},
      {"a||b", "|", {"a", "", "b"}},
      {"a|b|", "|", {"a", "b"}},
      {"|a", "|", {"", "a"}},
      {"a", "|", {"a"}},
      {"|", "|", {""}},
      {"||", "|", {"", ""}},
      {"a|b||", "|", {"a", "b", ""}},
      {"1#2#3", "#", {"1", "2", "3"}},
      {"a##b##", "##", {"a", "b"}},
      {"a#b", "##", {"a#b"}},
      {"abc", "", {"abc"}},
      {G(u8"甲｜乙｜"), G(u8"｜"), {G(u8"甲"), G(u8"乙")}},
      // 0x81 0x7C is one character whose trail byte is "|"
      {"\x81\x7C|a", "|", {"\x81\x7C", "a"}},
      // the bytes of "｜" (A3 FC) spread over two characters do not split
      {"\xB0\xA3\xFC\xB0", "\xA3\xFC", {"\xB0\xA3\xFC\xB0"}},
  };
  for (const auto& c : cases) {
    const auto got = SplitText(c.text, c.delimiter);
    // ASSERT stops the case on a size mismatch, so the loop below never indexes past either
    // vector.
    ASSERT_EQ(got.size(), c.members.size()) << Show(c.text);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(Show(got[i]), Show(c.members[i])) << Show(c.text);
  }
}

// The first members only: the same as the whole split, cut to the count,
// and a text of millions of separators yields its first members at once.
TEST(SplitTextFirst, TheFirstMembersOfTheWholeSplit) {
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"", "|"},        {"a||b", "|"},     {"a|b|", "|"},        {"|", "|"},
      {"a|b||", "|"},   {"a##b##", "##"},  {"abc", ""},          {G(u8"甲｜乙｜｜丙"), G(u8"｜")},
      {"\x81\x7C|a", "|"},
  };
  for (const auto& [text, delimiter] : texts) {
    const auto all = SplitText(text, delimiter);
    // Counts run from 0 to one past the member count, so asking for more members than exist must
    // give all of them and no more.
    for (std::size_t count = 0; count <= all.size() + 1; ++count) {
      const auto first = SplitTextFirst(text, delimiter, count);
      const std::vector<std::string> want(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())));
      EXPECT_EQ(first, want) << Show(text) << " count " << count;
    }
  }
  std::string bars;
  // 1 << 22 full-width bars of two bytes each make an 8 MiB text. The first five members are the
  // empty texts between the leading bars.
  for (int i = 0; i < (1 << 22); ++i) bars += G(u8"｜");
  EXPECT_EQ(SplitTextFirst(bars, G(u8"｜"), 5), std::vector<std::string>(5));
}

TEST(SplitMember, MissingMembersReadAsEmpty) {
  // The trailing empty member is dropped, so members holds a, an empty text and b. Index 3 and
  // beyond are past the end and read as empty.
  const auto members = SplitText("a||b|", "|");
  EXPECT_EQ(SplitMember(members, 0), "a");
  EXPECT_EQ(SplitMember(members, 1), "");
  EXPECT_EQ(SplitMember(members, 2), "b");
  EXPECT_EQ(SplitMember(members, 3), "");
  EXPECT_EQ(SplitMember(members, 100), "");
  EXPECT_EQ(SplitMember({}, 0), "");
}

// ---------------------------------------------------------------- ReplaceAll

struct ReplaceCase {
  std::string text, old_text, new_text;
  bool case_sensitive;
  std::string result;
};

TEST(ReplaceAll, ReplacesEveryOccurrenceLeftToRight) {
  // Matches are found left to right without overlap. Searching resumes after the inserted text, so
  // "aaa" with "aa" gives "ba". An empty old text leaves the text unchanged. Case-insensitive
  // matching folds only ASCII letters.
  const std::vector<ReplaceCase> cases = {
      {"abcabc", "b", "X", true, "aXcaXc"},
      {"aaa", "aa", "b", true, "ba"},
      {"aa", "a", "aa", true, "aaaa"},  // the replacement is not searched again
      {"a+b+c", "+", "", true, "abc"},
      {"", "a", "b", true, ""},
      {"abc", "", "x", true, "abc"},
      {"ABcab", "ab", "x", true, "ABcx"},
      {"ABcab", "ab", "x", false, "xcx"},
      {"aBc", "AbC", "-", false, "-"},
      {"1+2", "+", "++", false, "1++2"},
      {G(u8"定位定位"), G(u8"位"), "#", true, G(u8"定#定#")},
      {G(u8"x定位ay"), G(u8"定位A"), "-", false, "x-y"},
      // an occurrence never starts inside a double-byte character
      {"\x81\x7C|", "|", "#", true, "\x81\x7C#"},
      {"\xB0\xA3\xFC\xB0", "\xA3\xFC", "|", true, "\xB0\xA3\xFC\xB0"},
      // letters folded only in single-byte characters: 0x81 0x41 is not 0x81 0x61
      {"\x81\x61", "\x81\x41", "#", false, "\x81\x61"},
      {"\x81\x41", "\x81\x41", "#", false, "#"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(ReplaceAll(c.text, c.old_text, c.new_text, c.case_sensitive)), Show(c.result))
        << Show(c.text) << " / " << Show(c.old_text) << " sensitive=" << c.case_sensitive;
  }
}

TEST(StartsWith, BytewisePrefix) {
  // Unlike StartsWithNoCase, this compares bytes exactly, so case matters.
  EXPECT_TRUE(StartsWith("abc", "ab"));
  EXPECT_TRUE(StartsWith("abc", "abc"));
  EXPECT_TRUE(StartsWith("abc", ""));
  EXPECT_TRUE(StartsWith("", ""));
  EXPECT_FALSE(StartsWith("ab", "abc"));
  EXPECT_FALSE(StartsWith("abc", "b"));
  EXPECT_FALSE(StartsWith("abc", "Ab"));
}

// ---------------------------------------------------------------- FindText

struct FindCase {
  std::string text, needle;
  int from;
  int position;
};

TEST(FindText, OneBasedPositionOrMinusOne) {
  // Positions are 1-based. A start below 1 acts as 1. A start past the last match, or an empty
  // needle, gives -1. Unlike SplitText, the search is byte exact, so a trail byte can be found.
  const std::vector<FindCase> cases = {
      {"abcabc", "bc", 1, 2},
      {"abcabc", "bc", 2, 2},
      {"abcabc", "bc", 3, 5},
      {"abcabc", "bc", 0, 2},
      {"abcabc", "bc", -5, 2},
      {"abcabc", "bc", 6, -1},
      {"abcabc", "bc", 7, -1},
      {"abcabc", "bc", 1000, -1},
      {"abcabc", "c", 6, 6},
      {"abc", "x", 1, -1},
      {"abc", "", 1, -1},
      {"", "a", 1, -1},
      {"issue:123,code:", "code:", 1, 11},
      // byte exact: a trail byte can be found
      {"\x81\x7C", "|", 1, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindText(c.text, c.needle, c.from), c.position) << Show(c.text) << " " << c.needle << " " << c.from;
  }
}

}  // namespace
}  // namespace lt
