#include "search/search_settings.h"

#include <cmath>
#include <utility>

#include "expr/conversions.h"
#include "expr/gbk.h"
#include "plan/plan_run.h"

namespace lt {

namespace {

// The periods are judged as the plan run judges them: a whole number (within
// 0.0000001) of at least 1. Anything else never finishes a plan window (a
// fraction is never equal to a period number) or leaves no period at all.
bool WholePeriods(double value, std::int64_t* whole) {
  constexpr double kTolerance = 0.0000001;
  const double rounded = std::round(value);
  if (!(value >= 1 - kTolerance) || std::fabs(value - rounded) > kTolerance || !(rounded < 1e15)) return false;
  *whole = static_cast<std::int64_t>(rounded);
  return true;
}

}  // namespace

SearchSettings MakeSearchSettings(SearchInputs inputs) {
  SearchSettings s;
  s.periods = TextToNumber(inputs.periods);
  s.count = TruncateToInteger(TextToNumber(inputs.count));
  s.target = TextToNumber(inputs.target);
  s.positions = SelectPositions(inputs.plan_type, inputs.position);
  if (!WholePeriods(s.periods, &s.whole_periods)) {
    s.whole_periods = 0;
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
      return Gbk(u8"计划期数必须是不小于1的整数！");
    case SettingsProblem::kCount:
      return Gbk(u8"计划号数不能超过") + IntToText(kMaxPlanDigitCount) + Gbk(u8"！");
    case SettingsProblem::kNone:
      break;
  }
  return {};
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
