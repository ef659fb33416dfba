// What a draw is and the one order of draws the whole program uses: the
// history loader, the live monitor, the import and the export agree on it.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/draw_record.h"

namespace lt {

// The longest issue, in bytes.
inline constexpr std::size_t kMaxIssueBytes = 32;

// An issue is 1 to kMaxIssueBytes printable ASCII characters other than
// blanks, quotes and commas. The loader, the live monitor and the import
// accept exactly these, so an exported history always imports back.
bool IsDrawIssue(std::string_view issue);

// A draw code is exactly five digits (commas already removed).
bool IsDrawCode(std::string_view code);

// A full draw time "YYYY-MM-DD HH:MM[:SS]" (the date's separators may also be
// "/" or "."; a "T" may stand for the blank) as one number that grows with
// the time: seconds counted from year 0 in a calendar of 12 months of 31 days,
// which orders exactly like the time. None for anything else, a time without
// a date included (it cannot order draws of different days).
std::optional<std::int64_t> DrawTimeKey(std::string_view full_time);

// The order of two draws: less when `a` was drawn before `b`. By the full
// draw time where both have one; otherwise, for issues of the same length
// made only of digits and dashes, by the issue as text. None when neither
// rule applies (the two cannot be ordered). Equal issues are equivalent.
std::optional<std::strong_ordering> OrderDraws(const DrawRecord& a, const DrawRecord& b);

}  // namespace lt
