// The short-integer shortcuts of TextToNumber and DoubleToText (the common
// case of the evaluator's operands and results) give exactly what the full
// conversions give, on both sides of their limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/conversions.h"
#include "base/gbk.h"

namespace lt {
namespace {

TEST(NumberShortcutTest, TextToNumberAroundTheShortcut) {
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      {"94557", 94557},
      {"-552", -552},
      {"+7", 7},
      {"007", 7},
      {"4J6", 4},
      {"7 ", 7},
      {"123456789012345", 123456789012345.0},    // fifteen digits
      {"1234567890123456", 1234567890123456.0},  // sixteen: the full reader
      {"99999999999999999", 1e17},               // rounded to the nearest double
      {"5.5", 5.5},
      {"5.", 5},
      {"5e2", 500},
      {"5E2", 500},
      {"5d2", 500},
      {"5D-1", 0.5},
      {"5e", 5},
      {Gbk(u8"12３"), 123},  // a full-width digit continues the number
      {Gbk(u8"12＋"), 12},
      {"-", 0},
      {"+", 0},
      {"--5", 0},
      {" 5", 5},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToNumber(c.text), c.value) << "'" << c.text << "'";
  EXPECT_TRUE(std::signbit(TextToNumber("-0")));
}

TEST(NumberShortcutTest, DoubleToTextAroundTheShortcut) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {94557, "94557"},
      {-3, "-3"},
      {9999999999999, "9999999999999"},    // thirteen digits
      {-9999999999999, "-9999999999999"},
      {1e13, "1e+013"},                    // fourteen: exponent form
      {-1e13, "-1e+013"},
      {4503599627370496.0, "4.50359962737e+015"},
      {123456789012.5, "123456789012.5"},
      {0.5, "0.5"},
      {-0.0, "0"},
      {1, "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(DoubleToText(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace lt
