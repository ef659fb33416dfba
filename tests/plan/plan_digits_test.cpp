// Plan digits from a formula and a draw.
#include <gtest/gtest.h>

#include <string>

#include "expr/expression_evaluator.h"
#include "plan/plan_digits.h"

namespace lt {
namespace {

struct DigitsCase {
  const char* formula;
  const char* draw;
  int count;
  const char* digits;
};

void PrintTo(const DigitsCase& c, std::ostream* os) {
  *os << "'" << c.formula << "' draw '" << c.draw << "' count " << c.count;
}

class PlanDigitsTest : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(PlanDigitsTest, GivesSortedDigits) {
  const DigitsCase& c = GetParam();
  EXPECT_EQ(MakePlanDigits(c.formula, c.draw, c.count), c.digits);
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, PlanDigitsTest,
    ::testing::Values(
        // Value 94557: scanned 94557123450123456789.
        DigitsCase{"ABC69+985*8D-EE2", "12345", 5, "14579"},
        DigitsCase{"ABC69+985*8D-EE2", "12345", 10, "0123456789"},
        DigitsCase{"ABC69+985*8D-EE2", "12345", 12, "000123456789"},
        DigitsCase{"ABC69+985*8D-EE2", "12345", 1, "9"},
        DigitsCase{"ABC69+985*8D-EE2", "12345", 0, ""},
        DigitsCase{"ABC69+985*8D-EE2", "12345", -3, ""},
        // -4 is cleaned to 4.
        DigitsCase{"A-E", "12345", 5, "12345"},
        DigitsCase{"a+b", "12345", 2, "13"},
        DigitsCase{"A+B", "12345", 2, "13"},
        // A rejected formula: the draw and 0 to 9 alone.
        DigitsCase{"A-", "90876", 3, "089"},
        DigitsCase{"A*", "12345", 5, "12345"},
        // 2/3 = 0.6666666666667: the dot goes, 6 then 7 come first.
        DigitsCase{"B/C", "02300", 3, "067"},
        // 1e+020: "e" goes, "+" stays and reads as 0 among the first four.
        DigitsCase{"A0000000000*A0000000000", "10000", 4, "0012"},
        // 1e-005 loses "e" and "-": 1005.
        DigitsCase{"A/100000", "12345", 3, "015"},
        // A short draw: letters without a character are removed.
        DigitsCase{"AB+E", "12", 3, "012"},
        DigitsCase{"E", "", 3, "012"},
        // F to J stay: 4J6 reads as 4, the name G02 is worth nothing.
        DigitsCase{"AJ6*G02", "45678", 3, "045"},
        // A string literal's content is taken as it is; letters read as 0.
        DigitsCase{"\"xyA\"", "90000", 4, "0009"},
        // A draw character that is itself a letter is replaced in turn: AB
        // becomes bB, then dd, then (no third or fourth character) nothing.
        DigitsCase{"AB", "bd", 3, "000"}));

TEST(PlanDigitsTest, EachCallUsesAFreshEvaluator) {
  // A failed formula does not disturb the next call.
  EXPECT_EQ(MakePlanDigits("1,2", "12345", 5), "12345");
  EXPECT_EQ(MakePlanDigits("ABC69+985*8D-EE2", "12345", 5), "14579");
  ExpressionEvaluator evaluator;
  EXPECT_EQ(evaluator.Evaluate("12369+985*84-552"), "94557");
}

}  // namespace
}  // namespace lt
