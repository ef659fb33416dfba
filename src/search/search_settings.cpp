#include "search/search_settings.h"

#include <utility>

#include "expr/conversions.h"

namespace lt {

SearchSettings MakeSearchSettings(SearchInputs inputs) {
  SearchSettings s;
  s.periods = TextToNumber(inputs.periods);
  s.count = TruncateToInteger(TextToNumber(inputs.count));
  s.target = TextToNumber(inputs.target);
  s.positions = SelectPositions(inputs.plan_type, inputs.position);
  s.inputs = std::move(inputs);
  return s;
}

int SearchStartRow(int start_selection) {
  switch (start_selection) {
    case 0: return 23;
    case 1: return 43;
    case 2: return 63;
    default: return start_selection - 3;
  }
}

}  // namespace lt
