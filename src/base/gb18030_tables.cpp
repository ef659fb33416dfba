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
#include <bit>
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

char32_t TwoByteCodePoint(std::uint16_t code) {
  return kTwoByteCodePoints[TwoByteIndex(code >> 8, code & 0xFF)];
}

bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

void SetRanked(Tables& t, char32_t cp, bool on) {
  const std::uint64_t bit = std::uint64_t{1} << (cp % 64);
  if (on) {
    t.ranked[cp / 64] |= bit;
  } else {
    t.ranked[cp / 64] &= ~bit;
  }
}

std::uint16_t& TwoByteSlot(Tables& t, char32_t cp) {
  return t.two_byte_rows[(t.row_of_block[cp / 256] - 1u) * 256u + cp % 256];
}

Tables Build() {
  Tables t;

  // The blocks that hold a two-byte code get a row each.
  std::uint16_t rows = 0;
  for (std::size_t i = 0; i < kTwoByteCount; ++i) {
    const char32_t cp = kTwoByteCodePoints[i];
    if (cp < 0x10000 && t.row_of_block[cp / 256] == 0) t.row_of_block[cp / 256] = ++rows;
  }
  t.two_byte_rows.assign(std::size_t{rows} * 256, 0);

  // Every code point from U+0080 counts a four-byte index unless it is a
  // surrogate or had a one- or two-byte code in the first edition.
  for (char32_t cp = 0x80; cp < 0x10000; ++cp) SetRanked(t, cp, !IsSurrogate(cp));
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const char32_t cp = kTwoByteCodePoints[TwoByteIndex(lead, trail)];
      const std::uint16_t code = static_cast<std::uint16_t>(lead << 8 | trail);
      if (cp < 0x10000) {
        TwoByteSlot(t, cp) = code;
        SetRanked(t, cp, false);
      } else {
        t.supplementary_two_byte.emplace_back(cp, code);
      }
    }
  }
  std::sort(t.supplementary_two_byte.begin(), t.supplementary_two_byte.end());

  for (const Reassigned& r : kFormerPrivateUse) {
    const char32_t now = TwoByteCodePoint(r.code);
    if (now == r.private_use) continue;
    SetRanked(t, r.private_use, false);
    // No longer encoded.
    if (t.row_of_block[r.private_use / 256] != 0) TwoByteSlot(t, r.private_use) = 0;
    if (now < 0x10000) {
      SetRanked(t, now, true);
      t.rank_not_decoded.push_back(static_cast<char16_t>(now));
    }
  }
  t.swapped = TwoByteCodePoint(kSwappedCode) == kSwappedNow;
  if (t.swapped) {
    SetRanked(t, kSwappedNow, true);
    SetRanked(t, kSwappedBefore, false);
    // It takes the four-byte code, whatever two-byte code it may have.
    if (t.row_of_block[kSwappedBefore / 256] != 0) TwoByteSlot(t, kSwappedBefore) = 0;
  }

  for (std::size_t w = 0; w < Tables::kWords; ++w) {
    t.ranked_before[w + 1] = t.ranked_before[w] + static_cast<std::uint32_t>(std::popcount(t.ranked[w]));
  }
  if (t.ranked_before[Tables::kWords] < kBmpFourByteCount) throw std::logic_error("GB18030 two-byte table too large");
  if (t.ranked_before[Tables::kWords] > kBmpFourByteCount) throw std::logic_error("GB18030 two-byte table too small");
  return t;
}

}  // namespace

const Tables& GetTables() {
  static const Tables tables = Build();
  return tables;
}

char32_t BmpOfFourByte(const Tables& tables, std::uint32_t index) {
  // The word holding the index-th marked code point, then that bit in it.
  const std::uint32_t* const first = tables.ranked_before;
  const std::uint32_t* const last = tables.ranked_before + Tables::kWords + 1;
  const std::size_t w = static_cast<std::size_t>(std::upper_bound(first, last, index) - first) - 1;
  std::uint64_t word = tables.ranked[w];
  for (std::uint32_t skip = index - tables.ranked_before[w]; skip > 0; --skip) word &= word - 1;
  const auto cp = static_cast<char32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
  if (cp == kSwappedNow && tables.swapped) return kSwappedBefore;
  for (const char16_t c : tables.rank_not_decoded) {
    if (c == cp) return 0;
  }
  return cp;
}

}  // namespace lt::gb18030
