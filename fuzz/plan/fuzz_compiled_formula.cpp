// Compares the compiled plan formula with the text path. The input is a
// draw (five bytes, most of them read as digits), a count and the formula.
// With the draw's digits, the compiled value must equal Evaluate of the
// formula with the digits put in, PlanFormula::Digits must equal
// MakePlanDigits and DigitSet the set of those digits; the draw as given
// (which may hold letters, delimiters or other bytes) must give the same
// as MakePlanDigits too, and so must an object that has walked many draws
// of the formula before (and keeps what it computed).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "expr/compiled_formula.h"
#include "expr/expression_evaluator.h"
#include "plan/plan_digits.h"
#include "plan/plan_type.h"
#include "plan/plan_value_memo.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  // Bytes below 0xF0 give a digit; the others one of a few bytes that must
  // not reach the compiled form (letters, delimiters, a double-byte lead).
  static constexpr char kOdd[] = "aBeE+\" .(\x81\xA3-Dc\t,";
  std::string raw_draw(5, '0');
  std::string digit_draw(5, '0');
  for (std::size_t i = 0; i < 5; ++i) {
    digit_draw[i] = static_cast<char>('0' + data[i] % 10);
    raw_draw[i] = data[i] < 0xF0 ? digit_draw[i] : kOdd[data[i] & 0x0F];
  }
  // Draws shorter than five characters.
  if (data[5] >= 0xF0) raw_draw.resize(data[5] & 0x03);
  const int count = static_cast<int>(data[5] % 16) - 2;
  const std::string_view formula(reinterpret_cast<const char*>(data) + 6, size - 6);

  const lt::PlanFormula plan(formula);
  lt::CompiledFormula compiled(formula);
  if (compiled.compiled()) {
    lt::ExpressionEvaluator evaluator;
    const std::string expected = evaluator.Evaluate(lt::SubstituteDrawDigits(formula, digit_draw));
    Check(compiled.Evaluate(digit_draw.data()) == expected);
  }
  const std::string digits = lt::MakePlanDigits(formula, digit_draw, count);
  Check(plan.Digits(digit_draw, count) == digits);
  Check(plan.DigitSet(digit_draw, count) == lt::PlanDigitSet(digits));
  if (plan.compiled()) {
    // One object on a long walk: past the warm-up (other draws), the draw's
    // plan is made once and then taken from what the object kept.
    static lt::PlanFormula walked{std::string_view{}};
    walked.Reset(formula);
    std::string other = digit_draw;
    for (std::uint32_t i = 0; i < lt::PlanValueMemo::kWarmUp; ++i) {
      other[i % 5] = static_cast<char>('0' + (i * 7 + data[i % 5]) % 10);
      static_cast<void>(walked.DigitSet(other, count));
    }
    Check(walked.Digits(digit_draw, count) == digits);
    Check(walked.Digits(digit_draw, count) == digits);
    Check(walked.DigitSet(digit_draw, count) == lt::PlanDigitSet(digits));
  }
  if (raw_draw != digit_draw) {
    const std::string raw_digits = lt::MakePlanDigits(formula, raw_draw, count);
    Check(plan.Digits(raw_draw, count) == raw_digits);
    Check(plan.DigitSet(raw_draw, count) == lt::PlanDigitSet(raw_digits));
  }
  return 0;
}
