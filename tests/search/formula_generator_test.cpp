#include "search/formula_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "search/random_source.h"

#include "search_test_peers.h"

namespace lt {
namespace {

// Plays back a script of draws. Every draw must follow a re-seed and fall
// inside the range asked for; the ranges asked for are recorded.
class ScriptedSource final : public RandomSource {
 public:
  explicit ScriptedSource(std::vector<int> draws = {}) : draws_(std::move(draws)) {}

  void Add(std::initializer_list<int> draws) { draws_.insert(draws_.end(), draws); }

  void Reseed() override { reseeded_ = true; }

  int Uniform(int low, int high) override {
    EXPECT_TRUE(reseeded_) << "draw " << next_ << " without a re-seed before it";
    reseeded_ = false;
    ranges.emplace_back(low, high);
    if (next_ >= draws_.size()) {
      ADD_FAILURE() << "more draws than scripted";
      return low;
    }
    const int value = draws_[next_++];
    EXPECT_GE(value, low) << "draw " << next_ - 1;
    EXPECT_LE(value, high) << "draw " << next_ - 1;
    return std::clamp(value, low, high);
  }

  bool Exhausted() const { return next_ == draws_.size(); }

  std::vector<std::pair<int, int>> ranges;

 private:
  std::vector<int> draws_;
  std::size_t next_ = 0;
  bool reseeded_ = false;
};

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// Index of an operator in the first operator draw (1 to 8, first half).
int FirstDraw(char op) { return static_cast<int>(std::string_view("+-*/").find(op)) + 1; }

TEST(FormulaGenerator, DrawIndexesPickTheAlphabetSymbolsInOrder) {
  // Four groups: first runs take search indexes 1..20, operand runs take
  // operand indexes 1..17, the operators the first draws 1..4.
  ScriptedSource source({4});
  int search = 1, operand = 1;
  const int operand_runs[] = {5, 5, 5, 2};
  for (int g = 0; g < 4; ++g) {
    source.Add({5});
    for (int j = 0; j < 5; ++j) source.Add({search++});
    source.Add({g + 1, operand_runs[g]});
    for (int j = 0; j < operand_runs[g]; ++j) source.Add({operand++});
  }
  FormulaGenerator generator(&source);
  EXPECT_EQ(generator.GenerateFormula(), "1A2B3+1A2B3C4D5E-C4D5E6F7G8*6F7G8H9I0J/90");
  EXPECT_TRUE(source.Exhausted());
}

TEST(FormulaGenerator, AsksForTheRangesOfEachStep) {
  ScriptedSource source({1, 2, 20, 20, 8, 3, 17, 17, 17});
  FormulaGenerator generator(&source);
  EXPECT_EQ(generator.GenerateFormula(), "JJ/000");
  const std::vector<std::pair<int, int>> expected = {{1, 5}, {2, 5}, {1, 20}, {1, 20}, {1, 8},
                                                      {2, 5}, {1, 17}, {1, 17}, {1, 17}};
  EXPECT_EQ(source.ranges, expected);
}

TEST(FormulaGenerator, OperatorDraws) {
  struct Case {
    int first;           // first operator draw, 1..8
    std::vector<int> redraws;
    char expected;
  };
  // The previous formula left LastOperator at '+' for the redraw cases.
  const Case cases[] = {
      {2, {}, '-'}, {3, {}, '*'}, {4, {}, '/'}, {6, {}, '-'}, {7, {}, '*'}, {8, {}, '/'},
      {1, {2}, '-'}, {5, {3}, '*'}, {1, {4}, '/'},
  };
  for (const Case& c : cases) {
    ScriptedSource source({1, 2, 1, 1, 1, 2, 1, 1});  // "11+11" sets LastOperator '+'
    source.Add({1, 2, 1, 1, c.first});
    for (int r : c.redraws) source.Add({r});
    source.Add({2, 1, 1});
    FormulaGenerator generator(&source);
    ASSERT_EQ(generator.GenerateFormula(), "11+11");
    EXPECT_EQ(generator.GenerateFormula(), std::string("11") + c.expected + "11") << "first draw " << c.first;
    EXPECT_EQ(FormulaGeneratorTestPeer::LastOperator(generator), c.expected);
    EXPECT_TRUE(source.Exhausted()) << "first draw " << c.first;
  }
}

TEST(FormulaGenerator, LastOperatorRules) {
  struct Case {
    const char* name;
    char previous;              // LastOperator left by the previous formula ('\0': none yet)
    std::vector<int> draws;     // first operator draw, then the redraws
    char used;                  // operator written into the formula
    char last_after;            // LastOperator afterwards
  };
  const Case cases[] = {
      {"first operator of the program is kept", '\0', {5}, '+', '+'},
      {"different at once", '*', {1}, '+', '+'},
      {"previous formula's operator is avoided", '*', {7, 2}, '-', '-'},
      {"redraws stop at the first different draw", '*', {3, 3, 3, 4}, '/', '/'},
      {"kept on the sixth equal draw", '*', {3, 3, 3, 3, 3, 3}, '*', '*'},
      {"fifth redraw is used unchecked", '*', {7, 3, 3, 3, 3, 1}, '+', '*'},
      {"fourth redraw still compared", '-', {2, 2, 2, 2, 1}, '+', '+'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSource source;
    if (c.previous != '\0') source.Add({1, 2, 1, 1, FirstDraw(c.previous), 2, 1, 1});
    source.Add({1, 2, 1, 1});
    for (int d : c.draws) source.Add({d});
    source.Add({2, 1, 1});
    FormulaGenerator generator(&source);
    EXPECT_EQ(FormulaGeneratorTestPeer::LastOperator(generator), '\0');
    if (c.previous != '\0') {
      ASSERT_EQ(generator.GenerateFormula(), std::string("11") + c.previous + "11");
    }
    EXPECT_EQ(generator.GenerateFormula(), std::string("11") + c.used + "11");
    EXPECT_EQ(FormulaGeneratorTestPeer::LastOperator(generator), c.last_after);
    EXPECT_TRUE(source.Exhausted()) << "not every scripted draw was taken";
  }
}

TEST(FormulaGenerator, GroupsOfOneFormulaAvoidEachOthersOperator) {
  // Group 1 draws '+'; group 2 draws '+' first and is redrawn to '*'.
  ScriptedSource source({2, 2, 1, 1, 1, 2, 1, 1, 2, 1, 1, 5, 3, 2, 1, 1});
  FormulaGenerator generator(&source);
  EXPECT_EQ(generator.GenerateFormula(), "11+1111*11");
  EXPECT_EQ(FormulaGeneratorTestPeer::LastOperator(generator), '*');
  EXPECT_TRUE(source.Exhausted());
}

TEST(FormulaGenerator, FifthRedrawLeavesLastOperatorForTheNextGroup) {
  // After an unchecked fifth redraw ('+' while LastOperator stays '*'), the
  // next group's '+' is kept without a redraw, its '*' would not be.
  ScriptedSource source({1, 2, 1, 2, 3, 2, 1, 1});  // "1A*11"
  source.Add({2, 2, 1, 1, 3, 3, 3, 3, 3, 1, 2, 1, 1, 2, 1, 1, 1, 2, 1, 1});  // "11+1111+11"
  FormulaGenerator generator(&source);
  ASSERT_EQ(generator.GenerateFormula(), "1A*11");
  EXPECT_EQ(generator.GenerateFormula(), "11+1111+11");
  EXPECT_EQ(FormulaGeneratorTestPeer::LastOperator(generator), '+');
  EXPECT_TRUE(source.Exhausted());
}

TEST(FormulaGenerator, ShortestAndLongestFormulas) {
  ScriptedSource shortest({1, 2, 1, 1, 1, 2, 1, 1});
  FormulaGenerator a(&shortest);
  EXPECT_EQ(a.GenerateFormula().size(), 5u);

  ScriptedSource longest({5});
  const int ops[] = {1, 2, 3, 4, 1};
  for (int op : ops) longest.Add({5, 20, 20, 20, 20, 20, op, 5, 17, 17, 17, 17, 17});
  FormulaGenerator b(&longest);
  EXPECT_EQ(b.GenerateFormula(), "JJJJJ+00000JJJJJ-00000JJJJJ*00000JJJJJ/00000JJJJJ+00000");
  EXPECT_TRUE(longest.Exhausted());
}

// Checks the shape of a formula: runs between operators of 2..5 (first and
// last) or 4..10 symbols (middle), the first run from the search alphabet,
// and the 2 symbols after every operator from the operand alphabet.
::testing::AssertionResult WellFormed(const std::string& f) {
  if (f.size() < 5 || f.size() > 55) return ::testing::AssertionFailure() << f << ": length " << f.size();
  std::vector<std::string> runs(1);
  for (char c : f) {
    if (IsOperator(c)) {
      runs.emplace_back();
    } else if (kSearchAlphabet.find(c) == std::string_view::npos) {
      return ::testing::AssertionFailure() << f << ": symbol " << c;
    } else {
      runs.back() += c;
    }
  }
  const std::size_t groups = runs.size() - 1;
  if (groups < 1 || groups > 5) return ::testing::AssertionFailure() << f << ": " << groups << " operators";
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::size_t n = runs[r].size();
    const bool outer = r == 0 || r == groups;
    if (outer ? (n < 2 || n > 5) : (n < 4 || n > 10)) {
      return ::testing::AssertionFailure() << f << ": run " << r << " has " << n << " symbols";
    }
    if (r > 0 && (runs[r].substr(0, 2).find_first_of("HIJ") != std::string::npos)) {
      return ::testing::AssertionFailure() << f << ": H, I or J right after an operator";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(FormulaGenerator, ClockDrivenFormulasAreWellFormed) {
  FormulaGenerator generator;
  std::set<std::size_t> lengths;
  std::set<char> first_symbols, after_operator;
  std::set<std::size_t> group_counts;
  int operator_pairs = 0, equal_pairs = 0;
  char previous_op = '\0';
  for (int n = 0; n < 20000; ++n) {
    const std::string f = generator.GenerateFormula();
    ASSERT_TRUE(WellFormed(f));
    lengths.insert(f.size());
    first_symbols.insert(f[0]);
    std::size_t ops = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
      if (!IsOperator(f[i])) continue;
      ++ops;
      after_operator.insert(f[i + 1]);
      if (previous_op != '\0') {
        ++operator_pairs;
        if (f[i] == previous_op) ++equal_pairs;
      }
      previous_op = f[i];
    }
    group_counts.insert(ops);
  }
  EXPECT_EQ(group_counts, (std::set<std::size_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(first_symbols.size(), kSearchAlphabet.size());
  EXPECT_EQ(after_operator.size(), kOperandAlphabet.size());
  EXPECT_GE(*lengths.begin(), 5u);
  EXPECT_LE(*lengths.rbegin(), 55u);
  EXPECT_GT(lengths.size(), 30u);
  // An operator repeats the one before it (also across formulas) only after
  // six equal draws, about once in 4096 groups; without the rule it would be
  // one in four.
  ASSERT_GT(operator_pairs, 40000);
  EXPECT_LT(equal_pairs, operator_pairs / 500);
}

TEST(ClockRandomSource, ReseedsWithinOneTickDiffer) {
  ClockRandomSource source([]() -> std::uint64_t { return 123456789; });
  std::set<std::uint64_t> seeds;
  std::set<int> first_draws;
  constexpr int kReseeds = 100000;
  for (int n = 0; n < kReseeds; ++n) {
    source.Reseed();
    seeds.insert(source.seed());
    first_draws.insert(source.Uniform(0, 1 << 30));
  }
  EXPECT_EQ(seeds.size(), static_cast<std::size_t>(kReseeds));
  // 1e5 draws from 2^30 values: a handful of coincidences at most.
  EXPECT_GT(first_draws.size(), static_cast<std::size_t>(kReseeds - 100));
}

TEST(ClockRandomSource, ReseedsFromTheRunningClockDiffer) {
  ClockRandomSource source;
  std::uint64_t previous = source.seed();
  for (int n = 0; n < 10000; ++n) {
    source.Reseed();
    ASSERT_GT(source.seed(), previous);
    previous = source.seed();
  }
}

std::atomic<std::uint64_t> g_tick{1000};

TEST(ClockRandomSource, SeedsFollowTheClock) {
  ClockRandomSource source([]() -> std::uint64_t { return g_tick.load(); });
  for (int n = 0; n < 100; ++n) source.Reseed();
  EXPECT_LT(source.seed(), 1000000u);
  g_tick = 1000000000000ULL;
  // The clock is read again within 64 re-seeds.
  for (int n = 0; n < 64; ++n) source.Reseed();
  EXPECT_GT(source.seed(), 1000000000000ULL);
}

TEST(ClockRandomSource, DrawsAreUniformOverTheRange) {
  struct Case { int low, high; };
  const Case cases[] = {{1, 4}, {1, 5}, {2, 5}, {1, 8}, {1, 17}, {1, 20}, {-3, 3}};
  ClockRandomSource source;
  for (const Case& c : cases) {
    const int span = c.high - c.low + 1;
    const int per_value = 4000;
    std::vector<int> seen(static_cast<std::size_t>(span));
    for (int n = 0; n < span * per_value; ++n) {
      source.Reseed();
      const int v = source.Uniform(c.low, c.high);
      ASSERT_GE(v, c.low);
      ASSERT_LE(v, c.high);
      ++seen[static_cast<std::size_t>(v - c.low)];
    }
    for (int k = 0; k < span; ++k) {
      // Seven standard deviations of a binomial count around 4000.
      EXPECT_NEAR(seen[static_cast<std::size_t>(k)], per_value, 450) << "[" << c.low << ", " << c.high << "] value " << c.low + k;
    }
  }
  EXPECT_EQ(source.Uniform(7, 7), 7);
  EXPECT_EQ(source.Uniform(7, 3), 7);
}

TEST(ClockRandomSource, StreamsNeverShareASeedOrASequence) {
  // Sources made within one clock tick (a frozen clock), as the search's
  // workers are: each stream keeps its own seeds and draws its own sequence.
  constexpr unsigned kSources = 4;
  constexpr int kReseeds = 20000;
  std::vector<std::unique_ptr<ClockRandomSource>> sources;
  for (unsigned stream = 0; stream < kSources; ++stream) {
    sources.push_back(std::make_unique<ClockRandomSource>([]() -> std::uint64_t { return 987654321; }, stream));
  }
  std::set<std::uint64_t> seeds;
  std::vector<std::vector<int>> draws(kSources);
  for (int n = 0; n < kReseeds; ++n) {
    for (unsigned k = 0; k < kSources; ++k) {
      sources[k]->Reseed();
      seeds.insert(sources[k]->seed());
      draws[k].push_back(sources[k]->Uniform(0, 1 << 30));
    }
  }
  EXPECT_EQ(seeds.size(), static_cast<std::size_t>(kSources) * kReseeds);
  for (unsigned a = 0; a < kSources; ++a) {
    for (unsigned b = a + 1; b < kSources; ++b) {
      int equal = 0;
      for (int n = 0; n < kReseeds; ++n) equal += draws[a][static_cast<std::size_t>(n)] == draws[b][static_cast<std::size_t>(n)];
      EXPECT_LT(equal, 5) << a << " and " << b;
    }
  }
  // The same stream on the same clock does repeat: the stream is what
  // separates them.
  ClockRandomSource again([]() -> std::uint64_t { return 987654321; }, 2);
  again.Reseed();
  ClockRandomSource twin([]() -> std::uint64_t { return 987654321; }, 2);
  twin.Reseed();
  EXPECT_EQ(again.seed(), twin.seed());
}

TEST(FormulaGenerator, GeneratorsOnDifferentStreamsMakeDifferentFormulas) {
  auto frozen = []() -> std::uint64_t { return 555555555; };
  ClockRandomSource first(frozen, 0);
  ClockRandomSource second(frozen, 1);
  FormulaGenerator a(&first);
  FormulaGenerator b(&second);
  int equal = 0;
  for (int n = 0; n < 1000; ++n) equal += a.GenerateFormula() == b.GenerateFormula();
  EXPECT_LT(equal, 20);  // short formulas may coincide now and then
}

}  // namespace
}  // namespace lt
