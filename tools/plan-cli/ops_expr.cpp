// Ops and commands of the expression evaluator and the plan digits.
#include <cstdio>
#include <string>

#include "base/conversions.h"
#include "expr/expression_evaluator.h"
#include "base/gbk.h"
#include "ops.h"
#include "plan/plan_digits.h"

namespace lt {
namespace {

// Plan digit counts beyond this are refused: the answer would be that many
// bytes (mostly zeros) and no caller needs more than a few.
constexpr int kMaxDigitCount = 1 << 20;

nlohmann::json EvalOp(const nlohmann::json& request) {
  ExpressionEvaluator evaluator;
  const std::string value = evaluator.Evaluate(HexField(request, "text"));
  // Both fields are always present. The error is the hex of ErrorMessage, which is the empty text
  // when the evaluator reports nothing.
  return nlohmann::json{{"value", HexEncode(value)}, {"error", HexEncode(evaluator.ErrorMessage())}};
}

nlohmann::json NormalizeOp(const nlohmann::json& request) {
  ExpressionEvaluator evaluator;
  return nlohmann::json{{"value", HexEncode(evaluator.Normalize(HexField(request, "text")))}};
}

nlohmann::json TokensOp(const nlohmann::json& request) {
  ExpressionEvaluator evaluator;
  TokenList tokens;
  evaluator.Tokenize(HexField(request, "text"), tokens);
  nlohmann::json list = nlohmann::json::array();
  // Each token becomes a two-element array holding its kind as a number and its text as hex, in
  // the order Tokenize produced them.
  for (const Token& t : tokens) list.push_back(nlohmann::json::array({static_cast<int>(t.kind), HexEncode(t.text)}));
  return nlohmann::json{{"tokens", std::move(list)}};
}

nlohmann::json DigitsOp(const nlohmann::json& request) {
  const std::string formula = HexField(request, "formula");
  const std::string draw = HexField(request, "draw");
  // Negative counts are allowed down to -kMaxDigitCount. IntField truncates fractions before the
  // range check, so 3.7 reads as 3.
  const int count = IntField(request, "count", -kMaxDigitCount, kMaxDigitCount);
  return nlohmann::json{{"value", HexEncode(MakePlanDigits(formula, draw, count))}};
}

nlohmann::json NumberOp(const nlohmann::json& request) {
  return nlohmann::json{{"text", HexEncode(DoubleToText(TextToNumber(HexField(request, "text"))))}};
}

// Evaluator texts are GBK and are converted to UTF-8 before writing, with a newline after each.
void PrintLine(const std::string& gbk) {
  const std::string utf8 = Utf8FromGbk(gbk);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
}

// Exit code 2 for a wrong command line, as main's own refusals use.
int Usage(const char* text) {
  std::fprintf(stderr, "usage: plan-cli %s\n", text);
  return 2;
}

// The exit code stays 0 even when the evaluator reports an error; the error is printed as a second
// line after the value.
int EvalCommand(int argc, char** argv) {
  if (argc != 2) return Usage("eval FORMULA");
  ExpressionEvaluator evaluator;
  PrintLine(evaluator.Evaluate(GbkFromUtf8(argv[1])));
  const std::string error = evaluator.ErrorMessage();
  if (!error.empty()) PrintLine(Gbk(u8"error: ") + error);
  return 0;
}

int NormalizeCommand(int argc, char** argv) {
  if (argc != 2) return Usage("normalize FORMULA");
  ExpressionEvaluator evaluator;
  PrintLine(evaluator.Normalize(GbkFromUtf8(argv[1])));
  return 0;
}

int DigitsCommand(int argc, char** argv) {
  if (argc != 4) return Usage("digits FORMULA DRAW COUNT");
  // The count is read the way the plan run reads its setting.
  const int count = TruncateToInteger(TextToNumber(GbkFromUtf8(argv[3])));
  // Only the upper bound is checked here, after the text has been turned into a whole number.
  if (count > kMaxDigitCount) {
    std::fprintf(stderr, "plan-cli: COUNT must not exceed %d\n", kMaxDigitCount);
    return 2;
  }
  PrintLine(MakePlanDigits(GbkFromUtf8(argv[1]), GbkFromUtf8(argv[2]), count));
  return 0;
}

}  // namespace

// Three of the five ops also have a command; tokens and number are reachable only through batch.
void RegisterExprOps(OpTable& ops, CommandTable& commands) {
  ops["eval"] = EvalOp;
  ops["normalize"] = NormalizeOp;
  ops["tokens"] = TokensOp;
  ops["digits"] = DigitsOp;
  ops["number"] = NumberOp;
  commands["eval"] = EvalCommand;
  commands["normalize"] = NormalizeCommand;
  commands["digits"] = DigitsCommand;
}

}  // namespace lt
