// Compiling a formula with digit letters: finding the letters, cutting the
// tokens once, recording the reduction's operations, and replaying them.
#include "expr/compiled_formula.h"

#include <cassert>
#include <charconv>
#include <cmath>

#include "base/conversions.h"
#include "expr/expression_evaluator.h"
#include "expr/tokenizer.h"

namespace lt {
namespace {

// The first byte of the stand-in text of a register during the trace; no
// operator text begins with it, and every other token gets a stand-in.
constexpr char kMarker = '\x01';

inline bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The letter (0 = A ... 4 = E) a byte stands for, or -1.
inline int LetterIndex(char c) {
  if (c >= 'A' && c <= 'E') return c - 'A';
  if (c >= 'a' && c <= 'e') return c - 'a';
  return -1;
}

// Normalising leaves such a text unchanged (no double-byte character, space,
// tab or double quote).
bool NormalisingIsIdentity(std::string_view text) {
  for (char c : text) {
    if (IsHigh(c) || c == ' ' || c == '\t' || c == '"') return false;
  }
  return true;
}

// NumberText(x) into `out`, reusing its storage; whole numbers (most
// values) without a text in between.
void AssignNumberText(double x, std::string& out) {
  if (x != 0 && std::fabs(x) < 1e13 && std::trunc(x) == x) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(x));
    out.assign(buf, r.ptr);
    return;
  }
  out = NumberText(x);
}

std::string MarkerText(std::uint32_t r) {
  char text[16];
  text[0] = kMarker;
  const auto end = std::to_chars(text + 1, text + sizeof text, r);
  return std::string(text, end.ptr);
}

}  // namespace

namespace {

// The 13 significant digits m of a non-whole x with 1e-9 <= |x| < 1e13, as
// DoubleToText writes them, and the scale k with m ~ |x| 10^k; false where
// this cannot be told without writing the text. For such x the scale 10^k
// (k <= 21) is exact, y = |x| 10^k is off by at most 0.001 and m = y
// rounded. Near a half (a tie or too close to tell) and near a decade the
// answer is false.
bool SignificantDigits(double x, std::int64_t* m, int* k) {
  const double a = std::fabs(x);
  if (!(a >= 1e-9 && a < 1e13)) return false;
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
                                       1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21};
  // The decade of a by comparison (log10 costs more than the rest): e with
  // 10^e <= a < 10^(e+1), up to the rounding of the powers, which only
  // matters next to a decade, where the check below gives up.
  static constexpr double kDecades[] = {1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2,
                                        1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12};
  int e = a >= 1.0 ? 0 : -9;
  while (e < 12 && a >= kDecades[e + 9]) ++e;
  const int scale = 12 - e;
  if (scale < 0 || scale > 21) return false;
  const double y = a * kPowers[scale];
  if (!(y >= 1.000001e12 && y < 9.99999e12)) return false;
  const double whole = std::floor(y);
  const double fraction = y - whole;
  if (std::fabs(fraction - 0.5) <= 0.01) return false;
  *m = static_cast<std::int64_t>(fraction > 0.5 ? whole + 1 : whole);
  *k = scale;
  return true;
}

}  // namespace

double RoundTripNumber(double x) {
  if (x == 0) return 0.0;  // "0"
  // A whole number below 1e13 is written as that integer and read back
  // exactly.
  if (std::fabs(x) < 1e13 && std::trunc(x) == x) return x;
  // Otherwise the text holds the 13 significant digits m of x and reads back
  // as the double nearest to m / 10^k: a correctly rounded division of exact
  // operands. Where the digits cannot be told so, the text is written and
  // read.
  std::int64_t m = 0;
  int k = 0;
  if (SignificantDigits(x, &m, &k)) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
                                         1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21};
    const double value = static_cast<double>(m) / kPowers[k];
    return x < 0 ? -value : value;
  }
  return TextToNumber(DoubleToText(x));
}

std::string NumberText(double x) {
  std::int64_t m = 0;
  int k = 0;
  // Whole numbers and the values whose digits cannot be told without it go
  // the way DoubleToText goes; the rest skip its general conversion, which
  // costs most of a quotient's plan.
  if (x == 0 || !(std::fabs(x) < 1e13) || std::trunc(x) == x || !SignificantDigits(x, &m, &k)) {
    return DoubleToText(x);
  }
  char digits[13];
  for (int i = 12; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + m % 10);
    m /= 10;
  }
  return FormatSignificant(x < 0, digits, 13, 12 - k);
}

// Runs the evaluator's own reduction on stand-in values: every value, name
// and function call token carries the marker of a register, and each
// operation the reduction applies is recorded as an instruction writing a
// new register. The reduction never reads a value's text to decide what to
// do next, so the recorded program is the same for every digit assignment.
class FormulaTracer final : public ExpressionEvaluator {
 public:
  explicit FormulaTracer(CompiledFormula& formula) : formula_(formula) {}

  bool failed() const { return failed_; }

  // The register a token or parameter text stands for.
  std::uint32_t Decode(std::string_view text) {
    if (!text.empty() && text[0] == kMarker) {
      // The marker's number as MarkerText wrote it (what strtoul reads of
      // it: the digits up to the first other byte).
      std::uint32_t r = 0;
      for (std::size_t i = 1; i < text.size() && IsDigit(text[i]); ++i) {
        r = r * 10 + static_cast<std::uint32_t>(text[i] - '0');
      }
      return r;
    }
    return formula_.ConstantRegister(text);
  }

  void ApplyOperator(std::string_view op) override {
    using Op = CompiledFormula::Op;
    std::string lower;
    for (char c : op) {
      if (c >= 'A' && c <= 'Z') {
        lower = ToLowerCase(op);
        op = lower;
        break;
      }
    }
    Op code;
    int arity = 2;
    if (op == "*") {
      code = Op::Multiply;
    } else if (op == "/") {
      code = Op::Divide;
    } else if (op == "\\") {
      code = Op::IntegerDivide;
    } else if (op == "%") {
      code = Op::Remainder;
    } else if (op == "+") {
      code = Op::Add;
    } else if (op == "-") {
      code = Op::Subtract;
    } else if (op == "$") {
      code = Op::Join;
    } else if (op == "<") {
      code = Op::Less;
    } else if (op == ">") {
      code = Op::Greater;
    } else if (op == "!") {
      code = Op::Not;
      arity = 1;
    } else if (op == "!-") {
      code = Op::Negate;
      arity = 1;
    } else if (op == "==") {
      code = Op::Equal;
    } else if (op == "!=") {
      code = Op::NotEqual;
    } else if (op == "<=") {
      code = Op::LessEqual;
    } else if (op == ">=") {
      code = Op::GreaterEqual;
    } else if (op == "?=") {
      code = Op::StartsWith;
    } else if (op == "&&") {
      code = Op::And;
    } else if (op == "||") {
      code = Op::Or;
    } else {
      return;  // a name, a function or "=": nothing is stored
    }
    // Every operation of the reduction gets its operands; if one did not,
    // the parameter error would follow, which this form does not model.
    if (ParameterCount() < arity) {
      failed_ = true;
      return;
    }
    CompiledFormula::Instruction in{};
    in.op = code;
    in.a = Decode(GetParameter(1));
    in.b = arity == 2 ? Decode(GetParameter(2)) : in.a;
    CompiledFormula::Register r;
    r.form = CompiledFormula::Form::Number;
    in.dst = formula_.AddRegister(std::move(r));
    formula_.program_.push_back(in);
    SetResult(MarkerText(in.dst));
  }

 private:
  CompiledFormula& formula_;
  bool failed_ = false;
};

CompiledFormula::CompiledFormula(std::string_view formula) { Compile(formula); }

void CompiledFormula::Reset(std::string_view formula) {
  compiled_ = false;
  letters_used_ = 0;
  registers_.clear();
  slots_.clear();
  weights_.clear();
  literals_.clear();
  program_.clear();
  result_ = 0;
  digits_ = nullptr;
  Compile(formula);
}

std::uint32_t CompiledFormula::AddRegister(Register r) {
  registers_.push_back(std::move(r));
  return static_cast<std::uint32_t>(registers_.size() - 1);
}

std::uint32_t CompiledFormula::ConstantRegister(std::string_view text) {
  Register reg;
  reg.form = Form::Constant;
  reg.text.assign(text.data(), text.size());
  reg.number = TextToNumber(reg.text);
  reg.has_number = true;
  reg.has_text = true;
  return AddRegister(std::move(reg));
}

std::uint32_t CompiledFormula::LiteralRegister(std::string_view text, std::size_t start,
                                               const std::vector<std::size_t>& slot_offsets,
                                               const std::vector<std::uint8_t>& slot_letters, std::size_t& next) {
  Register reg;
  reg.form = Form::Literal;
  reg.text.assign(text.data(), text.size());
  reg.first_slot = static_cast<std::uint32_t>(slots_.size());
  while (next < slot_offsets.size() && slot_offsets[next] < start) ++next;
  for (; next < slot_offsets.size() && slot_offsets[next] < start + text.size(); ++next) {
    slots_.push_back(Slot{static_cast<std::uint32_t>(slot_offsets[next] - start), slot_letters[next]});
    weights_.push_back(0);
    letters_used_ |= 1u << slot_letters[next];
  }
  reg.slot_count = static_cast<std::uint32_t>(slots_.size()) - reg.first_slot;
  if (reg.slot_count == 0) return ConstantRegister(text);

  // A run of at most fifteen digits from the first byte, ended by the end of
  // the text or a byte that cannot continue a number, reads as an integer.
  std::size_t n = 0;
  while (n < text.size() && IsDigit(text[n])) ++n;
  if (n >= 1 && n <= 15) {
    const bool ends = n == text.size() || !(text[n] == '.' || text[n] == 'e' || text[n] == 'E' || text[n] == 'd' ||
                                            text[n] == 'D' || IsHigh(text[n]));
    if (ends) {
      reg.linear = true;
      std::string fixed(text.substr(0, n));
      for (std::uint32_t s = reg.first_slot; s < slots_.size(); ++s) {
        if (slots_[s].offset < n) {
          fixed[slots_[s].offset] = '0';
          std::int64_t weight = 1;
          for (std::size_t p = slots_[s].offset + 1; p < n; ++p) weight *= 10;
          weights_[s] = weight;
        }
      }
      for (char c : fixed) reg.base = reg.base * 10 + (c - '0');
    }
  }
  const std::uint32_t r = AddRegister(std::move(reg));
  literals_.push_back(r);
  return r;
}

void CompiledFormula::Compile(std::string_view formula) {
  // The letters that stand on their own: a byte of 0x80 or above and the
  // byte after it form one character.
  std::vector<std::size_t>& positions = positions_;
  std::vector<std::uint8_t>& letters = letters_;
  positions.clear();
  letters.clear();
  for (std::size_t i = 0; i < formula.size();) {
    if (IsHigh(formula[i]) && i + 1 < formula.size()) {
      i += 2;
      continue;
    }
    const int letter = LetterIndex(formula[i]);
    if (letter >= 0) {
      positions.push_back(i);
      letters.push_back(static_cast<std::uint8_t>(letter));
    }
    ++i;
  }

  // The text with each letter's index as its digit stands for every
  // assignment: the steps below treat all digits alike.
  std::string& text = text_;
  text.assign(formula.data(), formula.size());
  for (std::size_t k = 0; k < positions.size(); ++k) text[positions[k]] = static_cast<char>('0' + letters[k]);

  std::vector<std::size_t>& offsets = offsets_;
  offsets.assign(positions.begin(), positions.end());
  if (!NormalisingIsIdentity(text)) {
    // Find where the digits end up by normalising a second text whose digits
    // are all 9: exactly the digit positions differ, in the same order.
    std::string nines(formula);
    for (std::size_t pos : positions) nines[pos] = '9';
    ExpressionEvaluator evaluator;
    std::string normal = evaluator.Preprocess(text, false);
    const std::string normal_nines = evaluator.Preprocess(nines, false);
    if (normal.size() != normal_nines.size()) return;
    offsets.clear();
    for (std::size_t i = 0; i < normal.size(); ++i) {
      if (normal[i] == normal_nines[i]) continue;
      const std::size_t k = offsets.size();
      if (k >= letters.size() || normal[i] != '0' + letters[k] || normal_nines[i] != '9') return;
      offsets.push_back(i);
    }
    if (offsets.size() != letters.size()) return;
    text = std::move(normal);
  }

  TokenList& tokens = tokens_;
  std::vector<std::size_t>& starts = starts_;
  tokens.clear();
  starts.clear();
  tokens.reserve(text.size() / 2 + 4);
  starts.reserve(text.size() / 2 + 4);
  CutTokens(text, tokens, &starts);
  registers_.reserve(tokens.size() * 2 + 4);
  slots_.reserve(offsets.size());
  weights_.reserve(offsets.size());
  literals_.reserve(tokens.size());
  // Token texts lie in the text in token order; `next` walks the digits.
  std::size_t next = 0;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    Token& t = tokens[k];
    if (t.kind == TokenKind::Operator) continue;
    if (!t.text.empty() && text.compare(starts[k], t.text.size(), t.text) != 0) return;
    t.text = MarkerText(LiteralRegister(t.text, starts[k], offsets, letters, next));
  }

  FormulaTracer tracer(*this);
  const std::string value = tracer.Compute(tokens);
  if (tracer.failed()) return;
  // On an expression error the reduction returns the empty text.
  result_ = tracer.Decode(value);
  compiled_ = true;
}

void CompiledFormula::SetNumber(std::uint32_t r, double raw) {
  Register& reg = registers_[r];
  reg.form = Form::Number;
  reg.raw = raw;
  reg.has_number = false;
  reg.has_text = false;
}

void CompiledFormula::SetText(std::uint32_t r, std::string_view text) {
  Register& reg = registers_[r];
  reg.form = Form::Text;
  reg.text.assign(text.data(), text.size());
  reg.has_text = true;
  reg.has_number = false;
}

void CompiledFormula::SetTruth(std::uint32_t r, bool truth) {
  Register& reg = registers_[r];
  reg.form = Form::Text;
  reg.text.assign(1, truth ? '1' : '0');
  reg.has_text = true;
  reg.number = truth ? 1.0 : 0.0;
  reg.has_number = true;
}

const std::string& CompiledFormula::Text(std::uint32_t r) {
  Register& reg = registers_[r];
  if (!reg.has_text) {
    if (reg.form == Form::Literal) {
      for (std::uint32_t s = reg.first_slot; s < reg.first_slot + reg.slot_count; ++s) {
        reg.text[slots_[s].offset] = digits_[slots_[s].letter];
      }
    } else {
      AssignNumberText(reg.raw, reg.text);
    }
    reg.has_text = true;
  }
  return reg.text;
}

double CompiledFormula::Number(std::uint32_t r) {
  Register& reg = registers_[r];
  if (!reg.has_number) {
    reg.number = reg.form == Form::Number ? RoundTripNumber(reg.raw) : TextToNumber(Text(r));
    reg.has_number = true;
  }
  return reg.number;
}

void CompiledFormula::Run(const Instruction& in) {
  switch (in.op) {
    case Op::Negate:
      SetNumber(in.dst, -Number(in.a));
      return;
    case Op::Multiply: {
      const double a = Number(in.a);
      SetNumber(in.dst, a * Number(in.b));
      return;
    }
    case Op::Divide:
    case Op::IntegerDivide:
    case Op::Remainder: {
      // A divisor within the tolerance of zero stores nothing: the result
      // keeps the empty text it was cleared to.
      const double b = Number(in.b);
      if (std::fabs(b) <= kCompareTolerance) {
        SetText(in.dst, {});
        return;
      }
      const double a = Number(in.a);
      if (in.op == Op::Divide) {
        SetNumber(in.dst, a / b);
      } else if (in.op == Op::IntegerDivide) {
        SetNumber(in.dst, lt::IntegerDivide(a, b));
      } else {
        SetNumber(in.dst, lt::Remainder(a, b));
      }
      return;
    }
    case Op::Add: {
      const double a = Number(in.a);
      SetNumber(in.dst, a + Number(in.b));
      return;
    }
    case Op::Subtract: {
      const double a = Number(in.a);
      SetNumber(in.dst, a - Number(in.b));
      return;
    }
    case Op::Join: {
      std::string& out = registers_[in.dst].text;
      out = Text(in.a);
      out += Text(in.b);
      registers_[in.dst].form = Form::Text;
      registers_[in.dst].has_text = true;
      registers_[in.dst].has_number = false;
      return;
    }
    case Op::Less: {
      const double a = Number(in.a);
      SetTruth(in.dst, a - Number(in.b) < -kCompareTolerance);
      return;
    }
    case Op::Greater: {
      const double a = Number(in.a);
      SetTruth(in.dst, a - Number(in.b) > kCompareTolerance);
      return;
    }
    case Op::LessEqual: {
      const double a = Number(in.a);
      SetTruth(in.dst, a - Number(in.b) <= kCompareTolerance);
      return;
    }
    case Op::GreaterEqual: {
      const double a = Number(in.a);
      SetTruth(in.dst, !(a - Number(in.b) < -kCompareTolerance));
      return;
    }
    case Op::Equal:
      SetTruth(in.dst, Text(in.a) == Text(in.b));
      return;
    case Op::NotEqual:
      SetTruth(in.dst, Text(in.a) != Text(in.b));
      return;
    case Op::StartsWith:
      SetTruth(in.dst, lt::StartsWith(Text(in.a), Text(in.b)));
      return;
    case Op::And:
      SetTruth(in.dst, Text(in.a) == "1" && Text(in.b) == "1");
      return;
    case Op::Or:
      SetTruth(in.dst, Text(in.a) == "1" || Text(in.b) == "1");
      return;
    case Op::Not:
      SetTruth(in.dst, Text(in.a) == "0");
      return;
  }
}

std::string_view CompiledFormula::Evaluate(const char* digits) {
  assert(compiled());
  digits_ = digits;
  for (std::uint32_t r : literals_) {
    Register& reg = registers_[r];
    reg.has_text = false;
    reg.has_number = reg.linear;
    if (reg.linear) {
      std::int64_t v = reg.base;
      for (std::uint32_t s = reg.first_slot; s < reg.first_slot + reg.slot_count; ++s) {
        v += weights_[s] * (digits[slots_[s].letter] - '0');
      }
      reg.number = static_cast<double>(v);
    }
  }
  for (const Instruction& in : program_) Run(in);
  return Text(result_);
}

}  // namespace lt
