#include "search/formula_score.h"

#include <algorithm>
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

int TargetReach::Find(int cap, int misses, double target) {
  // The accuracy never falls as the hits grow, so the hits that reach the
  // target are all those from the fewest on: a binary search.
  int low = 0;
  int high = cap + 1;  // cap + 1: no count up to cap reaches it
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (AccuracyReaches(SearchAccuracy(mid, misses), target)) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return low;
}

}  // namespace lt
