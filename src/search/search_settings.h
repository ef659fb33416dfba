// The settings a formula search reads, and where its verification starts.
#pragma once

#include <cstdint>
#include <string>

#include "plan/plan_settings.h"

namespace lt {

// The plan settings the search judges candidates with, and its own option.
// The window publishes a new one on every change (SearchEngine::Publish).
struct SearchSettings {
  PlanSettings plan;
  // 检验窗口也须达到准确率: a candidate is accepted only when its holdout
  // window reaches the target as well (none reaches it without one).
  bool holdout_required = false;

  // Whether candidates can be judged: the plan run refuses neither the
  // periods nor the count (PlanSettings::JudgesWalks).
  bool Usable() const { return plan.JudgesWalks(); }

  friend bool operator==(const SearchSettings&, const SearchSettings&) = default;
};

// The plan run's sentence for periods or a count it refuses (GBK); empty for
// any other problem, which a search does not stop for.
std::string SettingsProblemText(PlanSettingsProblem problem);

// The first tested history row for a selection of the verification start
// (VerificationStartRow in plan/verification_start.h).
int SearchStartRow(int start_selection);

}  // namespace lt
