/*
 * Turns a plan's text settings into PlanWalkSettings (whole periods, digit count and selected
 * positions), or gives a GBK refusal message naming the first setting that cannot be used. The
 * periods are checked first, then the count, then the position.
 */
#include "plan/plan_walk.h"

#include <cmath>

#include "base/conversions.h"
#include "base/gbk.h"
#include "plan/plan_run.h"

namespace lt {

std::optional<std::int64_t> WholePlanPeriods(double value) {
  const double rounded = std::round(value);
  // NaN fails every comparison written as a negation, so it is refused. A value counts as whole
  // within kCompareTolerance; 0.5 rounds to 1 but lies 0.5 away, so it is refused. Values of 1e15
  // or more are refused before the cast to int64.
  if (!(value >= 1 - kCompareTolerance) || std::fabs(value - rounded) > kCompareTolerance || !(rounded < 1e15)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(rounded);
}

std::string PeriodsRefusal() { return Gbk(u8"计划期数必须是不小于1的整数！"); }

std::string CountRefusal() { return Gbk(u8"计划号数不能超过") + IntToText(kMaxPlanDigitCount) + Gbk(u8"！"); }

std::optional<PlanWalkSettings> ReadPlanWalkSettings(const PlanSettings& settings, std::string* refusal) {
  // The reason is written only when the caller passed somewhere to put it; the result is empty
  // either way.
  auto refuse = [refusal](std::string reason) -> std::optional<PlanWalkSettings> {
    if (refusal != nullptr) *refusal = std::move(reason);
    return std::nullopt;
  };
  PlanWalkSettings walk;
  const std::optional<std::int64_t> periods = WholePlanPeriods(TextToNumber(settings.periods));
  if (!periods) return refuse(PeriodsRefusal());
  walk.periods = *periods;

  // A count beyond ten only adds zeros to every plan; a huge one would make
  // every plan (and every report line) that many bytes long.
  walk.count = TruncateToInteger(TextToNumber(settings.count));
  if (walk.count > kMaxPlanDigitCount) {
    return refuse(CountRefusal());
  }

  walk.positions = SelectPositions(settings.type, settings.position);
  // A position the type does not list selects nothing, so the message names both the position text
  // and the type's caption.
  if (walk.positions.count == 0) {
    return refuse(Gbk(u8"计划位置“") + settings.position + Gbk(u8"”不是") + PlanTypeCaption(settings.type) +
                  Gbk(u8"的位置，请重新选择计划位置！"));
  }
  return walk;
}

}  // namespace lt
