// The text of the count of candidates a search has tried, with the rate
// the search tries them at: "已试 1,234,567（每秒 190,000）".
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace lt {

// A whole number with a comma between groups of three digits: 1,234,567.
std::string GroupedDigits(std::uint64_t n);

// Candidates per second over `elapsed`; none while less than
// kShortestRateTime has passed (the first figures would jump about).
inline constexpr std::chrono::milliseconds kShortestRateTime{500};
std::optional<double> TriedPerSecond(std::uint64_t tried, std::chrono::steady_clock::duration elapsed);

// "已试 1,234,567（每秒 190,000）", or "已试 1,234,567" without a rate (GBK).
// The rate is rounded to a whole number.
std::string TriedCaption(std::uint64_t tried, std::optional<double> per_second);

// The same for a screen reader, in words: "已试公式 1,234,567 个，每秒
// 190,000 个" (GBK).
std::string TriedAccessibleName(std::uint64_t tried, std::optional<double> per_second);

}  // namespace lt
