// Settings shared by the search worker tests: the search panel's inputs for a
// 定位 search started at 最近40期 with three periods.
#pragma once

#include "base/gbk.h"
#include "search/search_settings.h"

namespace lt::test {

// The inputs of a 定位 search over `position` with `count` plan digits and
// the accuracy `target`, started at 最近40期 (the first row tested is 43).
inline SearchInputs Inputs(const char* count, const char* target = "90", const char8_t* position = u8"十位") {
  SearchInputs inputs;
  inputs.start_selection = 1;
  inputs.periods = "3";
  inputs.count = count;
  inputs.target = target;
  inputs.plan_type = PlanType::kDingwei;
  inputs.position = Gbk(position);
  return inputs;
}

}  // namespace lt::test
