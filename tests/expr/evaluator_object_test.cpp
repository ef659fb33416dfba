// The evaluator object: parameters, result, error text, copies, the single
// operations and the text utilities (layout, plain numbers, token listing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/expression_evaluator.h"
#include "base/gbk.h"

namespace lt {
namespace {

// The parameter-range error text is converted to GBK once and reused by each check.
const std::string& ParameterError() {
  static const std::string& text = Gbk(u8"#326,参数号越界");
  return text;
}

// Wraps text as a Value token for AddParameter.
Token V(std::string text) { return Token{TokenKind::Value, std::move(text)}; }

// A new evaluator has no parameters, no error and an empty Value token as its result.
TEST(EvaluatorObjectTest, NewEvaluatorIsEmpty) {
  ExpressionEvaluator evaluator;
  EXPECT_EQ(evaluator.ParameterCount(), 0);
  EXPECT_EQ(evaluator.ErrorMessage(), "");
  EXPECT_EQ(evaluator.Result().kind, TokenKind::Value);
  EXPECT_EQ(evaluator.Result().text, "");
}

// Positions count from 1. Zero, negative, or beyond the stored count returns empty text and sets
// the parameter error. For example, 2 stored and 3 asked fails, while 2 stored and 2 asked gives
// "p2".
TEST(EvaluatorObjectTest, ParameterPositionsOutOfRange) {
  struct Case {
    int stored;
    int asked;
    const char* text;
    bool error;
  };
  const Case cases[] = {
      {0, 0, "", true}, {0, 1, "", true}, {2, 0, "", true}, {2, 3, "", true},
      {2, -1, "", true}, {2, 1, "p1", false}, {2, 2, "p2", false},
  };
  for (const Case& c : cases) {
    ExpressionEvaluator evaluator;
    // Storing "p1", "p2", … makes the returned text show which position was read.
    for (int i = 1; i <= c.stored; ++i) evaluator.AddParameter(V("p" + std::to_string(i)));
    EXPECT_EQ(evaluator.GetParameter(c.asked), c.text) << c.stored << " " << c.asked;
    EXPECT_EQ(evaluator.ErrorMessage(), c.error ? ParameterError() : "") << c.stored << " " << c.asked;
  }
}

// GetParameter returns the token's text whatever its kind; here it is a Name. ClearParameters also
// resets the result to an empty Value, not just the list.
TEST(EvaluatorObjectTest, ClearParametersEmptiesListAndResult) {
  ExpressionEvaluator evaluator;
  evaluator.AddParameter(Token{TokenKind::Name, "n"});
  evaluator.SetResult("r");
  EXPECT_EQ(evaluator.ParameterCount(), 1);
  EXPECT_EQ(evaluator.GetParameter(1), "n");
  evaluator.ClearParameters();
  EXPECT_EQ(evaluator.ParameterCount(), 0);
  EXPECT_EQ(evaluator.Result().text, "");
  EXPECT_EQ(evaluator.Result().kind, TokenKind::Value);
}

// With false as the second argument nothing is stored and the current, empty text comes back. With
// true the text is stored and returned.
TEST(EvaluatorObjectTest, ErrorMessageSetAndRead) {
  ExpressionEvaluator evaluator;
  EXPECT_EQ(evaluator.ErrorMessage("ignored", false), "");
  EXPECT_EQ(evaluator.ErrorMessage("#1,x", true), "#1,x");
  EXPECT_EQ(evaluator.ErrorMessage(), "#1,x");
  // Evaluating starts by clearing the error text.
  EXPECT_EQ(evaluator.Evaluate("2"), "2");
  EXPECT_EQ(evaluator.ErrorMessage(), "");
}

// Reader's hook reads parameter 1 when "x" has none. Computing must stop there with an empty
// result and the parameter error, not the expression error.
TEST(EvaluatorObjectTest, ComputeStopsAfterAParameterError) {
  // A derived evaluator whose names read a parameter that is not there.
  class Reader : public ExpressionEvaluator {
   public:
    void CallFunction(std::string_view) override { SetResult(GetParameter(1) + "5"); }
  };
  Reader evaluator;
  EXPECT_EQ(evaluator.Evaluate("x+1"), "");
  EXPECT_EQ(evaluator.ErrorMessage(), ParameterError());
}

// Clone copies the parameters, the result and the error text. Clearing and changing the copy
// afterwards must leave the original as it was.
TEST(EvaluatorObjectTest, CloneIsIndependent) {
  ExpressionEvaluator original;
  original.AddParameter(V("1"));
  original.AddParameter(V("2"));
  original.SetResult("r");
  original.ErrorMessage("#5,e", true);
  std::unique_ptr<ExpressionEvaluator> copy = original.Clone();
  ASSERT_EQ(copy->ParameterCount(), 2);
  EXPECT_EQ(copy->GetParameter(2), "2");
  EXPECT_EQ(copy->Result().text, "r");
  EXPECT_EQ(copy->ErrorMessage(), "#5,e");

  copy->ClearParameters();
  copy->AddParameter(V("9"));
  copy->ErrorMessage("", true);
  EXPECT_EQ(original.ParameterCount(), 2);
  EXPECT_EQ(original.GetParameter(1), "1");
  EXPECT_EQ(original.Result().text, "r");
  EXPECT_EQ(original.ErrorMessage(), "#5,e");
  // The copy's "+" still rewrites infix minus.
  EXPECT_EQ(copy->Evaluate("5-8"), "-3");
}

// Parameters are added in order, so the first entry is parameter 1.
struct OperatorCase {
  const char* op;
  std::vector<const char*> params;
  const char* result;
};

// Prints the operator and each parameter, so a failing case can be told apart.
void PrintTo(const OperatorCase& c, std::ostream* os) {
  *os << "'" << c.op << "'";
  for (const char* p : c.params) *os << " '" << p << "'";
}

class ApplyOperatorTest : public ::testing::TestWithParam<OperatorCase> {};

// The result is primed with "before", so an operation that stores nothing shows up as "before"
// rather than as empty.
TEST_P(ApplyOperatorTest, StoresTheOutcome) {
  const OperatorCase& c = GetParam();
  ExpressionEvaluator evaluator;
  evaluator.ClearParameters();
  evaluator.SetResult("before");
  for (const char* p : c.params) evaluator.AddParameter(V(p));
  evaluator.ApplyOperator(c.op);
  EXPECT_EQ(evaluator.Result().text, c.result);
  // Every operation reads only the parameters it was given.
  EXPECT_EQ(evaluator.ErrorMessage(), "");
}

// Arithmetic rounds as in formulas: 2/3 gives 0.6666666666667, and "\" truncates, so -7\2 gives
// -3. The division guard also skips text or empty divisors. "!-" negates: "0" stays "0", "2.50"
// gives "-2.5" and text gives "0". == compares text, so two empty texts are equal and "2" differs
// from "2.0". != is case-sensitive. The ordering operators treat 1 and 1.00000001 as equal but
// 1.000001 as larger. ?= checks whether the left text starts with the right one.
INSTANTIATE_TEST_SUITE_P(
    Operators, ApplyOperatorTest,
    ::testing::Values(
        OperatorCase{"*", {"4J6", "2"}, "8"}, OperatorCase{"+", {"0.1", "0.2"}, "0.3"},
        OperatorCase{"-", {"5", "8"}, "-3"}, OperatorCase{"/", {"2", "3"}, "0.6666666666667"},
        OperatorCase{"\\", {"-7", "2"}, "-3"}, OperatorCase{"%", {"-7", "3"}, "-1"},
        // The division guard stores nothing: the earlier result stays.
        OperatorCase{"/", {"5", "0"}, "before"}, OperatorCase{"/", {"5", "0.0000001"}, "before"},
        OperatorCase{"/", {"5", "-0.0000001"}, "before"}, OperatorCase{"\\", {"5", "abc"}, "before"},
        OperatorCase{"%", {"5", ""}, "before"}, OperatorCase{"/", {"1", "0.0000002"}, "5000000"},
        OperatorCase{"!-", {"0"}, "0"}, OperatorCase{"!-", {"2.50"}, "-2.5"}, OperatorCase{"!-", {"x"}, "0"},
        OperatorCase{"$", {"ab", "cd"}, "abcd"}, OperatorCase{"==", {"2", "2.0"}, "0"},
        OperatorCase{"==", {"", ""}, "1"}, OperatorCase{"!=", {"a", "A"}, "1"},
        OperatorCase{"<", {"1", "1.00000001"}, "0"}, OperatorCase{"<", {"1", "1.000001"}, "1"},
        OperatorCase{">", {"1.000001", "1"}, "1"}, OperatorCase{"<=", {"1.00000001", "1"}, "1"},
        OperatorCase{">=", {"1", "1.00000001"}, "1"}, OperatorCase{">=", {"1", "1.000001"}, "0"},
        OperatorCase{"?=", {"abc", "ab"}, "1"}, OperatorCase{"?=", {"abc", ""}, "1"},
        OperatorCase{"?=", {"ab", "abc"}, "0"},
        // Only the text "1" is true for && and ||; the second operand is
        // read only when needed (here it is missing).
        OperatorCase{"&&", {"1", "1"}, "1"}, OperatorCase{"&&", {"1", "2"}, "0"}, OperatorCase{"&&", {"0"}, "0"},
        OperatorCase{"||", {"1"}, "1"}, OperatorCase{"||", {"2", "1"}, "1"}, OperatorCase{"||", {"0", "0"}, "0"},
        // Only the text "0" is false for "!".
        OperatorCase{"!", {"0"}, "1"}, OperatorCase{"!", {"0.0"}, "0"}, OperatorCase{"!", {""}, "0"},
        // Anything else goes to CallFunction and stores nothing.
        OperatorCase{"=", {"1", "2"}, "before"}, OperatorCase{"^", {"2", "3"}, "before"},
        OperatorCase{"MAX", {"1", "2"}, "before"}));

// Names are lower-cased before they reach the hook; digits and symbols such as "=" pass through
// unchanged.
TEST(EvaluatorObjectTest, ApplyOperatorHandsLowerCaseNamesToCallFunction) {
  class Recorder : public ExpressionEvaluator {
   public:
    std::vector<std::string> names;
    void CallFunction(std::string_view name) override { names.emplace_back(name); }
  };
  Recorder evaluator;
  for (const char* op : {"MaX", "abc", "=", "X1"}) evaluator.ApplyOperator(op);
  EXPECT_EQ(evaluator.names, (std::vector<std::string>{"max", "abc", "=", "x1"}));
}

// Normalize puts spaces around binary operators and after commas, writes a space between a
// function name and its bracket, turns square brackets into parentheses, and writes an empty
// argument as "". Exponent-style numbers become quoted text, curly and full-width characters
// become ASCII, and a leading "!" gets a space before it. Empty or blank input gives empty text.
TEST(EvaluatorObjectTest, NormalizeLaysOutTheFormula) {
  struct Case {
    const char* utf8_input;
    const char* utf8_output;
  };
  const Case cases[] = {
      {"a>=b", "a >= b"},
      {"f(1,2)", "f (1, 2)"},
      {"2*-3", "2 * -3"},
      {"-1+2", "-1 + 2"},
      {"1-2", "1 - 2"},
      {"(1)-(2)", "(1)-(2)"},  // after an operator a minus counts as a sign
      {"f(-1)", "f ( - 1)"},
      {"g[1]", "g (1)"},
      {".5", ".5"},
      {"1e5+1.5", "\"1e5\" + 1.5"},
      {"f(1,,2)", "f (1, \"\", 2)"},
      {"“a b”$x", "\"a b\" $ x"},
      {"１＋２", "1 + 2"},
      {"!1&&x", " ! 1 && x"},
      {"", ""},
      {"   ", ""},
  };
  // One evaluator serves every case, so state left by one Normalize call would show up in a later
  // case.
  ExpressionEvaluator evaluator;
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8FromGbk(evaluator.Normalize(GbkFromUtf8(c.utf8_input))), c.utf8_output) << c.utf8_input;
  }
}

// IsNotPlainNumber is false only for digits with dots between them; "1.2.3" counts as plain. Empty
// text, a leading or trailing dot, an exponent, a sign and a leading blank all make it true.
TEST(EvaluatorObjectTest, PlainNumbers) {
  struct Case {
    const char* text;
    bool not_plain;
  };
  const Case cases[] = {{"12", false}, {"1.5", false}, {"1.2.3", false}, {"0", false},
                        {"", true},    {".5", true},   {"5.", true},     {"1e5", true},
                        {"-1", true},  {" 1", true},   {".", true}};
  ExpressionEvaluator evaluator;
  for (const Case& c : cases) EXPECT_EQ(evaluator.IsNotPlainNumber(c.text), c.not_plain) << "'" << c.text << "'";
}

// Each token is dumped as "[position]kind= text" followed by three blanks. Function names show
// kind 4, values 1, operators 2, and the name x shows 3. An empty formula still yields one empty
// Value token, while an empty list dumps to empty text.
TEST(EvaluatorObjectTest, DumpTokensListsKindAndText) {
  struct Case {
    const char* formula;
    const char* dump;
  };
  const Case cases[] = {
      {"5+3", "[1]1= 5   [2]2= +   [3]1= 3   "},
      {"f(x,)", "[1]4= f   [2]3= x   [3]2= ,   [4]1=    [5]2= )   "},
      {"", "[1]1=    "},
  };
  ExpressionEvaluator evaluator;
  for (const Case& c : cases) {
    TokenList tokens;
    evaluator.Tokenize(c.formula, tokens);
    EXPECT_EQ(evaluator.DumpTokens(tokens), c.dump) << c.formula;
  }
  EXPECT_EQ(evaluator.DumpTokens({}), "");
}

// Unlike Evaluate(""), which tokenizes to one empty value, an empty token list is an expression
// error.
TEST(EvaluatorObjectTest, ComputeOnAnEmptyListIsAnExpressionError) {
  ExpressionEvaluator evaluator;
  TokenList tokens;
  EXPECT_EQ(evaluator.Compute(tokens), "");
  EXPECT_EQ(evaluator.ErrorMessage(), Gbk(u8"#967,表达式错误"));
}

}  // namespace
}  // namespace lt
