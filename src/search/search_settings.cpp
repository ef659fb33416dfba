#include "search/search_settings.h"

#include <optional>
#include <utility>

#include "base/conversions.h"
#include "base/gbk.h"
#include "plan/plan_run.h"
#include "plan/verification_start.h"

namespace lt {

SearchSettings MakeSearchSettings(SearchInputs inputs) {
  SearchSettings s;
  s.periods = TextToNumber(inputs.periods);
  s.count = TruncateToInteger(TextToNumber(inputs.count));
  s.target = TextToNumber(inputs.target);
  s.positions = SelectPositions(inputs.plan_type, inputs.position);
  // The periods are judged as the plan run judges them. Anything but a whole
  // number of at least 1 never finishes a plan window (a fraction is never
  // equal to a period number) or leaves no period at all.
  const std::optional<std::int64_t> whole = WholePlanPeriods(s.periods);
  s.whole_periods = whole.value_or(0);
  if (!whole) {
    s.problem = SettingsProblem::kPeriods;
  } else if (s.count > kMaxPlanDigitCount) {
    s.problem = SettingsProblem::kCount;
  }
  s.inputs = std::move(inputs);
  return s;
}

std::string SettingsProblemText(SettingsProblem problem) {
  switch (problem) {
    case SettingsProblem::kPeriods:
      return PeriodsRefusal();
    case SettingsProblem::kCount:
      return CountRefusal();
    case SettingsProblem::kNone:
      break;
  }
  return {};
}

int SearchStartRow(int start_selection) { return VerificationStartRow(start_selection); }

}  // namespace lt
