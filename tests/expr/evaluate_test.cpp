// Evaluating formulas: values, precedence, text operators, the division
// guard and the expression error.
#include <gtest/gtest.h>

#include <string>

#include "expr/expression_evaluator.h"
#include "base/gbk.h"

namespace lt {
namespace {

// Outcome says which error text the case expects after evaluating: the expression error for
// kError, and an empty message for kOk.
enum class Outcome { kOk, kError };

// Outcome defaults to kOk, so most rows give only the formula and the expected value.
struct EvalCase {
  const char* utf8_formula;  // converted to GBK before evaluating
  // Expected result in UTF-8, compared after the GBK result is converted back. It is empty both
  // when nothing is stored and when the formula fails.
  const char* value;
  Outcome outcome = Outcome::kOk;
};

// gtest finds this overload by argument-dependent lookup. A failing parameterised case then prints
// its formula instead of the raw bytes of the struct.
void PrintTo(const EvalCase& c, std::ostream* os) { *os << "'" << c.utf8_formula << "'"; }

// The expected error text is converted to GBK on the first call, then reused by every case through
// the function-local static.
const std::string& ExpressionError() {
  static const std::string& text = Gbk(u8"#967,表达式错误");
  return text;
}

class EvaluateTest : public ::testing::TestWithParam<EvalCase> {};

// The formula is converted from UTF-8 to GBK before evaluating, and the result is converted back.
// The tables can stay in UTF-8 while the evaluator works on GBK bytes. A fresh evaluator per case
// keeps one row's error away from the next.
TEST_P(EvaluateTest, GivesTheValueAndTheError) {
  const EvalCase& c = GetParam();
  ExpressionEvaluator evaluator;
  EXPECT_EQ(Utf8FromGbk(evaluator.Evaluate(GbkFromUtf8(c.utf8_formula))), c.value);
  EXPECT_EQ(evaluator.ErrorMessage(), c.outcome == Outcome::kError ? ExpressionError() : std::string());
}

// A short alias, so the error rows can write kError without the enum's name.
constexpr Outcome kError = Outcome::kError;

// Every intermediate result keeps 13 significant digits. Past that a value switches to exponent
// form with a three-digit exponent: 12345678901234 gives 1.234567890123e+013, while 1234567890123
// stays plain. Integer division "\" truncates toward zero (-2.5\1 gives -2), and % takes the sign
// of the left operand (-7%3 gives -1, 7%-3 gives 1). Digits split by blanks join, so " 1 2 + 3" is
// 12+3, which is 15. Braces and square brackets group like parentheses, full-width characters read
// as ASCII, and a negated text reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, EvaluateTest,
    ::testing::Values(EvalCase{"12369+985*84-552", "94557"},  //
                      EvalCase{"4J6*G02HF42J/45F816420*6G02", "0"},
                      EvalCase{"2/3", "0.6666666666667"},
                      // Every intermediate result is cut to 13 digits.
                      EvalCase{"1/3*3", "0.9999999999999"},  //
                      EvalCase{"0.1+0.2", "0.3"},            //
                      EvalCase{"5-8", "-3"},                 //
                      EvalCase{"10-2-3", "5"},               //
                      EvalCase{"8/2/2", "2"},                //
                      EvalCase{"2-3*4", "-10"},              //
                      EvalCase{"2*(3+4)", "14"},             //
                      EvalCase{"-(2+3)", "-5"},              //
                      EvalCase{"99999*99999*99999*99999", "9.999600006e+019"},
                      EvalCase{"100000000000000*10", "1e+015"},  //
                      EvalCase{"0.00001*1", "1e-005"},           //
                      EvalCase{"0*-1", "0"},                     //
                      EvalCase{"7\\2", "3"},                     //
                      EvalCase{"-2.5\\1", "-2"},                 //
                      EvalCase{"-7%3", "-1"},                    //
                      EvalCase{"7%-3", "1"},                     //
                      EvalCase{"7.5%2", "1.5"},                  //
                      EvalCase{"1e2+1", "101"},                  //
                      EvalCase{"1.50*1", "1.5"},                 //
                      EvalCase{"--3", "3"},                      //
                      EvalCase{"2--3", "5"},                     //
                      EvalCase{"2*-3", "-6"},                    //
                      EvalCase{"-2*-3", "6"},                    //
                      EvalCase{"-007", "-7"},                    //
                      EvalCase{"-\"abc\"", "0"},                 //
                      // The exponent's minus is an operator: 1 + -5.
                      EvalCase{"1e-5", "-4"},  //
                      EvalCase{"((((1+2))))", "3"},
                      EvalCase{"{1+2}*[3]", "9"},  //
                      EvalCase{"１＋２", "3"},     //
                      EvalCase{" 1 2 + 3", "15"},  //
                      EvalCase{"\t1\t+\t2", "3"},  //
                      EvalCase{"0.0000001*1", "1e-007"},
                      EvalCase{"1234567890123*1", "1234567890123"},  //
                      EvalCase{"12345678901234*1", "1.234567890123e+013"}));

// A divisor of zero, or one no larger than 0.0000001 in magnitude, stores no result for that step
// and raises no error. For 5/0+3 the guarded step adds nothing, and the answer is 3. Text divisors
// such as the unknown name x are guarded the same way. 0.0000002 passes, so 1/0.0000002 gives
// 5000000. Concatenating the empty guarded result with 7 leaves "7".
INSTANTIATE_TEST_SUITE_P(
    DivisionGuard, EvaluateTest,
    ::testing::Values(EvalCase{"5/0", ""},                   //
                      EvalCase{"5/0+3", "3"},                //
                      EvalCase{"1/0.0000001", ""},           //
                      EvalCase{"1/-0.0000001", ""},          //
                      EvalCase{"1/0.0000002", "5000000"},    //
                      EvalCase{"5\\0", ""},                  //
                      EvalCase{"5%0", ""},                   //
                      EvalCase{"5%0.00000001*2+1", "1"},     //
                      EvalCase{"(5/0)$7", "7"},              //
                      EvalCase{"4/x", ""}));

// == and != compare text, so 2==2.0 is 0. The ordering operators compare numbers with a tolerance:
// 3<=3.00000001 holds but 3<3.00000001 does not, while 3.000001 counts as larger. Chains go left
// to right: 3>2>1 is 1>1, which is 0. "1||0&&0" groups as (1||0)&&0. && and || treat only "1" as
// true, and ! treats only "0" as false. "!" binds tighter than * and +. "+" binds tighter than
// "$", and "$" binds tighter than "==", so 1$2+3 is "1"$"5". ?= asks whether the left text starts
// with the right one, and is case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Logic, EvaluateTest,
    ::testing::Values(EvalCase{"1+1==2", "1"},             //
                      EvalCase{"2==2.0", "0"},             //
                      EvalCase{"2!=2.0", "1"},             //
                      EvalCase{"1<2<3", "1"},              //
                      EvalCase{"3>2>1", "0"},              //
                      EvalCase{"3<=3.00000001", "1"},      //
                      EvalCase{"3<3.00000001", "0"},       //
                      EvalCase{"3.00000001>3", "0"},       //
                      EvalCase{"3>=3.00000001", "1"},      //
                      EvalCase{"3>=3.000001", "0"},        //
                      EvalCase{"3.000001>3", "1"},         //
                      EvalCase{"1||0&&0", "0"},            //
                      EvalCase{"1&&2", "0"},               //
                      EvalCase{"2||1", "1"},               //
                      EvalCase{"!0", "1"},                 //
                      EvalCase{"!5", "0"},                 //
                      EvalCase{"!(1<2)", "0"},             //
                      EvalCase{"!0*5", "5"},               //
                      EvalCase{"!\"0.0\"", "0"},           //
                      EvalCase{"!\"\"", "0"},              //
                      EvalCase{"!1+1", "1"},               //
                      EvalCase{"1<2&&2<3", "1"},           //
                      EvalCase{"\"ab\"?=\"a\"", "1"},      //
                      EvalCase{"\"a\"?=\"ab\"", "0"},      //
                      EvalCase{"\"ab\"?=\"\"", "1"},       //
                      EvalCase{"\"Ab\"?=\"a\"", "0"},      //
                      EvalCase{"“a b”==\"a b\"", "1"},     //
                      EvalCase{"1$2+3", "15"},             //
                      EvalCase{"\"x\"$\"y\"", "xy"},       //
                      EvalCase{"1$2==12", "1"},            //
                      EvalCase{"\"中\"$\"文\"", "中文"}));

// Unknown names and calls have no meaning in the base evaluator. A formula that is only a name or
// a call gives empty, while in arithmetic the empty value reads as 0 (a+b gives 0, max(1,2)+3
// gives 3). "=" stores nothing either, with no error. A formula without a recognised operator
// comes back as written: 007, 1.50, 2^3 and 1.2.3 are not reformatted. Empty or blank input gives
// empty with no error.
INSTANTIATE_TEST_SUITE_P(
    NamesLiteralsAndAssignments, EvaluateTest,
    ::testing::Values(EvalCase{"a+b", "0"},          //
                      EvalCase{"x", ""},             //
                      EvalCase{"f(1,2)", ""},        //
                      EvalCase{"max(1,2)+3", "3"},   //
                      EvalCase{"g[2]*3", "0"},       //
                      EvalCase{"f(1,,2)+1", "1"},    //
                      EvalCase{"f(g(1),2)", ""},     //
                      EvalCase{"x=5", ""},           //
                      EvalCase{"1+1=2", ""},         //
                      EvalCase{"007", "007"},        //
                      EvalCase{"(1.50)", "1.50"},    //
                      EvalCase{"2^3", "2^3"},        //
                      EvalCase{"1.2.3", "1.2.3"},    //
                      EvalCase{"\"abc\"", "abc"},    //
                      EvalCase{"３。５", "3.5"},     //
                      EvalCase{"", ""},              //
                      EvalCase{"   ", ""},           //
                      // A lone token is returned as written, whatever it is.
                      EvalCase{"+", "+"}, EvalCase{"(", "("},
                      // Closing groups down to a lone bracket, or an opening
                      // bracket with nothing after it.
                      EvalCase{"(((", "("}, EvalCase{"(()", "("}, EvalCase{"1 2 3 (", "123"}));

// Each row must leave an empty result and exactly the expression error text. Double "!" is an
// error, although a double minus such as --3 is accepted. Brackets that are left open fail here
// when something else was in the formula, unlike the lone-bracket rows above.
INSTANTIATE_TEST_SUITE_P(
    ExpressionErrors, EvaluateTest,
    ::testing::Values(EvalCase{"5-", "", kError},        //
                      EvalCase{"*5", "", kError},        //
                      EvalCase{"5*", "", kError},        //
                      EvalCase{"1,2", "", kError},       //
                      EvalCase{"1)", "", kError},        //
                      EvalCase{".5", "", kError},        //
                      EvalCase{"1+(2", "", kError},      //
                      EvalCase{"1+2)*3", "", kError},    //
                      EvalCase{"!!0", "", kError},       //
                      EvalCase{"(1+)", "", kError},      //
                      EvalCase{"(+5)", "", kError},      //
                      EvalCase{"1+(", "", kError},       //
                      // Closing a group can leave nothing at all.
                      EvalCase{"()", "", kError},    //
                      EvalCase{"(5", "", kError},    //
                      EvalCase{"((1)", "", kError}));

// One evaluator is reused: the failing call sets the error, and the next Evaluate must clear it
// before computing.
TEST(EvaluateTest, ErrorOfOneCallDoesNotSurviveIntoTheNext) {
  ExpressionEvaluator evaluator;
  EXPECT_EQ(evaluator.Evaluate("1,2"), "");
  EXPECT_EQ(evaluator.ErrorMessage(), ExpressionError());
  EXPECT_EQ(evaluator.Evaluate("1+2"), "3");
  EXPECT_EQ(evaluator.ErrorMessage(), "");
}

TEST(EvaluateTest, LongAndDeeplyNestedFormulas) {
  struct Case {
    std::string formula;
    std::string value;
    bool error;
  };
  // The sum has n ones joined by "+", so its expected value is std::to_string(n), which is "3000".
  const std::size_t n = 3000;
  std::string sum = "1";
  for (std::size_t i = 1; i < n; ++i) sum += "+1";
  // Nesting is n levels deep on both sides, which checks that deep grouping still reduces to the
  // inner 7.
  std::string nested = std::string(n, '(') + "7" + std::string(n, ')');
  std::string unclosed = std::string(n, '(') + "7";
  // n is even, so the 3000 minus signs cancel and the result stays 3.
  std::string minus_chain(n, '-');
  minus_chain += "3";
  const Case cases[] = {
      {sum, std::to_string(n), false},
      {nested, "7", false},
      // The innermost group takes the 7 with it, then each pass drops one
      // bracket until a lone "(" remains.
      {unclosed, "(", false},
      {minus_chain, "3", false},  // an even number of signs
      {std::string(n, '!') + "0", "", true},
  };
  // Formulas run to thousands of characters, so failure messages print only the first 40.
  for (const Case& c : cases) {
    ExpressionEvaluator evaluator;
    EXPECT_EQ(evaluator.Evaluate(c.formula), c.value) << c.formula.substr(0, 40);
    // Only whether an error occurred is checked here, not its text.
    EXPECT_EQ(evaluator.ErrorMessage().empty(), !c.error) << c.formula.substr(0, 40);
  }
}

// A derived evaluator gives names and functions a meaning through the
// CallFunction hook; the arguments arrive as parameters.
class NamedEvaluator : public ExpressionEvaluator {
 public:
  // Each hook call appends "name/parameter-count;", recording the order, the lower-cased name and
  // the argument count.
  std::string calls;
  // "x" yields 7 with no arguments, and "sum" adds its arguments as integers. Any other name, such
  // as "=", stores nothing.
  void CallFunction(std::string_view name) override {
    calls += std::string(name) + "/" + std::to_string(ParameterCount()) + ";";
    if (name == "x") SetResult("7");
    if (name == "sum") {
      int total = 0;
      // Parameters are numbered from 1. An empty argument is read as "0" because std::stoi throws
      // on an empty string.
      for (int i = 1; i <= ParameterCount(); ++i) total += std::stoi(GetParameter(i).empty() ? "0" : GetParameter(i));
      SetResult(std::to_string(total));
    }
  }
};

// "X+1" reaches the hook as "x", and 7+1 gives 8. In "sum(1,,2)" the empty argument still counts,
// giving 3 parameters. For the nested call the log shows the inner sum(2,3) before x, then the
// outer sum receives 7 and 5, giving 12. "a=1" first asks for "a" with no arguments, then hands
// "=" two parameters, and stores nothing.
TEST(EvaluateTest, CallFunctionReceivesLowerCaseNamesAndArguments) {
  struct Case {
    const char* formula;
    const char* value;
    const char* calls;
  };
  const Case cases[] = {
      {"X+1", "8", "x/0;"},
      {"SUM(1,2,3)*2", "12", "sum/3;"},
      {"sum(1,,2)", "3", "sum/3;"},
      {"sum(x,sum(2,3))", "12", "sum/2;x/0;sum/2;"},
      {"a=1", "", "a/0;=/2;"},
  };
  for (const Case& c : cases) {
    NamedEvaluator evaluator;
    EXPECT_EQ(evaluator.Evaluate(c.formula), c.value) << c.formula;
    EXPECT_EQ(evaluator.calls, c.calls) << c.formula;
    // Names and "=" resolved by the hook raise no error, even when the result is empty.
    EXPECT_EQ(evaluator.ErrorMessage(), "") << c.formula;
  }
}

}  // namespace
}  // namespace lt
