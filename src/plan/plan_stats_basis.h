// What a plan run's statistics stand on, named as the 统计 page shows it:
// the lottery, the formula, the plan type, position, periods and count the
// run read, and the issues it tested (the verification window, newest draw
// included) and the holdout window's issues. One GBK text per line.
#pragma once

#include <string>

#include "base/draw_record.h"

namespace lt {

struct PlanRunInput;
struct PlanRunResult;

struct StatsBasisTexts {
  std::string lottery;   // 彩种：NAME
  std::string formula;   // 公式：FORMULA
  std::string settings;  // 方案：定位 个位，计划期数3，计划号数5
  std::string tested;    // 验证期号：OLDEST至NEWEST  (验证期号：— when nothing was tested)
  std::string holdout;   // 检验期号：OLDEST至NEWEST  (检验期号：记录不足 when the history is too short)
};

// The basis of a run that walked (run.walked) over `history` with `input`.
StatsBasisTexts BasisTexts(const DrawList& history, const PlanRunInput& input, const PlanRunResult& run);
// The texts when there is no run to show: every line reads "—".
StatsBasisTexts NoBasisTexts();

}  // namespace lt
