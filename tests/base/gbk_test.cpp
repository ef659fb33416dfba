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
