// The table-driven GBK codec against glibc's iconv, over the whole range:
// every one- and two-byte sequence, every four-byte sequence (with the bytes
// just outside each range), every code point, and random mixtures of whole,
// cut and broken sequences. The reference is the iconv conversion the codec
// replaced, with the same one-byte "?" replacement. Linux only.
#include "base/gbk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/iconv_reference.h"

namespace lt {
namespace {

using test::IconvReference;

std::string Hex(std::string_view s) {
  static const char* digits = "0123456789ABCDEF";
  std::string h;
  for (const unsigned char c : s) {
    if (!h.empty()) h += ' ';
    h += digits[c >> 4];
    h += digits[c & 15];
  }
  return h;
}

// Generalised UTF-8 (surrogates and code points above U+10FFFF included), so
// the encoder meets those forms too.
std::string Utf8Of(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | cp >> 18);
    s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// Counts the inputs where the codec and iconv differ; reports the first few.
class Differences {
 public:
  explicit Differences(const char* direction) : direction_(direction) {}
  void Check(const std::string& in, const std::string& codec, const std::string& reference) {
    ++checked_;
    if (codec == reference) return;
    if (++count_ <= 12) {
      ADD_FAILURE() << direction_ << " of [" << Hex(in) << "]: codec [" << Hex(codec) << "], iconv ["
                    << Hex(reference) << "]";
    }
  }
  int count() const { return count_; }
  long checked() const { return checked_; }

 private:
  const char* direction_;
  int count_ = 0;
  long checked_ = 0;
};

class Gb18030AgainstIconv : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(decode_.ok() && encode_.ok()) << "iconv has no GB18030 codec";
  }
  void Decode(const std::string& gbk) { decoded_.Check(gbk, Utf8FromGbk(gbk), decode_.Run(gbk)); }
  void Encode(const std::string& utf8) { encoded_.Check(utf8, GbkFromUtf8(utf8), encode_.Run(utf8)); }

  IconvReference decode_{"UTF-8", "GB18030"};
  IconvReference encode_{"GB18030", "UTF-8"};
  Differences decoded_{"decoding"};
  Differences encoded_{"encoding"};
};

TEST_F(Gb18030AgainstIconv, EveryOneAndTwoByteSequenceDecodes) {
  for (int b0 = 0; b0 < 256; ++b0) {
    Decode(std::string(1, static_cast<char>(b0)));
    for (int b1 = 0; b1 < 256; ++b1) Decode({static_cast<char>(b0), static_cast<char>(b1)});
  }
  EXPECT_EQ(decoded_.checked(), 256 + 256 * 256);
  EXPECT_EQ(decoded_.count(), 0);
}

TEST_F(Gb18030AgainstIconv, EveryFourByteSequenceDecodes) {
  // Lead 81..FE with the bytes just outside each range of the other three,
  // and every three-byte prefix cut off at the end.
  for (int b0 = 0x81; b0 <= 0xFE; ++b0) {
    for (int b1 = 0x2F; b1 <= 0x3A; ++b1) {
      for (int b2 = 0x80; b2 <= 0xFF; ++b2) {
        std::string code = {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2)};
        Decode(code);
        code.push_back('0');
        for (int b3 = 0x2F; b3 <= 0x3A; ++b3) {
          code[3] = static_cast<char>(b3);
          Decode(code);
        }
      }
    }
  }
  EXPECT_EQ(decoded_.checked(), 126L * 12 * 128 * 13);
  EXPECT_EQ(decoded_.count(), 0);
}

TEST_F(Gb18030AgainstIconv, EveryCodePointEncodes) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) Encode(Utf8Of(cp));
  for (const char32_t cp : {0x110000u, 0x13FFFFu, 0x1FFFFFu}) Encode(Utf8Of(cp));
  EXPECT_EQ(encoded_.count(), 0);
}

// Texts glued from whole, cut and broken pieces, so every kind of error
// meets every kind of neighbour.
std::string RandomText(std::mt19937& rng, const std::vector<std::string>& pieces) {
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> count(1, 12);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text;
  for (int n = count(rng); n > 0; --n) {
    std::string piece = pieces[pick(rng)];
    switch (byte(rng) % 5) {
      case 0:  // cut off
        piece.resize(piece.size() - std::min<std::size_t>(piece.size(), 1 + byte(rng) % 3));
        break;
      case 1:  // one byte replaced
        if (!piece.empty()) piece[byte(rng) % piece.size()] = static_cast<char>(byte(rng));
        break;
      default:
        break;
    }
    text += piece;
  }
  return text;
}

TEST_F(Gb18030AgainstIconv, RandomMixturesConvertLikeIconv) {
  std::mt19937 rng(20261213);
  std::vector<std::string> gbk_pieces = {"a", "\x80", "\xFF", "\xB6\xA8", "\xA8\xBC", "\xA3\xA0",
                                          "\xFE\x51", "\xFE\x59", "\x81\x30\x81\x30", "\x81\x35\xF4\x37",
                                          "\x82\x35\x90\x37", "\x84\x31\xA4\x39", "\x84\x31\xA5\x30",
                                          "\x90\x30\x81\x30", "\x95\x32\x90\x31", "\xE3\x32\x9A\x35",
                                          "\xE3\x32\x9A\x36", "\xFE\x39\xFE\x39", "\xA1\x7F", "0"};
  std::vector<std::string> utf8_pieces = {"a", "\xC3\xA9", "\xE5\xAE\x9A", "\xE1\xB8\xBF", "\xEE\x9F\x87",
                                           "\xEE\xA0\x9E", "\xE9\xBE\xB4", "\xF0\x9F\x98\x80",
                                           "\xF0\xA0\x82\x87", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80",
                                           "\xED\xA0\x80", "\xC0\x80", "\xE0\x80\xAF", "\x80", "\xFE"};
  for (int i = 0; i < 200000; ++i) {
    Decode(RandomText(rng, gbk_pieces));
    Encode(RandomText(rng, utf8_pieces));
  }
  EXPECT_EQ(decoded_.count(), 0);
  EXPECT_EQ(encoded_.count(), 0);
}

}  // namespace
}  // namespace lt
