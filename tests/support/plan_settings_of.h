// Plan settings the tests build from the texts a user would type.
#pragma once

#include <string>

#include "plan/plan_settings.h"

namespace lt::test {

// The plan settings read from these texts (GBK), as a run reads the boxes.
inline PlanSettings SettingsOf(int start_selection, const std::string& periods, const std::string& count, PlanType type,
                               const std::string& position) {
  PlanSettingsTexts texts;
  texts.start_selection = start_selection;
  texts.periods = periods;
  texts.count = count;
  texts.type = type;
  texts.position = position;
  return ParsePlanSettings(texts);
}

}  // namespace lt::test
