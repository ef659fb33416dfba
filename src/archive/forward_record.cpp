#include "archive/forward_record.h"

#include "archive/draw_merge.h"

namespace lt {

ForwardState StartForwardRecord(const std::string& since_issue) {
  ForwardState state;
  state.resume_issue = since_issue;
  state.checked_issue = since_issue;
  return state;
}

bool IsIssueGap(const std::string& older, const std::string& newer) {
  const std::optional<std::int64_t> missing = MissingBetween(older, newer);
  return missing && *missing > 0;
}

bool AdvanceForwardRecord(const DrawList& history, std::string_view formula, const PlanSettings& settings,
                          ForwardState& state) {
  // Rows are 1-based as the walk counts them: row r is history[r - 1].
  std::size_t start = 0;
  for (std::size_t i = 0; i < history.size(); ++i) {
    if (history[i].issue == state.resume_issue) {
      start = i + 1;
      break;
    }
  }
  if (start == 0) return false;
  while (true) {
    // The stretch runs from row `start` (the plan is made from it) to row
    // `end`, the newest draw before a gap or the newest of all.
    std::size_t end = start;
    while (end > 1 && !IsIssueGap(history[end - 1].issue, history[end - 2].issue)) --end;
    state.pending = WalkPlans(
        history, formula, settings, start - 1, end - 1, [] {},
        [&state](const PlanDecision& decided) {
          state.record += decided.right ? kForwardRight : kForwardWrong;
          state.resume_issue = decided.draw.issue;
        });
    if (end == 1) break;
    // A gap: the plan open at it is dropped, the next stretch starts with a
    // plan made from the first draw after it.
    state.record += kForwardGap;
    start = end - 1;
    state.resume_issue = history[start - 1].issue;
  }
  state.checked_issue = history.front().issue;
  return true;
}

std::vector<bool> ForwardOutcomes(std::string_view record) {
  std::vector<bool> outcomes;
  for (const char mark : record) {
    if (mark == kForwardRight || mark == kForwardWrong) outcomes.push_back(mark == kForwardRight);
  }
  return outcomes;
}

}  // namespace lt
