// Plan digits from a formula and one draw: the draw's digits stand in for the
// letters A to E, the formula's value gives the first digits, the draw's own
// digits and then 0 to 9 fill up.
#include "plan/plan_digits.h"

#include <array>
#include <cstdint>
#include <string>

#include "base/ascii_case.h"
#include "base/conversions.h"
#include "expr/expression_evaluator.h"
#include "plan/plan_type.h"

namespace lt {

std::string SubstituteDrawDigits(std::string_view formula, std::string_view draw) {
  bool ascii = true;
  for (char c : formula) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  // A draw character that is itself one of the letters would be replaced again
  // by a later letter; only then does the order of the replacements matter.
  bool draw_holds_letter = false;
  for (std::size_t i = 0; i < 5 && i < draw.size(); ++i) {
    const char c = AsciiLower(draw[i]);
    if (c >= 'a' && c <= 'e') draw_holds_letter = true;
  }
  if (ascii && !draw_holds_letter) {
    std::string out;
    out.reserve(formula.size());
    for (char c : formula) {
      const char lower = AsciiLower(c);
      if (lower >= 'a' && lower <= 'e') {
        const auto index = static_cast<std::size_t>(lower - 'a');
        if (index < draw.size()) out.push_back(draw[index]);
      } else {
        out.push_back(c);
      }
    }
    return out;
  }
  // General case: one case-insensitive replacement per letter, in order,
  // stepping over double-byte characters.
  std::string out(formula);
  static constexpr std::array<const char*, 5> kLetters = {"A", "B", "C", "D", "E"};
  for (std::size_t i = 0; i < kLetters.size(); ++i) {
    const std::string_view by = i < draw.size() ? draw.substr(i, 1) : std::string_view();
    out = ReplaceAll(out, kLetters[i], by, /*case_sensitive=*/false);
  }
  return out;
}

std::string MakePlanDigits(std::string_view formula, std::string_view draw_code, int count) {
  if (count <= 0) return {};
  const std::string expression = SubstituteDrawDigits(formula, draw_code);

  std::string value;
  {
    ExpressionEvaluator evaluator;
    value = evaluator.Evaluate(expression);
  }

  // Drop the decimal point, the exponent letter and the signs of minus.
  std::string scanned;
  scanned.reserve(value.size() + draw_code.size() + 10);
  for (char c : value) {
    if (c != '.' && c != 'e' && c != 'E' && c != '-') scanned.push_back(c);
  }
  scanned.append(draw_code.data(), draw_code.size());
  scanned += "0123456789";

  // Distinct bytes in order of first occurrence, the first `count` of them.
  std::array<bool, 256> seen{};
  std::string kept;
  for (char c : scanned) {
    if (kept.size() >= static_cast<std::size_t>(count)) break;
    auto& s = seen[static_cast<unsigned char>(c)];
    if (!s) {
      s = true;
      kept.push_back(c);
    }
  }

  // Each kept character read as a number (non-digits read as 0), positions
  // beyond the kept characters as 0; sorted ascending.
  std::array<std::size_t, 10> tally{};
  tally[0] = static_cast<std::size_t>(count) - kept.size();
  for (char c : kept) {
    const int digit = TruncateToInteger(TextToNumber(std::string_view(&c, 1)));
    tally[static_cast<std::size_t>(digit >= 0 && digit <= 9 ? digit : 0)]++;
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(count));
  for (int d = 0; d <= 9; ++d) {
    const std::string digit = IntToText(d);
    for (std::size_t n = 0; n < tally[static_cast<std::size_t>(d)]; ++n) out += digit;
  }
  return out;
}

PlanFormula::PlanFormula(std::string_view formula, bool compile)
    : formula_(formula), compile_(compile), compiled_(compile ? formula : std::string_view{}) {}

bool PlanFormula::KeptDigits(std::string_view draw_code, int count, unsigned* digits_kept_out,
                             std::size_t* zeros_out) const {
  // The letters the formula uses take the draw's characters 1 to 5; the
  // compiled form needs a digit for each of them.
  char digits[5] = {'0', '0', '0', '0', '0'};
  if (!compiled()) return false;
  const unsigned used = compiled_.letters_used();
  for (std::size_t i = 0; i < 5; ++i) {
    if ((used & (1u << i)) == 0) continue;
    if (i < draw_code.size() && draw_code[i] >= '0' && draw_code[i] <= '9') {
      digits[i] = draw_code[i];
    } else {
      return false;
    }
  }
  // As MakePlanDigits: the value without ".", "e", "E" and "-", then the draw
  // code, then 0 to 9; the first `count` distinct bytes; each a digit or 0.
  // The kept bytes are distinct, so each digit 1 to 9 is kept at most once
  // and everything else adds a 0.
  const auto wanted = static_cast<std::size_t>(count);
  unsigned digits_kept = 0;       // bit d: the digit d is kept
  std::uint64_t others[4] = {};  // the other bytes kept, by byte value
  std::size_t zeros = 0;          // kept bytes that are not a digit 1 to 9
  std::size_t kept = 0;
  // True when c is kept (its first occurrence).
  auto keep = [&](char c) {
    if (c >= '0' && c <= '9') {
      const unsigned bit = 1u << (c - '0');
      if ((digits_kept & bit) != 0) return false;
      digits_kept |= bit;
      ++kept;
      if (c == '0') ++zeros;
      return true;
    }
    const auto b = static_cast<unsigned char>(c);
    const std::uint64_t bit = std::uint64_t{1} << (b & 63);
    if ((others[b >> 6] & bit) != 0) return false;
    others[b >> 6] |= bit;
    ++kept;
    ++zeros;
    return true;
  };
  // The value's part: the bytes it keeps, remembered for these digits.
  PlanValueMemo::Entry* memo = memo_.Find(used, digits, count);
  if (memo != nullptr && memo_.Filled(*memo)) {
    for (std::size_t i = 0; i < memo->size; ++i) keep(memo->bytes[i]);
  } else {
    const std::string_view value = compiled_.Evaluate(digits);
    char value_bytes[PlanValueMemo::kMaxBytes];
    for (std::size_t i = 0; i < value.size() && kept < wanted; ++i) {
      const char c = value[i];
      if (c != '.' && c != 'e' && c != 'E' && c != '-' && keep(c) && memo != nullptr) value_bytes[kept - 1] = c;
    }
    if (memo != nullptr) memo_.Fill(*memo, value_bytes, kept);
  }
  for (std::size_t i = 0; i < draw_code.size() && kept < wanted; ++i) keep(draw_code[i]);
  for (char c = '0'; c <= '9' && kept < wanted; ++c) keep(c);
  *digits_kept_out = digits_kept;
  *zeros_out = zeros + (wanted - kept);
  return true;
}

std::string PlanFormula::Digits(std::string_view draw_code, int count) const {
  if (count <= 0) return {};
  unsigned digits_kept = 0;
  std::size_t zeros = 0;
  if (!KeptDigits(draw_code, count, &digits_kept, &zeros)) return MakePlanDigits(formula_, draw_code, count);

  // Written into a buffer and made a text once: this runs for every plan of
  // every candidate the search walks.
  const auto wanted = static_cast<std::size_t>(count);
  constexpr std::size_t kBuffer = 32;
  if (wanted <= kBuffer) {
    char buffer[kBuffer];
    std::size_t n = 0;
    for (; n < zeros; ++n) buffer[n] = '0';
    for (unsigned d = 1; d <= 9; ++d) {
      if ((digits_kept & (1u << d)) != 0) buffer[n++] = static_cast<char>('0' + d);
    }
    return std::string(buffer, n);
  }
  std::string out(zeros, '0');
  for (unsigned d = 1; d <= 9; ++d) {
    if ((digits_kept & (1u << d)) != 0) out.push_back(static_cast<char>('0' + d));
  }
  return out;
}

std::uint16_t PlanFormula::DigitSet(std::string_view draw_code, int count) const {
  if (count <= 0) return 0;
  unsigned digits_kept = 0;
  std::size_t zeros = 0;
  if (!KeptDigits(draw_code, count, &digits_kept, &zeros)) {
    return PlanDigitSet(MakePlanDigits(formula_, draw_code, count));
  }
  // The 0s of the plan, whatever they stand for, are one digit of the set.
  return static_cast<std::uint16_t>((digits_kept & ~1u) | (zeros > 0 ? 1u : 0u));
}

}  // namespace lt
