// The tables of the GB18030 codec behind the GBK conversions (base/gbk.h).
//
// GB18030 has one-byte codes (ASCII), two-byte codes (lead 81..FE, trail
// 40..7E or 80..FE) and four-byte codes (81..FE, 30..39, 81..FE, 30..39),
// which count a linear index: 81308130 is 0, 81308131 is 1 and so on. The
// two-byte table is generated at build time from the build host's iconv
// (cmake/GenerateGb18030Table.cmake); the four-byte codes are computed from
// it: the BMP code points without a one- or two-byte code take the indices
// 0..39419 in increasing order, the supplementary planes U+10000..U+10FFFF
// the indices from 90308130 on.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace lt::gb18030 {

inline constexpr int kTrailsPerLead = 190;  // 40..7E and 80..FE
inline constexpr std::size_t kTwoByteCount = 126 * kTrailsPerLead;

// Position of the two-byte code (lead, trail) in kTwoByteCodePoints. The
// bytes must be a valid lead and trail.
constexpr std::size_t TwoByteIndex(unsigned lead, unsigned trail) {
  return (lead - 0x81) * kTrailsPerLead + (trail - 0x40) - (trail > 0x7F ? 1 : 0);
}

// Code point of every two-byte code, in the order of TwoByteIndex.
// Generated at build time.
extern const char32_t kTwoByteCodePoints[kTwoByteCount];

// Linear index of the four-byte code b0 b1 b2 b3 (each byte in its range).
constexpr std::uint32_t FourByteIndex(unsigned b0, unsigned b1, unsigned b2, unsigned b3) {
  return (((b0 - 0x81) * 10 + (b1 - 0x30)) * 126 + (b2 - 0x81)) * 10 + (b3 - 0x30);
}

inline constexpr std::uint32_t kBmpFourByteCount = 39420;           // 81308130..8431A439
inline constexpr std::uint32_t kSupplementaryFirstIndex = 189000;   // 90308130 is U+10000
inline constexpr char32_t kLastCodePoint = 0x10FFFF;

// BmpCode values: 0 for none, a two-byte code as lead * 256 + trail, or
// kFourByte plus the linear index.
inline constexpr std::uint32_t kFourByte = 0x80000000u;

// The codec's tables, small enough to be built at start-up without holding
// a quarter of a megabyte: the two-byte codes of the BMP by blocks of 256
// code points (a block without any holds no row), and the four-byte codes
// as ranks: the BMP code points that count the four-byte indices are marked
// in a bitmap, and a code point's index is the number of marked ones below
// it.
struct Tables {
  static constexpr std::size_t kBlocks = 0x10000 / 256;
  static constexpr std::size_t kWords = 0x10000 / 64;
  // For each block, 1 + its row in `two_byte_rows`, or 0 without a row.
  std::uint16_t row_of_block[kBlocks] = {};
  // 256 codes a row: the two-byte code of each code point, 0 where none.
  std::vector<std::uint16_t> two_byte_rows;
  // The code points (from U+0080) that count the four-byte indices, and
  // how many are marked before each word.
  std::uint64_t ranked[kWords] = {};
  std::uint32_t ranked_before[kWords + 1] = {};
  // Code points that hold a rank whose four-byte code decodes to nothing
  // (they have a two-byte code now).
  std::vector<char16_t> rank_not_decoded;
  // Whether kSwappedBefore takes the four-byte code of kSwappedNow's rank.
  bool swapped = false;
  // The few supplementary code points with a two-byte code, sorted.
  std::vector<std::pair<char32_t, std::uint16_t>> supplementary_two_byte;
};

// U+1E3F has the two-byte code A8BC today, and U+E7C7 (its first-edition
// code point) the four-byte code of U+1E3F's rank.
inline constexpr char32_t kSwappedNow = 0x1E3F;
inline constexpr char32_t kSwappedBefore = 0xE7C7;

// The four-byte index a marked code point counts.
inline std::uint32_t RankOf(const Tables& tables, char32_t cp) {
  const std::uint64_t below = tables.ranked[cp / 64] & ((std::uint64_t{1} << (cp % 64)) - 1);
  return tables.ranked_before[cp / 64] + static_cast<std::uint32_t>(std::popcount(below));
}

// The code of a BMP code point from U+0080 (see kFourByte).
inline std::uint32_t BmpCode(const Tables& tables, char32_t cp) {
  if (const std::uint16_t row = tables.row_of_block[cp / 256]; row != 0) {
    const std::uint16_t code = tables.two_byte_rows[(row - 1u) * 256u + cp % 256];
    if (code != 0) return code;
  }
  if ((tables.ranked[cp / 64] >> (cp % 64) & 1) != 0) return kFourByte | RankOf(tables, cp);
  // Without a two-byte code of its own (the tables see to that).
  if (cp == kSwappedBefore && tables.swapped) return kFourByte | RankOf(tables, kSwappedNow);
  return 0;
}
// The code point of a BMP four-byte index (below kBmpFourByteCount); 0 where
// that code is invalid.
char32_t BmpOfFourByte(const Tables& tables, std::uint32_t index);

// Built once on first use; thread safe.
const Tables& GetTables();

}  // namespace lt::gb18030
