// The plan run: walks the history from the verification start towards the
// newest draw, judges every plan and writes the report text.
//
// The run is a pure function of its inputs: the plan settings, the formula,
// the verification-start list and the report's texts (a PlanRunInput). It
// gives the report and the start and end texts of the plan window it ended
// in. Runs that
// may overlap (one asked for, one with a formula chosen from the search's
// list, one for a new draw) go through a PlanRunGate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/draw_record.h"
#include "plan/plan_report.h"
#include "plan/plan_settings.h"
#include "plan/plan_type.h"
#include "plan/plan_walk.h"

namespace lt {

// The verification-start list as the run reads it: item k on demand (the list
// holds one item per history row, so it is not copied). Which item is
// selected is one of the plan settings.
struct VerificationStart {
  std::size_t item_count = 0;
  // Returns the GBK text of item k, 0 <= k < item_count.
  std::function<std::string(std::size_t)> item;

  // A view of a list held elsewhere; `items` must outlive the returned value.
  static VerificationStart Over(const std::vector<std::string>& items);
};

struct PlanRunInput {
  VerificationStart start;
  PlanSettings settings;
  std::string formula;  // GBK
  PublishTexts publish;
  std::string lottery;      // the lottery's name
  std::string issue_label;  // the newest draw's issue
  // The plan window's start and end texts before the run; a refused run
  // leaves them unchanged.
  std::string window_start_label;
  std::string window_end_label;
};

struct PlanRunResult {
  // False when the run was refused before the walk (no history, no usable
  // verification start, settings refused by ParsePlanSettings);
  // `report` then holds the reason in one sentence and the window's texts
  // are the ones passed in.
  bool walked = false;
  // The report's whole text.
  std::string report;
  std::string window_start_label;
  std::string window_end_label;
  std::int32_t right = 0;
  std::int32_t wrong = 0;
  // Percent, rounded to two places and held in single precision; no value when
  // no plan was finished.
  std::optional<float> accuracy;
  // The pending plan and how many of its periods have been drawn (text).
  std::string pending_digits;
  std::string pending_periods;
  // Each finished plan's outcome (true: right), oldest first; as many as
  // right + wrong.
  std::vector<bool> outcomes;
  // The first row the run tested (D of the verification start; the run tests
  // rows start_row to 1), for its statistics. Meaningful only when walked.
  std::size_t start_row = 0;
};

// The history is only read, element 0 being the newest draw (row 1). It
// must not change during the call: pass a snapshot when another thread may
// insert draws.
PlanRunResult RunPlan(const DrawList& history, const PlanRunInput& input);

// The run's refusal when no draws are loaded (GBK); the search and the
// windows give the same sentence.
const std::string& NoHistoryRefusal();

// The part of an issue number after its first "-", or the whole text when it
// has none (20180407-1256 gives 1256).
std::string_view IssueSuffix(std::string_view issue);

// Recomputes the plan window's end text from its start text and the periods
// text, wrapping both at 1440 and padding both to four characters.
void UpdateWindowLabels(std::string_view periods, std::string& start_label, std::string& end_label);

// Holds off overlapping plan runs: at most one run writes its window texts
// and report at a time, and a request that arrives while a run is in progress
// runs after it. Requests arriving during one run are merged into one follow-up
// run, which reads its inputs afresh and so supersedes them all. Thread safe.
//
//   if (!gate.TryBegin()) return;          // queued behind the running run
//   do { /* read inputs, RunPlan, write outputs */ } while (gate.FinishRun());
class PlanRunGate {
 public:
  // True when the caller may run now; false when a run is in progress, in
  // which case the request is remembered for the running caller.
  bool TryBegin();
  // Called by the running caller after writing its outputs. True when a
  // request arrived meanwhile: the caller runs again and keeps the gate.
  bool FinishRun();

 private:
  std::mutex mutex_;
  bool running_ = false;
  bool pending_ = false;
};

}  // namespace lt
