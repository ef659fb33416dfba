#include "base/gbk.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace lt {
namespace {

std::string U(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

TEST(GbkFromUtf8, KnownGbkBytes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {U(u8"定位"), "\xB6\xA8\xCE\xBB"},
      {U(u8"｜"), "\xA3\xFC"},
      {U(u8"１２"), "\xA3\xB1\xA3\xB2"},
      {U(u8"　"), "\xA1\xA1"},
      {U(u8"。"), "\xA1\xA3"},
      {"abc 123|#", "abc 123|#"},
      {"", ""},
      {U(u8"a定b"), "a\xB6\xA8" "b"},
  };
  for (const auto& [utf8, gbk] : cases) {
    EXPECT_EQ(GbkFromUtf8(utf8), gbk) << utf8;
    EXPECT_EQ(Utf8FromGbk(gbk), utf8) << utf8;
  }
}

TEST(GbkFromUtf8, CharacterOutsideGbkSurvivesTheRoundTrip) {
  for (const std::string& text : {U(u8"😀"), U(u8"a😀定𠀀b")}) {
    const std::string gbk = GbkFromUtf8(text);
    EXPECT_EQ(gbk.find('?'), std::string::npos) << "nothing replaced";
    EXPECT_EQ(Utf8FromGbk(gbk), text);
  }
  EXPECT_EQ(GbkFromUtf8(U(u8"😀")).size(), 4u);  // a four-byte sequence
}

TEST(GbkCodec, BrokenInputBecomesQuestionMarks) {
  const std::vector<std::pair<std::string, std::string>> from_utf8 = {
      {"a\xFF" "b", "a?b"},
      {"a\xE5\xAE", "a??"},          // cut off in the middle of a character
      {"\xC0\x80x", "??x"},          // overlong form
  };
  for (const auto& [in, out] : from_utf8) EXPECT_EQ(GbkFromUtf8(in), out);
  const std::vector<std::pair<std::string, std::string>> from_gbk = {
      {"\xFF" "ab", "?ab"},
      {"a\xB6", "a?"},               // lead byte without trail byte
      {"\xB6\xA8\xFF\xCE\xBB", U(u8"定?位")},
  };
  for (const auto& [in, out] : from_gbk) EXPECT_EQ(Utf8FromGbk(in), out);
}

// The codes where GB18030's editions and glibc's codec part ways, and the
// edges of the four-byte ranges; the same bytes on every platform.
TEST(GbkCodec, EditionDifferencesAndRangeEdgesAsGlibc) {
  struct Both {
    std::string gbk;
    std::string utf8;
  };
  const std::vector<Both> both_ways = {
      {"\xA8\xBC", U(u8"\u1E3F")},              // two-byte since 2005 ...
      {"\x81\x35\xF4\x37", U(u8"\uE7C7")},      // ... and its old private-use point the four-byte code
      {"\xA3\xA0", U(u8"\uE5E5")},
      {"\xA6\xD9", U(u8"\uFE10")},              // vertical form, once private use
      {"\xFE\x59", U(u8"\u9FB4")},              // ideograph, once private use
      {"\xFE\x51", U(u8"\U00020087")},          // a two-byte code for a supplementary character
      {"\xA2\xE3", U(u8"€")},
      {"\x81\x30\x81\x30", U(u8"\u0080")},      // first and last BMP four-byte codes
      {"\x84\x31\xA4\x39", U(u8"\uFFFF")},
      {"\x90\x30\x81\x30", U(u8"\U00010000")},  // first and last supplementary ones
      {"\xE3\x32\x9A\x35", U(u8"\U0010FFFF")},
  };
  for (const auto& [gbk, utf8] : both_ways) {
    EXPECT_EQ(Utf8FromGbk(gbk), utf8) << gbk;
    EXPECT_EQ(GbkFromUtf8(utf8), gbk) << utf8;
  }
  const std::vector<std::pair<std::string, std::string>> from_gbk = {
      {"\x95\x32\x90\x31", U(u8"\U00020087")},  // its four-byte code still decodes
      {"\x82\x35\x90\x37", "?5?7"},             // the four-byte code U+9FB4 had
      {"\x84\x31\xA5\x30", "?1?0"},             // past U+FFFF
      {"\xE3\x32\x9A\x36", "?2?6"},             // past U+10FFFF
      {"\x80", "?"},
      {"\x81\x30\x81", "?0?"},                  // four-byte code cut off
  };
  for (const auto& [in, out] : from_gbk) EXPECT_EQ(Utf8FromGbk(in), out);
  const std::vector<std::pair<std::string, std::string>> from_utf8 = {
      {U(u8"\uE81E"), "???"},                   // private-use points whose code was given away
      {U(u8"\uE78D"), "???"},
      {"\xED\xA0\x80", "???"},                  // a surrogate
      {"\xF4\x90\x80\x80", "????"},             // past U+10FFFF
  };
  for (const auto& [in, out] : from_utf8) EXPECT_EQ(GbkFromUtf8(in), out);
}

TEST(GbkCodec, LongTextGrowsTheBuffer) {
  std::string utf8;
  for (int i = 0; i < 5000; ++i) utf8 += U(u8"定😀a");
  const std::string gbk = GbkFromUtf8(utf8);
  EXPECT_EQ(gbk.size(), 5000u * 7);
  EXPECT_EQ(Utf8FromGbk(gbk), utf8);
}

TEST(Gbk, ConvertsOnceAndKeepsTheReference) {
  const std::string& a = Gbk(u8"定位");
  const std::string& b = Gbk(u8"定位");
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a, "\xB6\xA8\xCE\xBB");
  const std::string& c = Gbk(u8"｜");
  EXPECT_NE(&a, &c);
  EXPECT_EQ(c, "\xA3\xFC");
  // Many more entries must not move the earlier ones.
  for (int i = 0; i < 2000; ++i) Gbk(std::string_view(std::to_string(i)));
  EXPECT_EQ(&Gbk(u8"定位"), &a);
  EXPECT_EQ(a, "\xB6\xA8\xCE\xBB");
  EXPECT_EQ(Gbk(std::string_view("")), "");
}

TEST(Gbk, SameReferenceFromManyThreads) {
  const std::vector<std::u8string> texts = {u8"甲", u8"乙", u8"丙", u8"丁", u8"定位胆", u8"｜"};
  std::vector<std::vector<const std::string*>> seen(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        for (const auto& s : texts) seen[t].push_back(&Gbk(std::u8string_view(s)));
      }
    });
  }
  for (auto& th : threads) th.join();
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string* first = &Gbk(std::u8string_view(texts[k]));
    EXPECT_EQ(*first, GbkFromUtf8(U(texts[k].c_str())));
    for (const auto& v : seen) {
      for (std::size_t i = k; i < v.size(); i += texts.size()) ASSERT_EQ(v[i], first);
    }
  }
}

}  // namespace
}  // namespace lt
