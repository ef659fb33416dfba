/*
 * Builds PlanSettings, either from the typed texts or from values already typed, and gives the
 * refusal sentence for a settings problem. ParsePlanSettings and TypedPlanSettings both select the
 * positions first and then pass the result to JudgeProblem, so both report the same first problem
 * in the same periods, count, position order. The refusal helpers here are the sentences the plan
 * run shows.
 */
#include "plan/plan_settings.h"

#include <cmath>
#include <utility>

#include "base/conversions.h"
#include "base/gbk.h"

namespace lt {
namespace {

// Periods first, then the count, then the position: the plan run's order.
PlanSettingsProblem JudgeProblem(bool whole_periods, int count, const PositionSpec& positions) {
  // Periods come first, so a text with bad periods and a bad position gives kPeriods.
  if (!whole_periods) return PlanSettingsProblem::kPeriods;
  // A count beyond ten only adds zeros to every plan; a huge one would make
  // every plan (and every report line) that many bytes long.
  if (count > kMaxPlanDigitCount) return PlanSettingsProblem::kCount;
  // An empty PositionSpec is how SelectPositions marks a position the type does not have.
  if (positions.count == 0) return PlanSettingsProblem::kPosition;
  return PlanSettingsProblem::kNone;
}

}  // namespace

std::optional<std::int64_t> WholePlanPeriods(double value) {
  const double rounded = std::round(value);
  // The tests are written negated so that a NaN fails each of them. For example, 3 gives 3, while
  // 2.5 and 0 give no value. The 1e15 bound keeps the cast to int64 in range.
  if (!(value >= 1 - kCompareTolerance) || std::fabs(value - rounded) > kCompareTolerance || !(rounded < 1e15)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(rounded);
}

std::string PeriodsRefusal() { return Gbk(u8"计划期数必须是不小于1的整数！"); }

std::string CountRefusal() { return Gbk(u8"计划号数不能超过") + IntToText(kMaxPlanDigitCount) + Gbk(u8"！"); }

std::string PlanSettings::Refusal() const {
  switch (problem) {
    case PlanSettingsProblem::kPeriods:
      return PeriodsRefusal();
    case PlanSettingsProblem::kCount:
      return CountRefusal();
    case PlanSettingsProblem::kPosition:
      return Gbk(u8"计划位置“") + position + Gbk(u8"”不是") + PlanTypeCaption(type) +
             Gbk(u8"的位置，请重新选择计划位置！");
    case PlanSettingsProblem::kNone:
      break;
  }
  // kNone, and any value outside the enum, gives an empty sentence.
  return {};
}

PlanSettings ParsePlanSettings(const PlanSettingsTexts& texts) {
  PlanSettings s;
  s.start_selection = texts.start_selection;
  s.target = TextToNumber(texts.target);
  const std::optional<std::int64_t> periods = WholePlanPeriods(TextToNumber(texts.periods));
  // A refused period count is stored as 0, which matches the kPeriods problem.
  s.periods = periods.value_or(0);
  s.count = TruncateToInteger(TextToNumber(texts.count));
  s.type = texts.type;
  s.position = texts.position;
  s.positions = SelectPositions(s.type, s.position);
  s.problem = JudgeProblem(periods.has_value(), s.count, s.positions);
  return s;
}

PlanSettings TypedPlanSettings(PlanType type, std::string position, std::int64_t periods, int count) {
  PlanSettings s;
  // This is the same range as WholePlanPeriods, with no tolerance because the value is already
  // whole.
  const bool whole = periods >= 1 && periods < static_cast<std::int64_t>(1e15);
  s.periods = whole ? periods : 0;
  s.count = count;
  s.type = type;
  s.position = std::move(position);
  s.positions = SelectPositions(s.type, s.position);
  s.problem = JudgeProblem(whole, s.count, s.positions);
  return s;
}

}  // namespace lt
