// What the search tests read of an engine and a formula generator beyond
// their public behaviour, and waiting for an engine's workers.
#pragma once

#include <chrono>
#include <cstddef>

#include "search/formula_generator.h"
#include "search/search_engine.h"

#include "support/wait_until.h"

namespace lt {

// Which generator each worker draws from.
class SearchEngineTestPeer {
 public:
  // Null when the candidates come from a CandidateSource.
  static const FormulaGenerator* WorkerGenerator(const SearchEngine& engine, int worker) {
    return engine.slots_[static_cast<std::size_t>(worker)].generator;
  }
};

class FormulaGeneratorTestPeer {
 public:
  // The random stream of the clock source the generator owns, when it draws
  // from that source; -1 when it draws from a source given to it.
  static int OwnStream(const FormulaGenerator& generator) {
    return generator.source_ == &generator.own_source_ ? static_cast<int>(generator.own_source_.stream()) : -1;
  }
  // The operator of the latest group that found a new operator ('+', '-',
  // '*' or '/'), or '\0' before the first.
  static char LastOperator(const FormulaGenerator& generator) { return generator.last_operator_; }
};

namespace test {

// Waits until no worker of `engine` runs; false if one still does after
// `limit`.
inline bool WaitIdle(const SearchEngine& engine, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  return WaitUntil([&] { return engine.Idle(); }, limit);
}

}  // namespace test
}  // namespace lt
