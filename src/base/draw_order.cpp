/*
 * Checks issue and draw-code texts and orders draws. DrawTimeKey walks the time text with one
 * cursor that Number and Take advance, and OrderDraws compares draws by that key first, then by
 * issue text for same-length issues of digits and dashes.
 */
#include "base/draw_order.h"

#include <algorithm>
#include <array>

namespace lt {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads 1..max_digits digits at `p`; none when there is no digit.
std::optional<int> Number(std::string_view text, std::size_t& p, std::size_t max_digits) {
  // Reading stops after max_digits digits, so "20180" with a limit of 4 gives 2018 and leaves p at
  // 4; callers check what follows.
  const std::size_t from = p;
  int value = 0;
  while (p < text.size() && IsDigit(text[p]) && p - from < max_digits) value = value * 10 + (text[p++] - '0');
  if (p == from) return std::nullopt;
  return value;
}

bool Take(std::string_view text, std::size_t& p, std::string_view any_of) {
  if (p >= text.size() || any_of.find(text[p]) == std::string_view::npos) return false;
  ++p;
  return true;
}

bool DigitsAndDashes(std::string_view issue) {
  return std::all_of(issue.begin(), issue.end(), [](char c) { return IsDigit(c) || c == '-'; });
}

}  // namespace

bool IsDrawIssue(std::string_view issue) {
  if (issue.empty() || issue.size() > kMaxIssueBytes) return false;
  return std::all_of(issue.begin(), issue.end(),
                     [](char c) { return c > 0x20 && c < 0x7F && c != '"' && c != ','; });
}

bool IsDrawCode(std::string_view code) {
  return code.size() == 5 && std::all_of(code.begin(), code.end(), IsDigit);
}

std::optional<std::int64_t> DrawTimeKey(std::string_view text) {
  std::size_t p = 0;
  const std::optional<int> year = Number(text, p, 4);
  // The year must be exactly the first four bytes: "218-04-07" stops at p == 3 and fails.
  if (!year || p != 4) return std::nullopt;
  const char separator = text[p];
  if (!Take(text, p, "-/.")) return std::nullopt;
  const std::optional<int> month = Number(text, p, 2);
  // The month must be followed by the same separator as the year, so "2018-04/07" fails; at the
  // end of the text substr gives an empty view, which never matches.
  if (!month || text.substr(p, 1) != std::string_view(&separator, 1)) return std::nullopt;
  ++p;
  const std::optional<int> day = Number(text, p, 2);
  // One blank or "T" must follow the day; extra blanks after it are skipped.
  if (!day || !Take(text, p, " T")) return std::nullopt;
  while (p < text.size() && text[p] == ' ') ++p;
  const std::optional<int> hour = Number(text, p, 2);
  if (!hour || !Take(text, p, ":")) return std::nullopt;
  const std::optional<int> minute = Number(text, p, 2);
  if (!minute) return std::nullopt;
  int second = 0;
  if (Take(text, p, ":")) {
    const std::optional<int> s = Number(text, p, 2);
    if (!s) return std::nullopt;
    second = *s;
  }
  if (p != text.size()) return std::nullopt;
  // Day 31 passes in every month; the key only needs to order times, not check dates.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || second > 59) {
    return std::nullopt;
  }
  // Months count as 31 days, so no day or month overflows into the next field, e.g. 2018-04-07
  // gives (2018*12+3)*31+6 days.
  const std::int64_t days = (static_cast<std::int64_t>(*year) * 12 + (*month - 1)) * 31 + (*day - 1);
  return ((days * 24 + *hour) * 60 + *minute) * 60 + second;
}

std::optional<std::strong_ordering> OrderDraws(const DrawRecord& a, const DrawRecord& b) {
  if (a.issue == b.issue) return std::strong_ordering::equal;
  const std::optional<std::int64_t> ta = DrawTimeKey(a.full_time);
  const std::optional<std::int64_t> tb = DrawTimeKey(b.full_time);
  // Equal keys fall through to the issue rule.
  if (ta && tb && *ta != *tb) return *ta <=> *tb;
  // Equal lengths make text order match numeric order, e.g. "20180407-1256" < "20180407-1257".
  if (a.issue.size() == b.issue.size() && DigitsAndDashes(a.issue) && DigitsAndDashes(b.issue)) {
    return a.issue <=> b.issue;
  }
  return std::nullopt;
}

}  // namespace lt
