// The compiled plan formula against the text path (MakePlanDigits): hand
// picked formulas over several draws and counts, then random ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "expr/compiled_formula.h"
#include "base/conversions.h"
#include "expr/expression_evaluator.h"
#include "plan/plan_digits.h"
#include "plan/plan_type.h"

namespace lt {
namespace {

// Draws that put different digits in every letter, repeat digits, end in
// zeros, are short or hold no digit at some place.
const std::vector<std::string> kDraws = {"12345", "90876", "00000", "99999", "50505", "10000", "01234",
                                         "98765", "1234",  "",      "12a45", "1+345", "1\"345", "12 45"};
const std::vector<int> kCounts = {-3, 0, 1, 3, 5, 9, 10, 12};

struct FormulaCase {
  const char* formula;
  bool compiled;  // whether the form is expected to compile
};

void PrintTo(const FormulaCase& c, std::ostream* os) { *os << "'" << c.formula << "'"; }

class PlanFormulaTableTest : public ::testing::TestWithParam<FormulaCase> {};

bool IsDigitDraw(const std::string& draw) {
  if (draw.size() < 5) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    if (draw[i] < '0' || draw[i] > '9') return false;
  }
  return true;
}

// The compiled value equals Evaluate of the substituted text for every draw
// of digits, and the plan digits equal the text path's for every draw and
// count.
void ExpectSameAsTextPath(const std::string& text, const std::vector<std::string>& draws,
                          const std::vector<int>& counts) {
  const PlanFormula formula(text);
  CompiledFormula compiled(text);
  for (const std::string& draw : draws) {
    if (compiled.compiled() && IsDigitDraw(draw)) {
      ExpressionEvaluator evaluator;
      EXPECT_EQ(compiled.Evaluate(draw.data()), evaluator.Evaluate(SubstituteDrawDigits(text, draw)))
          << "formula '" << text << "' draw '" << draw << "'";
    }
    for (int count : counts) {
      const std::string expected = MakePlanDigits(text, draw, count);
      EXPECT_EQ(formula.Digits(draw, count), expected)
          << "formula '" << text << "' draw '" << draw << "' count " << count;
      // The digit set the search walks with, made without the digits.
      EXPECT_EQ(formula.DigitSet(draw, count), PlanDigitSet(expected))
          << "formula '" << text << "' draw '" << draw << "' count " << count;
    }
  }
}

TEST_P(PlanFormulaTableTest, MatchesTheTextPathForEveryDrawAndCount) {
  const FormulaCase& c = GetParam();
  EXPECT_EQ(PlanFormula(c.formula).compiled(), c.compiled);
  ExpectSameAsTextPath(c.formula, kDraws, kCounts);
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, PlanFormulaTableTest,
    ::testing::Values(
        // The default formula and the generator's shapes.
        FormulaCase{"ABC69+985*8D-EE2", true}, FormulaCase{"A3*7BC50-9E", true},
        FormulaCase{"4J6*G02HF42J/45F816420*6G02", true}, FormulaCase{"AJ6*G02", true},
        FormulaCase{"H1A/B0-C9+D*E", true}, FormulaCase{"AB/CD/E", true},
        // Letters next to digits join into one number; lower case is a letter.
        FormulaCase{"1A2", true}, FormulaCase{"a+b", true}, FormulaCase{"1a2*c", true}, FormulaCase{"A", true},
        FormulaCase{"E0000000000000000000*A", true}, FormulaCase{"A0000000000*A0000000000", true},
        // A letter starting a name run makes it a number; after another letter
        // it stays inside the name; exponent letters after digits.
        FormulaCase{"FA+1", true}, FormulaCase{"AF+1", true}, FormulaCase{"1e5+A", true}, FormulaCase{"1D5+1", true},
        FormulaCase{"Ae-5", true}, FormulaCase{"1.A5*B.2", true}, FormulaCase{"A.B.C", true}, FormulaCase{".A", true},
        // Every operator and level, brackets of each kind.
        FormulaCase{"A/0", true}, FormulaCase{"A/(B-B)+3", true}, FormulaCase{"A\\B+C%D", true},
        FormulaCase{"-A-B--C", true}, FormulaCase{"A$B+C", true}, FormulaCase{"A==B", true}, FormulaCase{"A!=B", true},
        FormulaCase{"A<B<C", true}, FormulaCase{"A>=B&&C<=D||E>1", true}, FormulaCase{"!A*5", true},
        FormulaCase{"!(A<B)", true}, FormulaCase{"A?=B", true}, FormulaCase{"[A+B]*{C-D}", true},
        FormulaCase{"2*-A", true}, FormulaCase{"A*B*C*D*E*99999*99999*99999", true}, FormulaCase{"A/B/C/7", true},
        FormulaCase{"1/A", true}, FormulaCase{"A=5", true}, FormulaCase{"!!A", true}, FormulaCase{"A!B", true},
        FormulaCase{"1||A", true}, FormulaCase{"A&&1", true}, FormulaCase{"(A)", true}, FormulaCase{"(*A)", true},
        // Functions and names: worth the empty text, returned as written alone.
        FormulaCase{"max(A,B)+C", true}, FormulaCase{"fA(1)", true}, FormulaCase{"fA(", true}, FormulaCase{"f(*A)", true},
        FormulaCase{"f(A,,B)", true}, FormulaCase{"f(A,)", true}, FormulaCase{"xA", true}, FormulaCase{"g[A]", true},
        // String literals keep their content; letters inside are replaced.
        FormulaCase{"\"xyA\"", true}, FormulaCase{"\"A\"$B", true}, FormulaCase{"\"ab\"?=\"a\"", true},
        FormulaCase{"\"A B\"+1", true}, FormulaCase{"\"unclosed A", true}, FormulaCase{"A+\"", true},
        // Errors: no progress, stray brackets, empty formula.
        FormulaCase{"A-", true}, FormulaCase{"*A", true}, FormulaCase{"A,B", true}, FormulaCase{"A)", true},
        FormulaCase{"1+(A", true}, FormulaCase{"()", true}, FormulaCase{"(A", true}, FormulaCase{"((A)", true},
        FormulaCase{"", true}, FormulaCase{"+", true}, FormulaCase{"A.", true},
        // Spaces and tabs are removed; the digits move with them.
        FormulaCase{" A + B ", true}, FormulaCase{"A\t2", true}, FormulaCase{"1 A 2", true},
        // Double-byte characters: a trail byte 0x41-0x45 is no letter; full
        // width forms become ASCII only after the letters were replaced; a
        // full-width quote opens a string.
        FormulaCase{"\x81" "A+B", true}, FormulaCase{"A\x81" "B", true}, FormulaCase{"\xB0" "E" "C*2", true},
        FormulaCase{"\xA3\xC1+A", true}, FormulaCase{"\xA3\xB1" "A", true}, FormulaCase{"A\xA1\xA3" "5", true},
        FormulaCase{"\xA1\xB0" "A B\xA1\xB1+C", true}, FormulaCase{"\xA3\xA2" "A\xA3\xA2", true},
        FormulaCase{"\xA1\xA1" "A", true}, FormulaCase{"A\x81", true}, FormulaCase{"\x81", true},
        FormulaCase{"\xA3\xAB" "A", true}));

TEST(PlanFormulaTest, DrawsWithoutADigitForAUsedLetterTakeTheTextPath) {
  // B is used but the draw's character 2 is a letter or missing; the result
  // still equals the text path's (which replaces the inserted letter again).
  const PlanFormula formula("AB");
  EXPECT_EQ(formula.Digits("bd", 3), "000");
  EXPECT_EQ(formula.Digits("1", 3), MakePlanDigits("AB", "1", 3));
  // The unused letters' characters are not read.
  const PlanFormula only_a("A*7");
  EXPECT_EQ(only_a.Digits("3xyzw", 5), MakePlanDigits("A*7", "3xyzw", 5));
}

TEST(PlanFormulaTest, KnownDigits) {
  // The worked example: value 94557, draw 12345.
  const PlanFormula formula("ABC69+985*8D-EE2");
  EXPECT_EQ(formula.Digits("12345", 5), "14579");
  EXPECT_EQ(formula.Digits("12345", 12), "000123456789");
  EXPECT_EQ(formula.Digits("12345", 0), "");
  EXPECT_EQ(PlanFormula("A-").Digits("90876", 3), "089");
  // As digit sets: bit d for the digit d; the padding 0s are the digit 0.
  EXPECT_EQ(formula.DigitSet("12345", 5), 0b1010110010);
  EXPECT_EQ(formula.DigitSet("12345", 12), 0b1111111111);
  EXPECT_EQ(formula.DigitSet("12345", 0), 0);
  EXPECT_EQ(PlanFormula("A-").DigitSet("90876", 3), 0b1100000001);
}

TEST(PlanFormulaTest, OneObjectGivesTheSameForRepeatedAndInterleavedDraws) {
  const PlanFormula formula("A/B$C+D-E*1.5");
  const std::vector<std::string> draws = {"12345", "90876", "12345", "00000", "12345"};
  for (const std::string& draw : draws) {
    EXPECT_EQ(formula.Digits(draw, 7), MakePlanDigits(formula.formula(), draw, 7)) << draw;
  }
}

// Values of every size, quotients of the sizes formulas make, and values on
// and next to halves and decades of the 13th significant digit.
std::vector<double> ComputedValues() {
  std::mt19937_64 random(7);
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 1e13, -1e13, 9999999999999.0, 1e13 + 1, 0.1, 2.0 / 3.0,
                                1e-320, 1e308, -1e-5, 1.0 / 0.0, -1.0 / 0.0, 0.0 / 0.0, 0.99999999999999};
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> exponent(-330, 310);
  for (int i = 0; i < 20000; ++i) values.push_back(unit(random) * std::pow(10.0, exponent(random)));
  for (int i = 0; i < 20000; ++i) values.push_back(static_cast<double>(static_cast<std::int64_t>(random() >> 10)) / 7);
  // Quotients of the sizes formulas make, values near halves and decades.
  std::uniform_int_distribution<std::int64_t> numerator(-99999999999, 99999999999);
  std::uniform_int_distribution<std::int64_t> divisor(1, 99999);
  for (int i = 0; i < 200000; ++i) {
    values.push_back(static_cast<double>(numerator(random)) / static_cast<double>(divisor(random)));
  }
  for (int e = -12; e <= 14; ++e) {
    for (double m : {1.0, 9.9999999999995, 9.99999999999949, 1.00000000000005, 1.23456789012345, 5.0000000000005}) {
      const double x = m * std::pow(10.0, e);
      values.push_back(x);
      values.push_back(std::nextafter(x, 0.0));
      values.push_back(std::nextafter(x, 1e300));
    }
  }
  return values;
}

TEST(RoundTripNumberTest, EqualsReadingTheWrittenText) {
  for (double x : ComputedValues()) {
    const double expected = TextToNumber(DoubleToText(x));
    const double got = RoundTripNumber(x);
    EXPECT_TRUE(got == expected && std::signbit(got) == std::signbit(expected)) << DoubleToText(x);
  }
}

TEST(NumberTextTest, WritesWhatDoubleToTextWrites) {
  for (double x : ComputedValues()) {
    ASSERT_EQ(NumberText(x), DoubleToText(x)) << x;
  }
}

// Random formulas: the generator's shape (runs of digits and letters A to J
// joined by + - * /) and random strings of the formula language's pieces.
std::string RandomFormula(std::mt19937& random) {
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string f;
  if (pick(2) == 0) {
    static const std::string alphabet = "1A2B3C4D5E6F7G8H9I0J";
    static const std::string ops = "+-*/";
    const int groups = 1 + pick(5);
    for (int g = 0; g < groups; ++g) {
      for (int n = 2 + pick(4); n > 0; --n) f += alphabet[static_cast<std::size_t>(pick(20))];
      f += ops[static_cast<std::size_t>(pick(4))];
      for (int n = 2 + pick(4); n > 0; --n) f += alphabet[static_cast<std::size_t>(pick(17))];
    }
    return f;
  }
  static const std::vector<std::string> pieces = {
      "A",  "B",  "C",  "D",   "E",    "a",    "e",  "F",  "J",  "0",  "1",  "7",     "9",      ".",
      "+",  "-",  "*",  "/",   "\\",   "%",    "$",  "<",  ">",  "<=", ">=", "==",    "!=",     "?=",
      "&&", "||", "!",  "(",   ")",    "[",    "]",  "{",  "}",  ",",  "=",  "\"",    " ",      "\t",
      "f(", "x",  "e5", "\x81", "\xA3\xC1", "\xA3\xB1", "\xA1\xA1", "\xA1\xB0", "\xA1\xB1", "\xB0" "A", "\xA1\xA3", "\xA3\xA2"};
  for (int n = 1 + pick(14); n > 0; --n) f += pieces[static_cast<std::size_t>(pick(static_cast<int>(pieces.size())))];
  return f;
}

TEST(PlanFormulaTest, RandomFormulasMatchTheTextPath) {
  std::mt19937 random(20261213);
  int compiled = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::string text = RandomFormula(random);
    compiled += PlanFormula(text).compiled() ? 1 : 0;
    std::vector<std::string> draws(4, std::string(5, '0'));
    for (std::string& draw : draws) {
      for (char& c : draw) c = static_cast<char>('0' + random() % 10);
    }
    const std::vector<int> counts = {static_cast<int>(random() % 13), 5};
    ExpectSameAsTextPath(text, draws, counts);
    if (HasFailure()) {
      ADD_FAILURE() << "first differing formula: '" << text << "'";
      return;
    }
  }
  // The form compiles for every formula of these shapes.
  EXPECT_EQ(compiled, 4000);
}

// A long walk meets the same digits of the letters again, and the object
// then takes the value's part of the plan from what it kept: over hundreds of
// draws from a small pool, with counts the memo serves and counts it does
// not, and one object taking one formula after another (some with the same
// letters and other values), every plan equals the text path's.
TEST(PlanFormulaTest, ALongWalkOfOneObjectGivesWhatTheTextPathGives) {
  std::mt19937 random(20261214);
  std::vector<std::string> pool(40, std::string(5, '0'));
  for (std::string& draw : pool) {
    for (char& c : draw) c = static_cast<char>('0' + random() % 10);
  }
  // Values with signs, points and exponents, texts, empty texts, names; no
  // letter up to all five; two formulas with the same letters in a row.
  std::vector<std::string> formulas = {"A",        "A*7",      "A/7",         "-A/7",         "A/B",
                                       "A/B/1000000", "\"xyA\"$B", "A/(B-B)",    "A-B*C/D",      "FA+B",
                                       "AB-C/3",   "AB-C/7",   "A<B",         "ABC69+985*8D-EE2", "12/7",
                                       "A$B$C$D",  "D/C",      "\"A.B-e\"$C"};
  for (int i = 0; i < 60; ++i) formulas.push_back(RandomFormula(random));
  PlanFormula reused{std::string_view{}};
  // Each formula ends with the count the next begins with.
  const std::vector<int> counts = {4, 4, 7, 1, 11, 12, 4};
  for (const std::string& text : formulas) {
    reused.Reset(text);
    for (int step = 0; step < 280; ++step) {
      const std::string& draw = pool[random() % pool.size()];
      const int count = counts[static_cast<std::size_t>(step / 40) % counts.size()];
      const std::string expected = MakePlanDigits(text, draw, count);
      ASSERT_EQ(reused.Digits(draw, count), expected) << "'" << text << "' draw " << draw << " count " << count;
      ASSERT_EQ(reused.DigitSet(draw, count), PlanDigitSet(expected))
          << "'" << text << "' draw " << draw << " count " << count;
    }
  }
}

// A search worker compiles one candidate after another into one object:
// whatever the object held before (more or fewer registers, slots, letters,
// a normalised text) leaves no trace in the next formula's values.
TEST(PlanFormulaTest, AResetObjectGivesWhatAFreshOneGives) {
  std::mt19937 random(20261214);
  PlanFormula reused{std::string_view{}};
  CompiledFormula reused_compiled{std::string_view{}};
  const std::vector<std::string> fixed = {"ABC69+985*8D-EE2", "\xA1\xB0" "A B\xA1\xB1+C", "A", "", "1+(A", "xA",
                                          "A*B*C*D*E*99999*99999*99999", "\"A\"$B", " A + B "};
  for (int i = 0; i < 3000; ++i) {
    const std::string text = i % 3 == 0 ? fixed[static_cast<std::size_t>(i / 3) % fixed.size()] : RandomFormula(random);
    reused.Reset(text);
    reused_compiled.Reset(text);
    const PlanFormula fresh(text);
    CompiledFormula fresh_compiled(text);
    ASSERT_EQ(reused.formula(), text);
    ASSERT_EQ(reused.compiled(), fresh.compiled()) << "'" << text << "'";
    ASSERT_EQ(reused_compiled.compiled(), fresh_compiled.compiled()) << "'" << text << "'";
    ASSERT_EQ(reused_compiled.letters_used(), fresh_compiled.letters_used()) << "'" << text << "'";
    std::string draw(5, '0');
    for (int d = 0; d < 3; ++d) {
      for (char& c : draw) c = static_cast<char>('0' + random() % 10);
      if (fresh_compiled.compiled()) {
        ASSERT_EQ(reused_compiled.Evaluate(draw.data()), fresh_compiled.Evaluate(draw.data()))
            << "'" << text << "' draw " << draw;
      }
      ASSERT_EQ(reused.Digits(draw, 5), fresh.Digits(draw, 5)) << "'" << text << "' draw " << draw;
    }
  }
  // A text-path object stays one after a reset.
  PlanFormula text_path = PlanFormula::TextPath("A+B");
  text_path.Reset("A*B");
  EXPECT_FALSE(text_path.compiled());
  EXPECT_EQ(text_path.Digits("34567", 4), MakePlanDigits("A*B", "34567", 4));
}

}  // namespace
}  // namespace lt
