// The forward record of a tracked formula: the plan run's walk over the draws
// that came after the formula was put in use, with the verification start at
// that issue, kept up to date draw by draw. A gap in the draws (missing
// issues) ends a stretch: the plan open at the gap is not judged, and the
// walk starts again with a plan made from the first draw after it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/draw_record.h"
#include "plan/plan_walk.h"

namespace lt {

// Marks in ForwardState::record.
inline constexpr char kForwardRight = '1';
inline constexpr char kForwardWrong = '0';
inline constexpr char kForwardGap = '|';

struct ForwardState {
  // Each finished plan, oldest first ('1' right, '0' wrong), with a '|'
  // where a gap ended a stretch.
  std::string record;
  // The draw the pending plan is made from: the walk resumes there.
  std::string resume_issue;
  // The newest draw taken in.
  std::string checked_issue;
  // The digits of the pending plan.
  std::string pending;
  friend bool operator==(const ForwardState&, const ForwardState&) = default;
};

// The state of a formula tracked from `since_issue`: nothing walked yet.
ForwardState StartForwardRecord(const std::string& since_issue);

// Walks on from state.resume_issue to the newest draw of `history` (newest
// first). False, with the state unchanged, when the resume issue is not in
// the history.
bool AdvanceForwardRecord(const DrawList& history, std::string_view formula, const PlanSettings& settings,
                          ForwardState& state);

// The finished plans' outcomes (true: right), oldest first, gaps left out.
std::vector<bool> ForwardOutcomes(std::string_view record);

// True when a gap lies between two neighbouring draws (older, newer).
bool IsIssueGap(const std::string& older, const std::string& newer);

}  // namespace lt
