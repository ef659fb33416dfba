// ASCII letters compared regardless of case; every other byte exactly.
#include "base/ascii_case.h"

#include <gtest/gtest.h>

#include <string>

#include "base/gbk.h"

namespace lt {
namespace {

TEST(AsciiCase, FoldsOnlyTheLettersAToZ) {
  EXPECT_EQ(AsciiLower('A'), 'a');
  EXPECT_EQ(AsciiLower('Z'), 'z');
  EXPECT_EQ(AsciiLower('a'), 'a');
  EXPECT_EQ(AsciiLower('@'), '@');  // the bytes just outside A to Z
  EXPECT_EQ(AsciiLower('['), '[');
  EXPECT_EQ(AsciiLower('\xC4'), '\xC4');
}

TEST(AsciiCase, StartsEqualsAndContains) {
  const struct {
    const char* text;
    const char* other;
    bool starts;
    bool equals;
    bool contains;
  } cases[] = {
      {"Set-Cookie: a=1", "set-cookie: ", true, false, true},
      {"HTTP://host", "http://", true, false, true},
      {"Expires", "EXPIRES", true, true, true},
      {"path", "paths", false, false, false},  // longer than the text
      {"", "", true, true, true},
      {"x", "", true, false, true},
      {"Cache-Control: no", "control:", false, false, true},
      {"Accept-Language", "accept:", false, false, false},
      {"a_b", "A-B", false, false, false},  // punctuation compares exactly
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StartsWithNoCase(c.text, c.other), c.starts) << c.text << " / " << c.other;
    EXPECT_EQ(EqualsNoCase(c.text, c.other), c.equals) << c.text << " / " << c.other;
    EXPECT_EQ(ContainsNoCase(c.text, c.other), c.contains) << c.text << " / " << c.other;
  }
  // Bytes of double-byte characters are never folded into one another.
  const std::string gbk = Gbk(u8"東");  // trail byte "|"
  EXPECT_FALSE(EqualsNoCase(gbk, std::string(1, gbk[0]) + "\\"));
  static_assert(EqualsNoCase("GMT", "gmt"));
}

}  // namespace
}  // namespace lt
