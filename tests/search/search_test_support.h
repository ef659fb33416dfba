// Settings the search tests build: the plan settings' texts and the search
// settings read from them.
#pragma once

#include "base/gbk.h"
#include "search/search_settings.h"

namespace lt::test {

// The plan settings' texts with the target left empty.
inline PlanSettingsTexts InputsOf(const char* periods, const char* count, const char8_t* position, PlanType type,
                                  int selection) {
  PlanSettingsTexts inputs;
  inputs.start_selection = selection;
  inputs.periods = periods;
  inputs.count = count;
  inputs.target = "";
  inputs.type = type;
  inputs.position = Gbk(position);
  return inputs;
}

// The search settings read from `inputs`.
inline SearchSettings Read(const PlanSettingsTexts& inputs, bool holdout_required = false) {
  return SearchSettings{ParsePlanSettings(inputs), holdout_required};
}

// The settings the search works with for those inputs (the target plays no
// part in them); the start selection 1 is 最近40期.
inline SearchSettings SearchSettingsOf(const char* periods, const char* count, const char8_t* position = u8"个位",
                                       PlanType type = PlanType::kDingwei, int selection = 1) {
  return Read(InputsOf(periods, count, position, type, selection));
}

// The inputs of a 定位 search over `position` with `count` plan digits and
// the accuracy `target`, started at 最近40期 (the first row tested is 43)
// with three periods.
inline PlanSettingsTexts Inputs(const char* count, const char* target = "90", const char8_t* position = u8"十位") {
  PlanSettingsTexts inputs = InputsOf("3", count, position, PlanType::kDingwei, 1);
  inputs.target = target;
  return inputs;
}

}  // namespace lt::test
