// Computes the four-byte part of the GB18030 codec from the generated
// two-byte table, the way glibc's codec does it.
//
// The order of the BMP four-byte codes was fixed by the first edition of
// GB18030, whose two-byte table differs from today's in a few places:
// - A8BC was U+E7C7; now it is U+1E3F, and U+E7C7 took over the four-byte
//   code 8135F437 that U+1E3F had (a swap both ways).
// - The 24 two-byte codes below were private-use code points; now they are
//   vertical forms, CJK radicals and ideographs. glibc neither decodes the
//   four-byte codes those characters had nor encodes the private-use code
//   points they replaced.
// When the build host's iconv still has the old value of a code, nothing
// changes for it.
#include "base/gb18030_tables.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace lt::gb18030 {

namespace {

struct Reassigned {
  std::uint16_t code;
  char16_t private_use;  // the code's code point in the first edition
};

constexpr std::array<Reassigned, 24> kFormerPrivateUse = {{
    {0xA6D9, 0xE78D}, {0xA6DA, 0xE78E}, {0xA6DB, 0xE78F}, {0xA6DC, 0xE790}, {0xA6DD, 0xE791},
    {0xA6DE, 0xE792}, {0xA6DF, 0xE793}, {0xA6EC, 0xE794}, {0xA6ED, 0xE795}, {0xA6F3, 0xE796},
    {0xFE51, 0xE816}, {0xFE52, 0xE817}, {0xFE53, 0xE818}, {0xFE59, 0xE81E}, {0xFE61, 0xE826},
    {0xFE66, 0xE82B}, {0xFE67, 0xE82C}, {0xFE6C, 0xE831}, {0xFE6D, 0xE832}, {0xFE76, 0xE83B},
    {0xFE7E, 0xE843}, {0xFE90, 0xE854}, {0xFE91, 0xE855}, {0xFEA0, 0xE864},
}};

constexpr std::uint16_t kSwappedCode = 0xA8BC;
constexpr char32_t kSwappedNow = 0x1E3F;
constexpr char16_t kSwappedBefore = 0xE7C7;

char32_t TwoByteCodePoint(std::uint16_t code) {
  return kTwoByteCodePoints[TwoByteIndex(code >> 8, code & 0xFF)];
}

bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

Tables Build() {
  Tables t;
  t.bmp_code.assign(0x10000, 0);
  t.bmp_of_four_byte.assign(kBmpFourByteCount, 0);

  // Which BMP code points had a one- or two-byte code in the first edition.
  std::vector<bool> had_short_code(0x10000, false);
  for (char32_t cp = 0; cp < 0x80; ++cp) had_short_code[cp] = true;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const char32_t cp = kTwoByteCodePoints[TwoByteIndex(lead, trail)];
      const std::uint16_t code = static_cast<std::uint16_t>(lead << 8 | trail);
      if (cp < 0x10000) {
        t.bmp_code[cp] = code;
        had_short_code[cp] = true;
      } else {
        t.supplementary_two_byte.emplace_back(cp, code);
      }
    }
  }
  std::sort(t.supplementary_two_byte.begin(), t.supplementary_two_byte.end());

  std::vector<char32_t> lost_four_byte_code;
  for (const Reassigned& r : kFormerPrivateUse) {
    const char32_t now = TwoByteCodePoint(r.code);
    if (now == r.private_use) continue;
    had_short_code[r.private_use] = true;
    t.bmp_code[r.private_use] = 0;  // no longer encoded
    if (now < 0x10000) {
      had_short_code[now] = false;
      lost_four_byte_code.push_back(now);
    }
  }
  const bool swapped = TwoByteCodePoint(kSwappedCode) == kSwappedNow;
  if (swapped) {
    had_short_code[kSwappedNow] = false;
    had_short_code[kSwappedBefore] = true;
  }

  std::vector<std::uint32_t> index_of(0x10000, 0);
  std::uint32_t index = 0;
  for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
    if (had_short_code[cp] || IsSurrogate(cp)) continue;
    if (index == kBmpFourByteCount) throw std::logic_error("GB18030 two-byte table too small");
    index_of[cp] = index;
    t.bmp_of_four_byte[index] = static_cast<char16_t>(cp);
    if (t.bmp_code[cp] == 0) t.bmp_code[cp] = kFourByte | index;  // else it keeps its two-byte code
    ++index;
  }
  if (index != kBmpFourByteCount) throw std::logic_error("GB18030 two-byte table too large");

  for (const char32_t cp : lost_four_byte_code) t.bmp_of_four_byte[index_of[cp]] = 0;
  if (swapped) {
    const std::uint32_t i = index_of[kSwappedNow];
    t.bmp_of_four_byte[i] = kSwappedBefore;
    t.bmp_code[kSwappedBefore] = kFourByte | i;
  }
  return t;
}

}  // namespace

const Tables& GetTables() {
  static const Tables tables = Build();
  return tables;
}

}  // namespace lt::gb18030
