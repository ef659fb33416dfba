// Plan digits from a formula and one draw: the draw's digits stand in for the
// letters A to E, the formula's value gives the first digits, the draw's own
// digits and then 0 to 9 fill up.
#include "plan/plan_digits.h"

#include <array>
#include <string>

#include "expr/conversions.h"
#include "expr/expression_evaluator.h"

namespace lt {
namespace {

// Replaces the letters A to E (any case) by characters 1 to 5 of the draw;
// a letter without its character is removed.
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

}  // namespace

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

}  // namespace lt
