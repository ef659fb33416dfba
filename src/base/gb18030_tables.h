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

// bmp_code values: 0 for none, a two-byte code as lead * 256 + trail, or
// kFourByte plus the linear index.
inline constexpr std::uint32_t kFourByte = 0x80000000u;

struct Tables {
  // Code of every BMP code point from U+0080 (entries below are unused).
  std::vector<std::uint32_t> bmp_code;
  // Code point of every BMP four-byte index; 0 where that code is invalid.
  std::vector<char16_t> bmp_of_four_byte;
  // The few supplementary code points with a two-byte code, sorted.
  std::vector<std::pair<char32_t, std::uint16_t>> supplementary_two_byte;
};

// Built once on first use; thread safe.
const Tables& GetTables();

}  // namespace lt::gb18030
