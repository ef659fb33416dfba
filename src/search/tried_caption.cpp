/*
 * Formats the count of tried candidates, and the rate they are tried at, as grouped digits inside
 * a caption and inside a screen-reader name.
 */
#include "search/tried_caption.h"

#include <cmath>

#include "base/gbk.h"

namespace lt {

namespace {

std::string RateText(double per_second) {
  // A rate that rounds to zero or below, or one that is NaN, shows as 0.
  const double rounded = std::round(per_second);
  return GroupedDigits(rounded > 0 ? static_cast<std::uint64_t>(rounded) : 0);
}

}  // namespace

std::string GroupedDigits(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before digit i when the digits left from i form a multiple of three. For
    // 1234567 (7 digits), i = 1 leaves 6, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::optional<double> TriedPerSecond(std::uint64_t tried, std::chrono::steady_clock::duration elapsed) {
  // Before kShortestRateTime has passed there is no rate, and the caption omits it.
  if (elapsed < kShortestRateTime) return std::nullopt;
  return static_cast<double>(tried) / std::chrono::duration<double>(elapsed).count();
}

std::string TriedCaption(std::uint64_t tried, std::optional<double> per_second) {
  std::string text = Gbk(u8"已试 ") + GroupedDigits(tried);
  if (per_second) text += Gbk(u8"（每秒 ") + RateText(*per_second) + Gbk(u8"）");
  return text;
}

std::string TriedAccessibleName(std::uint64_t tried, std::optional<double> per_second) {
  std::string text = Gbk(u8"已试公式 ") + GroupedDigits(tried) + Gbk(u8" 个");
  if (per_second) text += Gbk(u8"，每秒 ") + RateText(*per_second) + Gbk(u8" 个");
  return text;
}

}  // namespace lt
