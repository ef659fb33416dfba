// Feeds arbitrary bytes to the evaluator as a formula. Besides memory and
// undefined-behaviour faults (the sanitizers) it checks that an evaluation
// depends on the formula alone: a fresh evaluator, one that has just
// evaluated something else and a clone give the same value and error, and the
// only error a formula can cause is the expression error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "expr/expression_evaluator.h"
#include "base/gbk.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view formula(reinterpret_cast<const char*>(data), size);
  static const std::string& expression_error = lt::Gbk(u8"#967,表达式错误");

  lt::ExpressionEvaluator fresh;
  const std::string value = fresh.Evaluate(formula);
  const std::string error = fresh.ErrorMessage();
  Check(error.empty() || error == expression_error);
  Check(error.empty() || value.empty());

  lt::ExpressionEvaluator reused;
  reused.Evaluate("1+(");
  reused.AddParameter(lt::Token{lt::TokenKind::Value, "9"});
  Check(reused.Evaluate(formula) == value);
  Check(reused.ErrorMessage() == error);

  std::unique_ptr<lt::ExpressionEvaluator> clone = fresh.Clone();
  Check(clone->Evaluate(formula) == value);
  Check(clone->ErrorMessage() == error);

  lt::TokenList tokens;
  fresh.Tokenize(formula, tokens);
  Check(!tokens.empty());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    Check(tokens[i].kind != lt::TokenKind::Unset);
    if (tokens[i].kind == lt::TokenKind::Operator) Check(!tokens[i].text.empty() && tokens[i].text.size() <= 2);
  }
  (void)fresh.DumpTokens(tokens);

  const std::string normal = fresh.Normalize(formula);
  (void)fresh.Evaluate(normal);
  return 0;
}
