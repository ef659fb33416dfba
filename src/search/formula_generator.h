// Random candidate formulas for the formula search.
#pragma once

#include <string>
#include <string_view>

#include "search/random_source.h"

namespace lt {

// Symbols of a group's first run (random index 1 to 20) and of the run after
// its operator (index 1 to 17, no H, I or J).
inline constexpr std::string_view kSearchAlphabet = "1A2B3C4D5E6F7G8H9I0J";
inline constexpr std::string_view kOperandAlphabet = "1A2B3C4D5E6F7G890";

// Builds formulas of one to five groups, each 2 to 5 symbols of the search
// alphabet, an operator and 2 to 5 symbols of the operand alphabet, so 5 to 55
// characters. Every random draw is preceded by a re-seed.
//
// The latest operator is kept across formulas: one generator object is meant to
// live for the whole program (ProgramFormulaGenerator) and is used by one
// thread at a time (the one running search). Not thread safe.
class FormulaGenerator {
 public:
  // `source` must outlive the generator; null means a clock source owned by
  // the generator, drawing from the given stream (ClockRandomSource): each
  // of several generators used side by side takes its own stream.
  explicit FormulaGenerator(RandomSource* source = nullptr, unsigned stream = 0);

  FormulaGenerator(const FormulaGenerator&) = delete;
  FormulaGenerator& operator=(const FormulaGenerator&) = delete;

  std::string GenerateFormula() { return Generate(); }
  // The same formula as GenerateFormula, in the generator's own buffer: good
  // until the next call. A caller that copies it into a text of its own
  // reuses that text's storage.
  const std::string& Generate();

 private:
  // Reads which random stream a generator draws from and its latest
  // operator.
  friend class FormulaGeneratorTestPeer;

  void AppendOperatorGroup();

  ClockRandomSource own_source_;
  RandomSource* source_;
  std::string formula_text_;
  // The operator of the latest group that found a new operator ('+', '-',
  // '*' or '/'), or '\0' before the first.
  char last_operator_ = '\0';
};

// The generator the program's searches use; created on first use, lives
// until the program ends.
FormulaGenerator& ProgramFormulaGenerator();

}  // namespace lt
