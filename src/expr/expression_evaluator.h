// The formula evaluator. A formula text is normalised (Preprocess), cut into
// tokens (Tokenize) and reduced pass by pass (Compute): each pass takes the
// innermost bracket group that closes first, applies its operators level by
// level and then drops the brackets or applies the function they belong to.
// Every value is a text; arithmetic reads operands with TextToNumber and
// writes the outcome with DoubleToText, so every intermediate result is cut
// to 13 significant digits.
//
// The evaluator never throws for a bad formula: it keeps an error text
// ("#967,表达式错误" or "#326,参数号越界", GBK) and returns the empty text.
// One object is used by one thread at a time; it shares nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "expr/token.h"

namespace lt {

class ExpressionEvaluator {
 public:
  ExpressionEvaluator();
  virtual ~ExpressionEvaluator();

  // A new object holding deep copies of this one's state.
  virtual std::unique_ptr<ExpressionEvaluator> Clone() const;

  // Text of parameter n (1-based). Out of range: sets "#326,参数号越界" and
  // gives the empty text. The reference stays valid until the parameters
  // change.
  virtual const std::string& GetParameter(int n);
  virtual int ParameterCount() const;
  virtual void SetResult(std::string_view text);
  // Called for every name, function name and operator text ApplyOperator
  // does not handle itself (already lower-cased). Does nothing here; a
  // derived evaluator may give names and functions a meaning by storing a
  // value with SetResult.
  virtual void CallFunction(std::string_view name);

  // The value of a formula, or the empty text (see ErrorMessage).
  virtual std::string Evaluate(std::string_view formula);
  // The formula in standard layout: Preprocess(text, true).
  virtual std::string Normalize(std::string_view text);
  // With set true, replaces the error text by `text`. Returns the error text
  // (empty when the last evaluation succeeded).
  virtual std::string ErrorMessage(std::string_view text = {}, bool set = false);
  // "[i]kind= text   " for each token, for inspection.
  virtual std::string DumpTokens(const TokenList& tokens);
  virtual std::string Preprocess(std::string_view text, bool format);
  virtual std::string FormatTokens(std::string_view text);
  virtual bool IsNotPlainNumber(std::string_view text);
  // Appends the tokens of Preprocess(text, false) to `tokens` (passed in
  // empty); at least one. Texts that Preprocess cannot change (ASCII without
  // spaces, tabs or double quotes) are cut directly.
  virtual void Tokenize(std::string_view text, TokenList& tokens);
  // Reduces the list in place and returns the value.
  virtual std::string Compute(TokenList& tokens);
  virtual void ClearParameters();
  virtual void AddParameter(const Token& token);
  // Applies one operator (or name) to the parameters; the outcome goes to
  // the result token.
  virtual void ApplyOperator(std::string_view op);

  // The token that receives each operation's outcome (kind always Value).
  const Token& Result() const { return result_; }

 protected:
  ExpressionEvaluator(const ExpressionEvaluator&) = default;
  ExpressionEvaluator& operator=(const ExpressionEvaluator&) = default;

 private:
  // Applies an operator already known to be lower case.
  void ApplyLowerOperator(std::string_view op);
  // The stages of one reduction pass over the group [start, end] (0-based,
  // inclusive); each returns the new end of the group.
  std::size_t MinusLevel(TokenList& tokens, std::size_t start, std::size_t end);
  std::size_t NotLevel(TokenList& tokens, std::size_t start, std::size_t end);
  std::size_t InfixLevel(TokenList& tokens, std::size_t start, std::size_t end, int level);
  void StoreResultAt(Token& slot) const;
  void SetError(const std::string& text);

  Token plusToken_;
  std::string errorMessage_;
  TokenList parameters_;
  Token result_;
};

}  // namespace lt
