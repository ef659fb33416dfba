// The lexical units of the formula language.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lt {

// What a token is. The numbers are part of the token listings (DumpTokens)
// and of the command-line companion's output, so they never change.
enum class TokenKind : std::uint8_t {
  Unset = 0,         // only while a token is being built
  Value = 1,         // a literal as written, a string's content, a computed value
  Operator = 2,      // one delimiter or a two-character operator
  Name = 3,          // an identifier
  FunctionCall = 4,  // an identifier directly followed by an opening bracket
};

struct Token {
  TokenKind kind = TokenKind::Unset;
  std::string text;

  friend bool operator==(const Token&, const Token&) = default;
};

// Tokens in formula order; the 1-based position n of the text is element n-1.
using TokenList = std::vector<Token>;

}  // namespace lt
