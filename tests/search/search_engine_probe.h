// What the search tests read of an engine beyond its public behaviour.
#pragma once

#include <chrono>
#include <cstddef>

#include "search/formula_generator.h"
#include "search/search_engine.h"

#include "support/wait_until.h"

namespace lt {

// Which generator each worker draws from and which random stream that
// generator's own clock source uses.
class SearchEngineTestPeer {
 public:
  // Null when the candidates come from a CandidateSource.
  static const FormulaGenerator* WorkerGenerator(const SearchEngine& engine, int worker) {
    return engine.slots_[static_cast<std::size_t>(worker)].generator;
  }
  // -1 when the generator draws from a source given to it.
  static int OwnStream(const FormulaGenerator& generator) {
    return generator.source_ == &generator.own_source_ ? static_cast<int>(generator.own_source_.stream()) : -1;
  }
};

namespace test {

// Waits until no worker of `engine` runs; false if one still does after
// `limit`.
inline bool WaitIdle(const SearchEngine& engine, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  return WaitUntil([&] { return engine.Idle(); }, limit);
}

}  // namespace test
}  // namespace lt
