// Turns a plan formula and one draw into the plan digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "expr/compiled_formula.h"
#include "plan/plan_value_memo.h"

namespace lt {

// The letters A to E (any case) stand for characters 1 to 5 of the draw code;
// the result is max(count, 0) decimal digits in ascending order.
std::string MakePlanDigits(std::string_view formula, std::string_view draw_code, int count);

// The expression MakePlanDigits evaluates: for the letters A to E in turn,
// every occurrence (any case, not inside a double-byte character) replaced by
// character 1 to 5 of the draw; a letter without its character is removed.
std::string SubstituteDrawDigits(std::string_view formula, std::string_view draw);

// One formula's plan digits for many draws: the formula is analysed once and
// each draw only puts its digits in. Digits(draw, count) gives exactly
// MakePlanDigits(formula, draw, count) for every draw and count. A formula
// whose form could not be compiled, and a draw that does not hold a digit
// for every letter the formula uses, take the text path.
//
// One object is used by one thread at a time, also through the const
// Digits (it writes the compiled form's scratch registers); give each
// thread its own object.
class PlanFormula {
 public:
  explicit PlanFormula(std::string_view formula) : PlanFormula(formula, true) {}
  // One whose every call takes the text path (MakePlanDigits): the yardstick
  // the compiled form is measured and checked against.
  static PlanFormula TextPath(std::string_view formula) { return PlanFormula(formula, false); }

  std::string Digits(std::string_view draw_code, int count) const;
  // PlanDigitSet(Digits(draw_code, count)) without writing the digits: what
  // a walk that only tests its plans needs.
  std::uint16_t DigitSet(std::string_view draw_code, int count) const;

  // Takes another formula in place of this one, as PlanFormula(formula)
  // (or TextPath) would, keeping the storage of the compiled form: for a
  // thread that judges one formula after another.
  void Reset(std::string_view formula) {
    formula_.assign(formula.data(), formula.size());
    if (compile_) compiled_.Reset(formula);
    memo_.Forget();
  }

  // False when every call takes the text path.
  bool compiled() const { return compile_ && compiled_.compiled(); }
  const std::string& formula() const { return formula_; }

 private:
  PlanFormula(std::string_view formula, bool compile);
  // The digits of the plan the compiled form makes: bit d of *digits_kept
  // for each digit 1 to 9 among them (bit 0 for a kept 0), and the number of
  // 0s. False when the compiled form cannot make this plan (the formula is
  // not compiled, or a letter it uses has no digit in the draw).
  bool KeptDigits(std::string_view draw_code, int count, unsigned* digits_kept, std::size_t* zeros) const;

  std::string formula_;
  bool compile_ = true;
  mutable CompiledFormula compiled_;
  // The values' parts of the plans, for a long walk of this formula.
  mutable PlanValueMemo memo_;
};

}  // namespace lt
