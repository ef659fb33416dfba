// The reduction against a plain rendering of its rules: each pass scans the
// whole list from its first token for the innermost bracket group that closes
// first and rewrites the list by single insertions and removals. The
// evaluator finds its groups in one left-to-right reading instead; on every
// formula both must give the same value, the same error and the same list.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "expr/expression_evaluator.h"

namespace lt {
namespace {

bool IsOp(const Token& t, const char* text) { return t.kind == TokenKind::Operator && t.text == text; }

int LevelOf(const std::string& op) {
  if (op == "*" || op == "/" || op == "\\" || op == "%") return 0;
  if (op == "+") return 1;
  if (op == "$") return 2;
  if (op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=" || op == "?=") return 3;
  if (op == "&&" || op == "||") return 4;
  return -1;
}

Token Copy(const Token& t) { return t; }

// The rules as written, on 1-based positions mapped to the vector: scan,
// names, the two single-token checks, minus, not, five infix levels, close.
std::string RuleByRule(ExpressionEvaluator& ev, TokenList& list) {
  ev.ErrorMessage("", true);
  std::size_t last = 0;
  Token plus;
  plus.kind = TokenKind::Operator;
  plus.text = "+";
  auto result = [&ev] {
    Token t = ev.Result();
    t.kind = TokenKind::Value;
    return t;
  };
  auto insert_at = [&list](std::size_t k, Token t) { list.insert(list.begin() + static_cast<std::ptrdiff_t>(k), t); };
  auto remove_at = [&list](std::size_t k) {
    if (k < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
  };
  for (;;) {
    if (!ev.ErrorMessage().empty()) return {};
    const std::size_t count = list.size();
    if (count == last || count == 0) {
      ev.ErrorMessage(Gbk(u8"#967,表达式错误"), true);
      return {};
    }
    last = count;
    std::size_t start = 0;
    std::size_t end = count - 1;
    for (std::size_t i = 0; i < count; ++i) {
      if (list[i].kind == TokenKind::FunctionCall || IsOp(list[i], "(")) start = i;
      if (IsOp(list[i], ")")) {
        end = i;
        break;
      }
    }
    for (std::size_t j = start; j <= end; ++j) {
      if (list[j].kind == TokenKind::Name) {
        ev.ClearParameters();
        ev.ApplyOperator(list[j].text);
        list[j] = result();
      }
    }
    if (end == 0) return list[0].text;
    if (end == 2 && IsOp(list[1], "=")) {
      ev.ClearParameters();
      ev.AddParameter(list[0]);
      ev.AddParameter(list[2]);
      ev.ApplyOperator("=");
      return ev.Result().text;
    }
    for (std::size_t k = start; k < end; ++k) {
      if (IsOp(list[k], "-") && list[k + 1].kind == TokenKind::Value) {
        ev.ClearParameters();
        ev.AddParameter(list[k + 1]);
        ev.ApplyOperator("!-");
        insert_at(k, result());
        remove_at(k + 1);
        remove_at(k + 1);
        --end;
        if (k > 0 && list[k - 1].kind == TokenKind::Value) {
          insert_at(k, Copy(plus));
          ++end;
          ++k;
        }
      }
    }
    for (std::size_t k = start; k < end;) {
      if (IsOp(list[k], "!")) {
        ev.ClearParameters();
        ev.AddParameter(list[k + 1]);
        ev.ApplyOperator("!");
        insert_at(k, result());
        remove_at(k + 1);
        remove_at(k + 1);
        --end;
      } else {
        ++k;
      }
    }
    for (int level = 0; level < 5; ++level) {
      for (std::size_t l = start + 1; l < end;) {
        if (list[l].kind == TokenKind::Operator && LevelOf(list[l].text) == level) {
          ev.ClearParameters();
          ev.AddParameter(list[l - 1]);
          ev.AddParameter(list[l + 1]);
          ev.ApplyOperator(list[l].text);
          insert_at(l - 1, result());
          remove_at(l);
          remove_at(l);
          remove_at(l);
          end -= 2;
        } else {
          ++l;
        }
      }
    }
    if (IsOp(list[start], "(")) {
      remove_at(end);
      remove_at(start);
    } else if (list[start].kind == TokenKind::FunctionCall) {
      ev.ClearParameters();
      const std::size_t k = start + 1;
      while (k <= end && k < list.size()) {
        if (list[k].kind != TokenKind::Operator) ev.AddParameter(list[k]);
        remove_at(k);
        --end;
      }
      ev.ApplyOperator(list[start].text);
      insert_at(start, result());
      remove_at(start + 1);
    }
  }
}

// A formula of random pieces: numbers, names, calls, every operator, all
// three bracket kinds, unbalanced ones included.
std::string RandomFormula(std::mt19937& random, std::size_t pieces) {
  static const char* const kPieces[] = {
      "1", "2", "0", "7", "12", "0.5", "x", "ab", "f(", "g[", "(", "(", "[", "{", ")", ")", "]", "}", "-", "-",
      "!", "*", "/", "\\", "%", "+", "+", "$", "==", "!=", "<", ">", "<=", ">=", "?=", "&&", "||", ",", "=", ".",
      "\"s\"", "\"\"",
  };
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  std::string formula;
  for (std::size_t i = 0; i < pieces; ++i) formula += kPieces[pick(random)];
  return formula;
}

TEST(ReductionOrderTest, SameValueErrorAndListAsTheRuleByRuleReduction) {
  std::mt19937 random(20261213);
  std::uniform_int_distribution<std::size_t> length(1, 24);
  int values = 0;
  for (int i = 0; i < 60000; ++i) {
    const std::string formula = RandomFormula(random, length(random));
    ExpressionEvaluator ours;
    ExpressionEvaluator theirs;
    TokenList our_list;
    ours.Tokenize(formula, our_list);
    TokenList their_list = our_list;
    const std::string value = ours.Compute(our_list);
    ASSERT_EQ(value, RuleByRule(theirs, their_list)) << formula;
    ASSERT_EQ(ours.ErrorMessage(), theirs.ErrorMessage()) << formula;
    ASSERT_EQ(ours.DumpTokens(our_list), theirs.DumpTokens(their_list)) << formula;
    if (ours.ErrorMessage().empty() && !value.empty()) ++values;
  }
  // The draw must reach real values, not only errors.
  EXPECT_GT(values, 5000);
}

TEST(ReductionOrderTest, NestingCases) {
  struct Case {
    std::string formula;
    const char* value;
    bool error;
  };
  const std::size_t n = 2000;
  auto repeat = [](const char* piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  const Case cases[] = {
      // Each level adds one to the value inside it.
      {repeat("1+(", n) + "0" + repeat(")", n), "2000", false},
      {repeat("(1+", n) + "0" + repeat(")", n), "2000", false},
      // Signs outside each bracket pair: an even count.
      {repeat("-(", n) + "5" + repeat(")", n), "5", false},
      {repeat("f(", n) + "5" + repeat(")", n), "", false},
      {repeat("(", n) + "7" + repeat(")", n + 1), "", true},
      // One opening too many: the last group loses its value, then nothing is left.
      {repeat("(", n + 1) + "7" + repeat(")", n), "", true},
      {repeat("(1)+", n) + "1", "2001", false},
  };
  for (const Case& c : cases) {
    ExpressionEvaluator ours;
    ExpressionEvaluator theirs;
    TokenList list;
    ours.Tokenize(c.formula, list);
    TokenList copy = list;
    EXPECT_EQ(ours.Compute(list), c.value) << c.formula.substr(0, 30);
    EXPECT_EQ(ours.ErrorMessage().empty(), !c.error) << c.formula.substr(0, 30);
    EXPECT_EQ(RuleByRule(theirs, copy), c.value) << c.formula.substr(0, 30);
  }
}

// 200,000 nested brackets on a thread with a small stack (Windows gives its
// threads 1 MiB): nothing may grow with the depth on the stack.
TEST(ReductionOrderTest, DeepNestingNeedsNoDeepStack) {
  struct Job {
    std::string value;
    std::string error;
  } job;
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    auto* j = static_cast<Job*>(arg);
    const std::size_t depth = 200000;
    const std::string formula = std::string(depth, '(') + "3+4" + std::string(depth, ')') + "*2";
    ExpressionEvaluator evaluator;
    j->value = evaluator.Evaluate(formula);
    j->error = evaluator.ErrorMessage();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &job), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(job.value, "14");
  EXPECT_EQ(job.error, "");
}

}  // namespace
}  // namespace lt
