// The evaluator object and the reduction of a token list to its value.
//
// A pass rewrites the list in place. Each stage of a pass (names, minus,
// not, the five infix levels) walks the bracket group once, reading at r and
// writing at w <= r, because no stage ever turns k tokens into more than k.
// The passes find their groups by reading the list once from left to right
// (see Compute), so a pass costs the size of its group: nesting brackets
// deeper costs no more than the tokens it adds, and nothing recurses.
#include "expr/expression_evaluator.h"

#include <cmath>
#include <vector>

#include "base/conversions.h"
#include "base/gbk.h"

namespace lt {
namespace {

const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

// Formulas the search draws at random fail often, inside its loop: the error
// texts are looked up once for the program (Gbk locks and looks up on every
// call).
const std::string& ExpressionErrorText() {
  static const std::string& text = Gbk(u8"#967,表达式错误");
  return text;
}

const std::string& ParameterErrorText() {
  static const std::string& text = Gbk(u8"#326,参数号越界");
  return text;
}

inline bool IsOperator(const Token& t, char c) {
  return t.kind == TokenKind::Operator && t.text.size() == 1 && t.text[0] == c;
}

// The infix level (0 = "*" "/" "\" "%", 1 = "+", 2 = "$", 3 = comparisons,
// 4 = "&&" "||") of an operator text, or -1 when it has none.
int InfixLevelOf(const std::string& op) {
  if (op.size() == 1) {
    switch (op[0]) {
      case '*':
      case '/':
      case '\\':
      case '%': return 0;
      case '+': return 1;
      case '$': return 2;
      case '<':
      case '>': return 3;
      default: return -1;
    }
  }
  if (op.size() == 2) {
    if (op[1] == '=') {
      switch (op[0]) {
        case '=':
        case '!':
        case '<':
        case '>':
        case '?': return 3;
        default: return -1;
      }
    }
    if (op == "&&" || op == "||") return 4;
  }
  return -1;
}


bool HasUpperCase(std::string_view text) {
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

// The levels rewrite a group in place: r reads, w writes. Keeps token r.
void KeepToken(TokenList& tokens, std::size_t& w, std::size_t& r) {
  if (w != r) tokens[w] = std::move(tokens[r]);
  ++w;
  ++r;
}

// Moves the unread rest of the group (up to and including `end`) behind the
// written tokens; returns the group's new end.
std::size_t CloseGap(TokenList& tokens, std::size_t w, std::size_t r, std::size_t end) {
  for (; r <= end; ++r, ++w) {
    if (w != r) tokens[w] = std::move(tokens[r]);
  }
  return w - 1;
}

}  // namespace

ExpressionEvaluator::ExpressionEvaluator() {
  plusToken_.kind = TokenKind::Operator;
  plusToken_.text.assign(1, '+');
  result_.kind = TokenKind::Value;
}

ExpressionEvaluator::~ExpressionEvaluator() = default;

std::unique_ptr<ExpressionEvaluator> ExpressionEvaluator::Clone() const {
  return std::unique_ptr<ExpressionEvaluator>(new ExpressionEvaluator(*this));
}

const std::string& ExpressionEvaluator::GetParameter(int n) {
  if (n < 1 || n > ParameterCount()) {
    SetError(ParameterErrorText());
    return EmptyText();
  }
  return parameters_[static_cast<std::size_t>(n - 1)].text;
}

int ExpressionEvaluator::ParameterCount() const { return static_cast<int>(parameters_.size()); }

void ExpressionEvaluator::SetResult(std::string_view text) { result_.text.assign(text.data(), text.size()); }

void ExpressionEvaluator::CallFunction(std::string_view /*name*/) {}

std::string ExpressionEvaluator::Evaluate(std::string_view formula) {
  TokenList tokens;
  tokens.reserve(formula.size() / 2 + 4);
  Tokenize(formula, tokens);
  return Compute(tokens);
}

std::string ExpressionEvaluator::Normalize(std::string_view text) { return Preprocess(text, true); }

std::string ExpressionEvaluator::ErrorMessage(std::string_view text, bool set) {
  if (set) errorMessage_.assign(text.data(), text.size());
  return errorMessage_;
}

void ExpressionEvaluator::ClearParameters() {
  parameters_.clear();
  result_.text.clear();
}

void ExpressionEvaluator::AddParameter(const Token& token) {
  if (parameters_.capacity() == 0) parameters_.reserve(4);
  parameters_.push_back(token);
}

void ExpressionEvaluator::SetError(const std::string& text) { errorMessage_ = text; }

void ExpressionEvaluator::StoreResultAt(Token& slot) const {
  slot.kind = TokenKind::Value;
  slot.text = result_.text;
}

void ExpressionEvaluator::ApplyOperator(std::string_view op) {
  if (HasUpperCase(op)) {
    const std::string lower = ToLowerCase(op);
    ApplyLowerOperator(lower);
  } else {
    ApplyLowerOperator(op);
  }
}

void ExpressionEvaluator::ApplyLowerOperator(std::string_view op) {
  auto number = [this](int n) { return TextToNumber(GetParameter(n)); };
  auto store_number = [this](double x) { result_.text = DoubleToText(x); };
  // The truth values "1" and "0".
  auto store_truth = [this](bool b) { result_.text.assign(1, b ? '1' : '0'); };

  if (op.size() == 1) {
    switch (op[0]) {
      case '*': {
        const double a = number(1);
        store_number(a * number(2));
        return;
      }
      case '/':
      case '\\':
      case '%': {
        // A divisor within the tolerance of zero stores nothing.
        const double b = number(2);
        if (std::fabs(b) <= kCompareTolerance) return;
        const double a = number(1);
        if (op[0] == '/') {
          store_number(a / b);
        } else if (op[0] == '\\') {
          store_number(IntegerDivide(a, b));
        } else {
          store_number(Remainder(a, b));
        }
        return;
      }
      case '+': {
        const double a = number(1);
        store_number(a + number(2));
        return;
      }
      case '-': {
        const double a = number(1);
        store_number(a - number(2));
        return;
      }
      case '$': {
        std::string joined = GetParameter(1);
        joined += GetParameter(2);
        result_.text = std::move(joined);
        return;
      }
      case '<': {
        const double a = number(1);
        store_truth(a - number(2) < -kCompareTolerance);
        return;
      }
      case '>': {
        const double a = number(1);
        store_truth(a - number(2) > kCompareTolerance);
        return;
      }
      case '!':
        store_truth(GetParameter(1) == "0");
        return;
      default:
        break;
    }
  } else if (op.size() == 2) {
    const char c0 = op[0];
    const char c1 = op[1];
    if (c0 == '!' && c1 == '-') {
      store_number(-number(1));
      return;
    }
    if (c1 == '=') {
      switch (c0) {
        case '=': {
          const std::string& p1 = GetParameter(1);
          store_truth(p1 == GetParameter(2));
          return;
        }
        case '!': {
          const std::string& p1 = GetParameter(1);
          store_truth(p1 != GetParameter(2));
          return;
        }
        case '<': {
          const double a = number(1);
          store_truth(a - number(2) <= kCompareTolerance);
          return;
        }
        case '>': {
          const double a = number(1);
          store_truth(!(a - number(2) < -kCompareTolerance));
          return;
        }
        case '?': {
          const std::string& p1 = GetParameter(1);
          store_truth(StartsWith(p1, GetParameter(2)));
          return;
        }
        default:
          break;
      }
    } else if (c0 == '&' && c1 == '&') {
      store_truth(GetParameter(1) == "1" && GetParameter(2) == "1");
      return;
    } else if (c0 == '|' && c1 == '|') {
      store_truth(GetParameter(1) == "1" || GetParameter(2) == "1");
      return;
    }
  }
  CallFunction(op);
}

std::size_t ExpressionEvaluator::MinusLevel(TokenList& tokens, std::size_t start, std::size_t end) {
  std::size_t r = start;
  std::size_t w = start;
  while (r < end) {
    if (IsOperator(tokens[r], '-') && tokens[r + 1].kind == TokenKind::Value) {
      ClearParameters();
      AddParameter(tokens[r + 1]);
      ApplyOperator("!-");
      // An infix minus (a value before it) becomes "+" and the negated value.
      if (w >= 1 && tokens[w - 1].kind == TokenKind::Value) tokens[w++] = plusToken_;
      StoreResultAt(tokens[w++]);
      r += 2;
    } else {
      KeepToken(tokens, w, r);
    }
  }
  return CloseGap(tokens, w, r, end);
}

std::size_t ExpressionEvaluator::NotLevel(TokenList& tokens, std::size_t start, std::size_t end) {
  std::size_t r = start;
  std::size_t w = start;
  while (r < end) {
    if (IsOperator(tokens[r], '!')) {
      ClearParameters();
      AddParameter(tokens[r + 1]);
      ApplyOperator("!");
      StoreResultAt(tokens[w++]);
      r += 2;
    } else {
      KeepToken(tokens, w, r);
    }
  }
  return CloseGap(tokens, w, r, end);
}

std::size_t ExpressionEvaluator::InfixLevel(TokenList& tokens, std::size_t start, std::size_t end, int level) {
  // The token at start stays; it is the left operand of a first operator.
  std::size_t r = start + 1;
  std::size_t w = start + 1;
  while (r < end) {
    const Token& t = tokens[r];
    if (t.kind == TokenKind::Operator && InfixLevelOf(t.text) == level) {
      ClearParameters();
      AddParameter(tokens[w - 1]);
      AddParameter(tokens[r + 1]);
      ApplyOperator(t.text);
      StoreResultAt(tokens[w - 1]);
      r += 2;
    } else {
      KeepToken(tokens, w, r);
    }
  }
  return CloseGap(tokens, w, r, end);
}

std::string ExpressionEvaluator::Compute(TokenList& tokens) {
  errorMessage_.clear();
  // The list a pass works on is kept in two parts of `tokens`: [0, read)
  // holds the tokens the passes have reached, [next, size) those not yet
  // read, and between them lie tokens already used up. The group of a pass
  // always ends at the end of the read part, so closing it only shortens
  // that part. Each pass reads on from where the previous one stopped
  // instead of scanning the list from its start: before the group there is
  // never a ")" (the group's end was the first one), and the last opening
  // token before the end is the top of `openers`. A pass thereby costs the
  // size of its group, and bracket depth adds no more than its tokens.
  const std::size_t size = tokens.size();
  std::size_t read = 0;
  std::size_t next = 0;
  std::vector<std::size_t> openers;  // "(" and function calls in [0, read), in order
  // Joins the two parts, so that the caller gets the list as it stands.
  auto settle = [&] {
    if (read != next) {
      for (std::size_t r = next; r < size; ++r) tokens[read + (r - next)] = std::move(tokens[r]);
    }
    tokens.resize(read + (size - next));
  };

  std::size_t last = 0;
  for (;;) {
    if (!errorMessage_.empty()) {
      settle();
      return {};
    }
    const std::size_t count = read + (size - next);
    // No progress, or nothing left after a group closed on its last token.
    if (count == last || count == 0) {
      settle();
      SetError(ExpressionErrorText());
      return {};
    }
    last = count;

    // The group: the innermost bracket pair that closes first, brackets
    // included; the whole list when there is none. A ")" in the read part
    // can only be its last token (left by a group without an opening).
    if (read == 0 || !IsOperator(tokens[read - 1], ')')) {
      while (next < size) {
        if (read != next) tokens[read] = std::move(tokens[next]);
        ++next;
        const Token& t = tokens[read++];
        if (t.kind == TokenKind::FunctionCall || IsOperator(t, '(')) {
          openers.push_back(read - 1);
        } else if (IsOperator(t, ')')) {
          break;
        }
      }
    }
    const std::size_t start = openers.empty() ? 0 : openers.back();
    std::size_t end = read - 1;

    for (std::size_t j = start; j <= end; ++j) {
      if (tokens[j].kind == TokenKind::Name) {
        ClearParameters();
        ApplyOperator(tokens[j].text);
        StoreResultAt(tokens[j]);
      }
    }

    if (end == 0) {
      std::string value = tokens[0].text;
      settle();
      return value;
    }
    if (end == 2 && IsOperator(tokens[1], '=')) {
      ClearParameters();
      AddParameter(tokens[0]);
      AddParameter(tokens[2]);
      ApplyOperator("=");
      settle();
      return result_.text;
    }

    end = MinusLevel(tokens, start, end);
    end = NotLevel(tokens, start, end);
    // Levels only ever remove operators, so a level absent now stays absent.
    unsigned levels = 0;
    for (std::size_t k = start + 1; k < end; ++k) {
      if (tokens[k].kind == TokenKind::Operator) {
        const int level = InfixLevelOf(tokens[k].text);
        if (level >= 0) levels |= 1u << level;
      }
    }
    for (int level = 0; level < 5; ++level) {
      if ((levels & (1u << level)) != 0 && end >= start + 2) end = InfixLevel(tokens, start, end, level);
    }

    // Close the group; the tokens after `end` up to `read` are used up. The
    // token at start leaves the openers: it goes now, or it has already
    // become the value of an operator right after it.
    if (!openers.empty() && openers.back() == start) openers.pop_back();
    if (IsOperator(tokens[start], '(')) {
      if (end > start) {
        // Remove at end, then at start.
        for (std::size_t k = start + 1; k < end; ++k) tokens[k - 1] = std::move(tokens[k]);
        read = end - 1;
      } else {
        // The "(" is the whole group: removing at end takes it, and the
        // second removal takes the token that then follows, if any.
        read = start;
        if (next < size) ++next;
      }
    } else if (tokens[start].kind == TokenKind::FunctionCall) {
      ClearParameters();
      for (std::size_t k = start + 1; k <= end; ++k) {
        if (tokens[k].kind != TokenKind::Operator) AddParameter(tokens[k]);
      }
      ApplyOperator(tokens[start].text);
      StoreResultAt(tokens[start]);
      read = start + 1;
    } else {
      read = end + 1;
    }
  }
}

}  // namespace lt
