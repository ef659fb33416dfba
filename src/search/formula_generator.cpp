#include "search/formula_generator.h"

namespace lt {

namespace {

// First operator draw (index 1 to 8) and repeated draws (index 1 to 4).
constexpr std::string_view kFirstOperators = "+-*/+-*/";
constexpr std::string_view kRedrawOperators = "+-*/";

}  // namespace

FormulaGenerator::FormulaGenerator(RandomSource* source, unsigned stream)
    : own_source_(&ClockRandomSource::CoarseTick, stream), source_(source != nullptr ? source : &own_source_) {
  formula_text_.reserve(64);
}

const std::string& FormulaGenerator::Generate() {
  RandomSource& random = *source_;
  formula_text_.clear();
  random.Reseed();
  const int groups = random.Uniform(1, 5);
  for (int g = 0; g < groups; ++g) {
    random.Reseed();
    const int n = random.Uniform(2, 5);
    for (int j = 0; j < n; ++j) {
      random.Reseed();
      const int k = random.Uniform(1, 20);
      formula_text_ += kSearchAlphabet[k - 1];
    }
    random.Reseed();
    AppendOperatorGroup();
  }
  return formula_text_;
}

void FormulaGenerator::AppendOperatorGroup() {
  RandomSource& random = *source_;
  random.Reseed();
  char op = kFirstOperators[random.Uniform(1, 8) - 1];
  // Up to five redraws while the draw repeats the last operator; the fifth
  // redraw is taken as it comes and leaves the latest operator as it was.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (op != last_operator_) {
      last_operator_ = op;
      break;
    }
    random.Reseed();
    op = kRedrawOperators[random.Uniform(1, 4) - 1];
  }
  formula_text_ += op;
  random.Reseed();
  const int n = random.Uniform(2, 5);
  for (int j = 0; j < n; ++j) {
    random.Reseed();
    const int k = random.Uniform(1, 17);
    formula_text_ += kOperandAlphabet[k - 1];
  }
}

FormulaGenerator& ProgramFormulaGenerator() {
  static FormulaGenerator generator;
  return generator;
}

}  // namespace lt
