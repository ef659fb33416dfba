// The statistics of a plan run as the 统计 page and plan-cli show them: one
// GBK text per figure, the same texts in both.
#pragma once

#include <string>

#include "plan/plan_stats.h"

namespace lt {

struct PlanStatsTexts {
  std::string finished;       // 已完成计划：N（对R，错W）
  std::string accuracy;       // 准确率：A%  (准确率：— with no finished plan)
  std::string chance;         // 随机基准：C%
  std::string p_value;        // 随机达到此成绩的概率：p
  std::string longest_right;  // 最长连对：X
  std::string longest_wrong;  // 最长连错：Y
  std::string current;        // 当前：+n, 当前：-n or 当前：0
  std::string holdout;        // 检验窗口：对R2，错W2，准确率A2%  or  检验窗口：记录不足
};

PlanStatsTexts StatsTexts(const PlanStats& stats);
// The texts when there is no run to show (a refused run, or none yet): each
// figure reads "—" ("已完成计划：—", ..., "检验窗口：—").
PlanStatsTexts NoStatsTexts();

// right / finished as a percentage with one decimal ("66.7%"); "—" (no
// percent sign) when finished is 0.
std::string AccuracyPercentText(std::int32_t right, std::int32_t finished);
// A probability as a percentage with one decimal ("78.4%").
std::string ChancePercentText(double chance);
// A probability as a percentage with two significant digits ("8.3%",
// "0.012%", "100%"); below 0.0001 % it reads "<0.0001%".
std::string ProbabilityPercentText(double probability);

}  // namespace lt
