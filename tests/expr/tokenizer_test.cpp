// Normalising and cutting formula texts into tokens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/expression_evaluator.h"
#include "base/gbk.h"

namespace lt {
namespace {

// One-letter aliases for the four token kinds keep each expected token in the tables below a short
// pair.
constexpr TokenKind V = TokenKind::Value;
constexpr TokenKind O = TokenKind::Operator;
constexpr TokenKind N = TokenKind::Name;
constexpr TokenKind F = TokenKind::FunctionCall;

// One expected token: its kind and its text in UTF-8, turned into GBK only when the expected list
// is built.
struct Expected {
  TokenKind kind;
  const char* utf8;
};

struct TokenCase {
  const char* utf8_input;  // converted to GBK before tokenizing
  std::vector<Expected> tokens;
};

// Renders each token as the integer value of its kind followed by its text converted back to UTF-8
// in quotes, so a failure message stays readable even though the compared texts are GBK bytes.
std::string Describe(const TokenList& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    out += std::to_string(static_cast<int>(t.kind)) + ":'" + Utf8FromGbk(t.text) + "' ";
  }
  return out;
}

class TokenizeTest : public ::testing::TestWithParam<TokenCase> {};

// The input and every expected text go through GbkFromUtf8, so the comparison is made on the GBK
// bytes the tokenizer really sees; the whole lists are compared at once, order included.
TEST_P(TokenizeTest, CutsIntoTokens) {
  const TokenCase& c = GetParam();
  ExpressionEvaluator evaluator;
  TokenList got;
  evaluator.Tokenize(GbkFromUtf8(c.utf8_input), got);
  TokenList want;
  for (const Expected& e : c.tokens) want.push_back(Token{e.kind, GbkFromUtf8(e.utf8)});
  EXPECT_EQ(got, want) << "input '" << c.utf8_input << "'\n got:  " << Describe(got) << "\n want: "
                       << Describe(want);
}

// From the cases: blanks, tabs and full-width forms vanish before cutting, so "1 2" is the single
// value 12; a separator with nothing before it gets an empty Value token, as in f(1,,2), but f()
// gets none; square and curly brackets become round ones and a call name swallows its opening
// bracket; an empty or blank formula gives one empty Value.
INSTANTIATE_TEST_SUITE_P(
    Formulas, TokenizeTest,
    ::testing::Values(
        TokenCase{"12369+985*84-552", {{V, "12369"}, {O, "+"}, {V, "985"}, {O, "*"}, {V, "84"}, {O, "-"}, {V, "552"}}},
        // Letters inside a number literal stay in it; a run starting with a
        // letter is a name.
        TokenCase{"4J6*G02HF42J/45F816420*6G02",
                  {{V, "4J6"}, {O, "*"}, {N, "G02HF42J"}, {O, "/"}, {V, "45F816420"}, {O, "*"}, {V, "6G02"}}},
        TokenCase{"a >= b", {{N, "a"}, {O, ">="}, {N, "b"}}},
        TokenCase{"1 2", {{V, "12"}}},
        TokenCase{"1\t2", {{V, "12"}}},
        TokenCase{"１＋２", {{V, "1"}, {O, "+"}, {V, "2"}}},
        TokenCase{"３。５", {{V, "3.5"}}},
        TokenCase{"f(1,,2)", {{F, "f"}, {V, "1"}, {O, ","}, {V, ""}, {O, ","}, {V, "2"}, {O, ")"}}},
        TokenCase{"f(1,)", {{F, "f"}, {V, "1"}, {O, ","}, {V, ""}, {O, ")"}}},
        TokenCase{"f()", {{F, "f"}, {O, ")"}}},
        TokenCase{"()", {{O, "("}, {O, ")"}}},
        TokenCase{"(,", {{O, "("}, {V, ""}, {O, ","}}},
        TokenCase{",,", {{O, ","}, {V, ""}, {O, ","}}},
        TokenCase{",)", {{O, ","}, {V, ""}, {O, ")"}}},
        TokenCase{"g[2]", {{F, "g"}, {V, "2"}, {O, ")"}}},
        TokenCase{"{1}", {{O, "("}, {V, "1"}, {O, ")"}}},
        TokenCase{"h{[", {{F, "h"}, {O, "("}}},
        TokenCase{".5", {{O, "."}, {V, "5"}}},
        TokenCase{"1.5.2", {{V, "1.5.2"}}},
        TokenCase{"1e-5", {{V, "1e"}, {O, "-"}, {V, "5"}}},
        TokenCase{"", {{V, ""}}},
        TokenCase{"   ", {{V, ""}}},
        TokenCase{"　 ", {{V, ""}}},
        TokenCase{"2*-3", {{V, "2"}, {O, "*"}, {O, "-"}, {V, "3"}}},
        // Two-character operators merge the previous and the current byte.
        TokenCase{"1<=2", {{V, "1"}, {O, "<="}, {V, "2"}}},
        TokenCase{"1!=2", {{V, "1"}, {O, "!="}, {V, "2"}}},
        TokenCase{"1?=2", {{V, "1"}, {O, "?="}, {V, "2"}}},
        TokenCase{"1&&2||3", {{V, "1"}, {O, "&&"}, {V, "2"}, {O, "||"}, {V, "3"}}},
        TokenCase{"1!==2", {{V, "1"}, {O, "=="}, {V, "2"}}},
        TokenCase{"1|||2", {{V, "1"}, {O, "||"}, {V, "2"}}},
        TokenCase{"1=>2", {{V, "1"}, {O, "="}, {O, ">"}, {V, "2"}}},
        TokenCase{"1&|2", {{V, "1"}, {O, "&"}, {O, "|"}, {V, "2"}}},
        // String literals: quotes in either form, content kept as written.
        TokenCase{"\"ab\"?=\"a\"", {{V, "ab"}, {O, "?="}, {V, "a"}}},
        TokenCase{"“a b　ｃ”+1", {{V, "a b　ｃ"}, {O, "+"}, {V, "1"}}},
        TokenCase{"\"open to the end", {{V, "open to the end"}}},
        TokenCase{"1+\"", {{V, "1"}, {O, "+"}}},
        TokenCase{"\"\"", {{V, ""}}},
        TokenCase{"x\"y\"", {{N, "x"}, {V, "y"}}},
        TokenCase{"(\"s\")", {{O, "("}, {V, "s"}, {O, ")"}}},
        // A name stops at the dot; a number does not.
        TokenCase{"ab.c", {{N, "ab"}, {O, "."}, {N, "c"}}},
        TokenCase{"x1(", {{F, "x1"}}},
        TokenCase{"  -1", {{O, "-"}, {V, "1"}}},
        TokenCase{"a\\b%c$d", {{N, "a"}, {O, "\\"}, {N, "b"}, {O, "%"}, {N, "c"}, {O, "$"}, {N, "d"}}}));

// Normalising removes blanks and turns full-width characters and curly quotes into their plain
// forms, but leaves the inside of a string literal as written; an unclosed literal gets a closing
// quote, while a lone quote at the very end, as in x", is dropped.
TEST(PreprocessTest, NormalisesOutsideStringLiteralsOnly) {
  struct Case {
    const char* utf8_input;
    const char* utf8_output;
  };
  const Case cases[] = {
      {"  1 + 2", "1+2"},
      {"　１ ＋\t２", "1+2"},
      {"３。５", "3.5"},
      {"“a  b”+ 1", "\"a  b\"+1"},
      {"\"a\t。\"", "\"a\t。\""},
      {"\"unclosed ", "\"unclosed \""},
      {"x\"", "x"},
      {"a\"\"b", "a\"\"b"},
      {"", ""},
  };
  // One evaluator serves every case, so each result must not depend on earlier calls.
  ExpressionEvaluator evaluator;
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8FromGbk(evaluator.Preprocess(GbkFromUtf8(c.utf8_input), false)), c.utf8_output)
        << "input '" << c.utf8_input << "'";
  }
}

TEST(TokenizeTest, PlainTextsCutTheSameAsAfterFullNormalising) {
  // A leading space sends the text through every normalising step (and is
  // trimmed), so both forms must give the same tokens.
  const char* formulas[] = {"12369+985*84-552", "4J6*G02HF42J/45F816420*6G02", "f(1,,2)", "g[2]*{3}",
                            "!(1<2)&&x||y", "1.5.2e-5", "a$b?=c==d!=e", "7\\2%3", "((1)", ",)", ".5", "x=5",
                            "!==|||&&&"};
  ExpressionEvaluator evaluator;
  for (const char* f : formulas) {
    TokenList direct;
    TokenList normalised;
    evaluator.Tokenize(f, direct);
    evaluator.Tokenize(std::string(" ") + f, normalised);
    EXPECT_EQ(direct, normalised) << f;
    // Already-plain texts come out of Preprocess unchanged, so the direct path and the normalised
    // one start from the same text.
    EXPECT_EQ(evaluator.Preprocess(f, false), f);
  }
}

TEST(TokenizeTest, ClassifiesDoubleByteCharactersByteByByte) {
  // Outside string literals each byte of a double-byte character is
  // classified on its own, so a trail byte equal to a delimiter acts as one.
  struct Case {
    std::string gbk_input;
    TokenList tokens;
  };
  // A two-byte sequence becomes one name; in the second case the single byte 0x81 is taken as a
  // name byte and the following [ opens a call, while inside a quoted literal the same [ stays
  // text.
  const Case cases[] = {
      {"\xB0\xA1+1", {{N, "\xB0\xA1"}, {O, "+"}, {V, "1"}}},
      {"\x81[2]", {{F, "\x81"}, {V, "2"}, {O, ")"}}},
      {"\x81|\x81\\", {{N, "\x81"}, {O, "|"}, {N, "\x81"}, {O, "\\"}}},
      {"\"\x81[\"", {{V, "\x81["}}},
  };
  ExpressionEvaluator evaluator;
  for (const Case& c : cases) {
    TokenList got;
    evaluator.Tokenize(c.gbk_input, got);
    EXPECT_EQ(got, c.tokens) << Describe(got);
  }
}

}  // namespace
}  // namespace lt
