// First stage of the evaluator: normalising the formula text and cutting it
// into tokens, plus the listings built on the tokens (FormatTokens,
// DumpTokens). The tokenizer works on bytes: each byte of a double-byte
// character outside a string literal is classified on its own.
#include <array>
#include <string>
#include <string_view>

#include "base/conversions.h"
#include "expr/expression_evaluator.h"
#include "base/gbk.h"
#include "expr/tokenizer.h"

namespace lt {
namespace {

constexpr std::string_view kDelimiters = "{[(\",)]}-*/\\%+$>.<=!?|&";

constexpr std::array<bool, 256> MakeDelimiterTable() {
  std::array<bool, 256> table{};
  for (char c : kDelimiters) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kIsDelimiter = MakeDelimiterTable();

inline bool IsDelimiter(char c) { return kIsDelimiter[static_cast<unsigned char>(c)]; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Square and curly brackets read as round ones.
inline char MapBracket(char c) {
  if (c == '[' || c == '{') return '(';
  if (c == ']' || c == '}') return ')';
  return c;
}

// The two-character operator formed by two adjacent operator bytes, or null.
const char* MergedOperator(char prev, char cur) {
  switch (cur) {
    case '=':
      switch (prev) {
        case '>': return ">=";
        case '<': return "<=";
        case '=': return "==";
        case '!': return "!=";
        case '?': return "?=";
        default: return nullptr;
      }
    case '|': return prev == '|' ? "||" : nullptr;
    case '&': return prev == '&' ? "&&" : nullptr;
    default: return nullptr;
  }
}

// True when normalising cannot change the text: plain ASCII without spaces,
// tabs or double quotes (no trimming, no quote handling, no full-width forms,
// no ideographic full stop). Formulas of the plan engine are of this kind.
bool PreprocessIsIdentity(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || c == ' ' || c == '\t' || c == '"') return false;
  }
  return true;
}

void AppendToken(TokenList& tokens, TokenKind kind, std::string_view text) {
  Token& t = tokens.emplace_back();
  t.kind = kind;
  t.text.assign(text.data(), text.size());
}

void AppendOperator(TokenList& tokens, char c) {
  Token& t = tokens.emplace_back();
  t.kind = TokenKind::Operator;
  t.text.assign(1, c);
}

}  // namespace

std::string ExpressionEvaluator::Preprocess(std::string_view text, bool format) {
  std::string out;
  if (PreprocessIsIdentity(text)) {
    out.assign(text.data(), text.size());
  } else {
    static const std::string& kOpenQuote = Gbk(u8"“");
    static const std::string& kCloseQuote = Gbk(u8"”");
    static const std::string& kFullStop = Gbk(u8"。");
    std::string t = TrimStart(text);
    t = ReplaceAll(t, kOpenQuote, "\"");
    t = ReplaceAll(t, kCloseQuote, "\"");
    // Pieces alternate outside / inside a string literal, starting outside.
    bool outside = true;
    for (const std::string& piece : SplitText(t, "\"")) {
      if (outside) {
        std::string s = ReplaceAll(ToHalfWidth(RemoveAllSpaces(piece)), kFullStop, ".");
        for (char c : s) {
          if (c != '\t') out.push_back(c);
        }
      } else {
        out.push_back('"');
        out += piece;
        out.push_back('"');
      }
      outside = !outside;
    }
  }
  if (format) return FormatTokens(out);
  return out;
}

void ExpressionEvaluator::Tokenize(std::string_view text, TokenList& tokens) {
  if (PreprocessIsIdentity(text)) {
    CutTokens(text, tokens);
  } else {
    CutTokens(Preprocess(text, false), tokens);
  }
}

void CutTokens(std::string_view d, TokenList& tokens, std::vector<std::size_t>* starts) {
  // Records where the token appended next begins.
  auto mark = [starts](std::size_t offset) {
    if (starts != nullptr) starts->push_back(offset);
  };
  const std::size_t length = d.size();
  std::size_t i = 0;  // bytes consumed so far; the next byte is d[i]
  while (i < length) {
    const char ch = d[i++];
    if (ch == '"') {
      // String literal: up to the next double quote (consumed, not stored)
      // or the end of the text.
      std::size_t j = i;
      while (j < length && d[j] != '"') ++j;
      mark(i);
      AppendToken(tokens, TokenKind::Value, d.substr(i, j - i));
      i = j < length ? j + 1 : length;
    } else if (IsDigit(ch)) {
      // Number literal: takes in dots and every other non-delimiter byte.
      std::size_t j = i;
      while (j < length && (d[j] == '.' || !IsDelimiter(d[j]))) ++j;
      mark(i - 1);
      AppendToken(tokens, TokenKind::Value, d.substr(i - 1, j - i + 1));
      i = j;
    } else if (!IsDelimiter(ch)) {
      std::size_t j = i;
      while (j < length && !IsDelimiter(d[j])) ++j;
      const bool call = j < length && (d[j] == '(' || d[j] == '[' || d[j] == '{');
      mark(i - 1);
      AppendToken(tokens, call ? TokenKind::FunctionCall : TokenKind::Name, d.substr(i - 1, j - i + 1));
      i = j;
    } else {
      // A run of operator bytes.
      char cur = MapBracket(ch);
      mark(i - 1);
      AppendOperator(tokens, cur);
      while (i < length) {
        const char prev = cur;
        const char next = d[i];
        if (next == '"' || !IsDelimiter(next)) break;
        cur = MapBracket(next);
        ++i;
        if (const char* merged = MergedOperator(prev, cur)) {
          tokens.back().text.assign(merged, 2);
        } else if (cur == ',' && (prev == ',' || prev == '(')) {
          mark(i - 1);
          AppendToken(tokens, TokenKind::Value, {});
          mark(i - 1);
          AppendOperator(tokens, ',');
        } else if (cur == ')' && prev == ',') {
          mark(i - 1);
          AppendToken(tokens, TokenKind::Value, {});
          mark(i - 1);
          AppendOperator(tokens, ')');
        } else {
          mark(i - 1);
          AppendOperator(tokens, cur);
        }
      }
    }
  }
  if (tokens.empty()) {
    mark(0);
    AppendToken(tokens, TokenKind::Value, {});
  }
  // Drop the opening bracket that follows each function name.
  std::size_t w = 0;
  for (std::size_t r = 0; r < tokens.size(); ++r) {
    if (w != r) {
      tokens[w] = std::move(tokens[r]);
      if (starts != nullptr) (*starts)[w] = (*starts)[r];
    }
    if (tokens[w].kind == TokenKind::FunctionCall && r + 1 < tokens.size()) ++r;
    ++w;
  }
  tokens.resize(w);
  if (starts != nullptr) starts->resize(w);
}

std::string ExpressionEvaluator::FormatTokens(std::string_view text) {
  if (text.empty()) return {};
  TokenList tokens;
  Tokenize(text, tokens);
  std::string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    switch (t.kind) {
      case TokenKind::FunctionCall:
        out += t.text;
        out += " (";
        break;
      case TokenKind::Operator:
        if (t.text.size() == 1 && std::string_view("{[(.)]}").find(t.text[0]) != std::string_view::npos) {
          out += t.text;
        } else if (t.text == ",") {
          out += ", ";
        } else if (t.text == "-" && (i == 0 || tokens[i - 1].kind == TokenKind::Operator)) {
          out += t.text;  // a sign
        } else {
          out.push_back(' ');
          out += t.text;
          out.push_back(' ');
        }
        break;
      case TokenKind::Value:
        if (IsNotPlainNumber(t.text)) {
          out.push_back('"');
          out += t.text;
          out.push_back('"');
        } else {
          out += t.text;
        }
        break;
      default:
        out += t.text;
        break;
    }
  }
  return out;
}

bool ExpressionEvaluator::IsNotPlainNumber(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return true;
  for (char c : text) {
    if (!IsDigit(c) && c != '.') return true;
  }
  return false;
}

std::string ExpressionEvaluator::DumpTokens(const TokenList& tokens) {
  std::string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    out += '[';
    out += IntToText(static_cast<std::int64_t>(i + 1));
    out += ']';
    out += ByteToText(static_cast<std::uint8_t>(tokens[i].kind));
    out += "= ";
    out += tokens[i].text;
    out += "   ";
  }
  return out;
}

}  // namespace lt
