// The plan settings: the verification start, the target accuracy, the
// periods, the count, the plan type and the position. The plan run, the
// formula search, its figures and plan-cli all read this one typed value; it
// is read once from the texts the user typed (ParsePlanSettings).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "plan/plan_type.h"

namespace lt {

// The largest number of plan digits a run accepts. Plans of more than ten
// digits only add zeros; the limit keeps a mistyped count from making every
// plan and report line megabytes long.
inline constexpr int kMaxPlanDigitCount = 1000;

// The settings as typed (GBK), holding the initial values of a fresh window
// (but no position: each plan type has its own list).
struct PlanSettingsTexts {
  // The verification start's selection: 0, 1, 2 for the fixed choices
  // 最近20期, 最近40期, 最近60期, k >= 3 for the issue item k, -1 for none.
  int start_selection = 1;
  std::string target = "90";  // percent
  std::string periods = "3";
  std::string count = "5";
  PlanType type = PlanType::kDingwei;
  std::string position;  // compared exactly with the type's positions

  friend bool operator==(const PlanSettingsTexts&, const PlanSettingsTexts&) = default;
};

// What a reading refuses, in the order the plan run judges it (a text with
// two problems gives the first).
enum class PlanSettingsProblem : std::uint8_t {
  kNone,
  kPeriods,   // the periods are not a whole number of at least 1
  kCount,     // more plan digits than kMaxPlanDigitCount
  kPosition,  // a position the plan type does not have
};

struct PlanSettings {
  int start_selection = 1;
  // Percent; a text that is not a number reads 0.
  double target = 0;
  // The length of a plan window: a whole number of at least 1, or 0 when
  // the problem is kPeriods.
  std::int64_t periods = 0;
  // Plan digits per plan, the number cut towards zero (0 or less gives empty
  // plans).
  int count = 0;
  PlanType type = PlanType::kDingwei;
  std::string position;
  // The draw characters `position` selects for `type` (none for an unknown
  // position, all five for any 五码 position).
  PositionSpec positions;
  PlanSettingsProblem problem = PlanSettingsProblem::kNone;

  // The plan run walks only settings without a problem.
  bool Refused() const { return problem != PlanSettingsProblem::kNone; }
  // Whether a formula walk (the search and its figures) can be judged with
  // these settings: not with refused periods or count. An unknown position
  // is judged: it selects nothing, so every plan comes out wrong.
  bool JudgesWalks() const {
    return problem != PlanSettingsProblem::kPeriods && problem != PlanSettingsProblem::kCount;
  }
  // The plan run's sentence for the problem (GBK); empty for kNone.
  std::string Refusal() const;

  friend bool operator==(const PlanSettings&, const PlanSettings&) = default;
};

// Reads the texts as the plan run reads them: numbers with TextToNumber
// (anything not a number reads 0), the count cut towards zero, the periods
// judged by WholePlanPeriods, then the count against kMaxPlanDigitCount, then
// the position against the type's list.
PlanSettings ParsePlanSettings(const PlanSettingsTexts& texts);

// Settings from values already typed (a tracked formula's key, a fixed walk):
// the positions selected and the problem judged as ParsePlanSettings judges
// them; the target is 0 and the start selection 1.
PlanSettings TypedPlanSettings(PlanType type, std::string position, std::int64_t periods, int count);

// The periods as the plan run takes them: the whole number the value is
// (within kCompareTolerance), at least 1 and below 1e15; no value otherwise.
std::optional<std::int64_t> WholePlanPeriods(double value);

// The refusals for periods that are not a whole number of at least 1 and
// for a count above kMaxPlanDigitCount (GBK).
std::string PeriodsRefusal();
std::string CountRefusal();

}  // namespace lt
