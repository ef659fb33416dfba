// A formula whose letters A to E (any case) stand for digits, analysed once
// and then evaluated for any number of digit assignments.
//
// The result for digits d is byte for byte Evaluate of the text in which
// every letter A to E that stands on its own (not the trail byte of a
// double-byte character) is replaced by its digit. The analysis relies on
// what the evaluator does with such a text:
//  - a digit in place of a letter changes no token boundary and no token
//    kind (a letter and a digit are both non-delimiters, and a run that
//    starts with one of these letters now starts with a digit, whatever the
//    digit);
//  - normalising never removes, moves or rewrites a digit;
//  - the reduction's passes depend on the kinds and operator texts of the
//    tokens only, never on the value texts.
// So the tokens are cut once, the reduction is run once on stand-in values
// to record the operations it applies (a straight-line program over value
// registers), and each evaluation replays the program on the literals with
// the digits put in. Arithmetic keeps doubles between operations, rounded
// to what the text written by DoubleToText reads back as, and writes text
// only where a text is needed.
//
// Where the analysis cannot show its form exact, the object is not
// compiled (compiled() is false) and the caller takes the text path.
//
// One object is used by one thread at a time: Evaluate writes scratch
// registers inside the object. Objects share nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expr/token.h"

namespace lt {

class CompiledFormula {
 public:
  explicit CompiledFormula(std::string_view formula);

  // Compiles another formula in place of the current one, as a new object
  // made from it would be; the storage of the previous one is kept for it,
  // so a thread that compiles one candidate after another allocates next to
  // nothing per formula.
  void Reset(std::string_view formula);

  // False when the formula's form could not be compiled exactly.
  bool compiled() const { return compiled_; }
  // Bit i set when letter i (0 = A ... 4 = E) stands somewhere for a digit.
  unsigned letters_used() const { return letters_used_; }

  // The formula's value with letter i replaced by digits[i], each '0' to '9'
  // (only the letters in letters_used() are read). Requires compiled(). The
  // view stays valid until the next call.
  std::string_view Evaluate(const char* digits);

 private:
  enum class Op : std::uint8_t {
    Negate,
    Multiply,
    Divide,
    IntegerDivide,
    Remainder,
    Add,
    Subtract,
    Join,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Equal,
    NotEqual,
    StartsWith,
    And,
    Or,
    Not,
  };

  // What a register holds during one evaluation.
  enum class Form : std::uint8_t {
    Constant,  // text and number fixed at compile time
    Literal,   // a literal's text with the digits put in (template below)
    Number,    // the text DoubleToText(raw) writes
    Text,      // a text built by an operation
  };

  struct Slot {
    std::uint32_t offset;  // byte in the literal's text
    std::uint8_t letter;   // 0 = A ... 4 = E
  };

  struct Register {
    Form form = Form::Constant;
    bool has_number = false;
    bool has_text = false;
    double raw = 0;     // Number: the value the operation computed
    double number = 0;  // TextToNumber of the text, once known
    std::string text;   // the text, once known
    // Literal: slots_[first_slot, first_slot + slot_count) are its digits.
    std::uint32_t first_slot = 0;
    std::uint32_t slot_count = 0;
    // Literal read as a number without its text: a run of at most fifteen
    // digits and slots followed by a byte that ends a number; the number is
    // base + the sum of weight x digit over its slots.
    bool linear = false;
    std::int64_t base = 0;
  };

  struct Instruction {
    Op op;
    std::uint32_t a;
    std::uint32_t b;
    std::uint32_t dst;
  };

  friend class FormulaTracer;

  void Compile(std::string_view formula);
  std::uint32_t AddRegister(Register r);
  std::uint32_t ConstantRegister(std::string_view text);
  // A register for a token text that begins at `start` of the cut text; the
  // digit positions from slot_offsets[next] on that fall in it become its
  // slots, and `next` moves past them.
  std::uint32_t LiteralRegister(std::string_view text, std::size_t start, const std::vector<std::size_t>& slot_offsets,
                                const std::vector<std::uint8_t>& slot_letters, std::size_t& next);

  double Number(std::uint32_t r);
  const std::string& Text(std::uint32_t r);
  void SetNumber(std::uint32_t r, double raw);
  void SetText(std::uint32_t r, std::string_view text);
  void SetTruth(std::uint32_t r, bool truth);
  void Run(const Instruction& in);

  bool compiled_ = false;
  unsigned letters_used_ = 0;
  std::vector<Register> registers_;
  std::vector<Slot> slots_;
  std::vector<std::int64_t> weights_;  // per slot, for linear literals
  std::vector<std::uint32_t> literals_;  // registers of Form::Literal
  std::vector<Instruction> program_;
  std::uint32_t result_ = 0;
  const char* digits_ = nullptr;  // of the evaluation in progress

  // Compile's working lists, kept between Resets for their storage only.
  std::vector<std::size_t> positions_;
  std::vector<std::uint8_t> letters_;
  std::vector<std::size_t> offsets_;
  std::vector<std::size_t> starts_;
  TokenList tokens_;
  std::string text_;
};

// TextToNumber(DoubleToText(x)): the number the text of a computed value
// reads back as.
double RoundTripNumber(double x);

// DoubleToText(x), byte for byte, without its general conversion where the
// digits can be told more cheaply (most quotients).
std::string NumberText(double x);

}  // namespace lt
