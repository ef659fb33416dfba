/*
 * Maps a plan-settings problem to the plan run's refusal sentence, and turns a verification start
 * selection into the first tested row.
 */
#include "search/search_settings.h"

#include "plan/verification_start.h"

namespace lt {

std::string SettingsProblemText(PlanSettingsProblem problem) {
  switch (problem) {
    case PlanSettingsProblem::kPeriods:
      return PeriodsRefusal();
    case PlanSettingsProblem::kCount:
      return CountRefusal();
    // kPosition and kNone fall through to an empty text, because a search does not stop for either
    // of them.
    case PlanSettingsProblem::kPosition:
    case PlanSettingsProblem::kNone:
      break;
  }
  return {};
}

int SearchStartRow(int start_selection) { return VerificationStartRow(start_selection); }

}  // namespace lt
