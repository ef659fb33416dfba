#include "search/formula_score.h"

#include <limits>

namespace lt {

float SearchAccuracy(int hits, int misses) {
  const int finished = hits + misses;
  if (finished == 0) return std::numeric_limits<float>::quiet_NaN();
  const double ratio = static_cast<double>(hits) / static_cast<double>(finished) * 100.0;
  return static_cast<float>(RoundNumber(ratio, 2));
}

bool AccuracyReaches(float accuracy, double target) {
  // A NaN difference compares false, so an unfinished candidate never passes.
  return static_cast<double>(accuracy) - target >= -kCompareTolerance;
}

}  // namespace lt
