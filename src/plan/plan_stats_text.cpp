/*
 * Formats plan statistics as GBK display lines. The locale-independent Fixed helper writes every
 * percentage. StatsTexts turns each PlanStats field into one labelled line, and NoStatsTexts gives
 * the same labels with a dash when there is no run. An accuracy with no finished plans reads as a
 * dash, and a missing holdout reads as not enough records.
 */
#include "plan/plan_stats_text.h"

#include <cmath>
#include <algorithm>
#include <charconv>

#include "base/conversions.h"
#include "base/gbk.h"
#include "base/power_of_ten.h"

namespace lt {
namespace {

// Fixed-point with the given decimals, whatever the C locale says.
std::string Fixed(double value, int decimals) {
  // 400 bytes holds the fixed form of any finite double (up to 309 integer digits) with the few
  // decimals these callers ask for.
  char text[400];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return std::string(text, end);
}

}  // namespace

std::string AccuracyPercentText(std::int32_t right, std::int32_t finished) {
  if (finished <= 0) return Gbk(u8"—");
  // For example, right 7 with finished 9 gives 77.777…, which is written as "77.8%".
  return Fixed(static_cast<double>(right) / finished * 100, 1) + "%";
}

std::string ChancePercentText(double chance) { return Fixed(chance * 100, 1) + "%"; }

std::string ProbabilityPercentText(double probability) {
  const double percent = probability * 100;
  // A NaN probability also lands here, since the comparison is negated.
  if (!(percent >= 0.0001)) return "<0.0001%";
  const int exponent = static_cast<int>(std::floor(std::log10(percent)));
  // This aims at two significant digits. For example, 45.6 has exponent 1, so it gets 0 decimals
  // and reads "46%". 0.0123 has exponent -2, so it gets 3 decimals and reads "0.012%". Since the
  // percent is at least 0.0001, there are never more than 5 decimals.
  int decimals = std::max(0, 1 - exponent);
  // 9.96 rounds to 10.0, which has three significant digits: one place less.
  const double scale = PowerOfTen(decimals);
  if (decimals > 0 && std::round(percent * scale) / scale >= PowerOfTen(exponent + 1)) --decimals;
  return Fixed(percent, decimals) + "%";
}

PlanStatsTexts StatsTexts(const PlanStats& stats) {
  PlanStatsTexts texts;
  texts.finished = Gbk(u8"已完成计划：") + IntToText(stats.finished()) + Gbk(u8"（对") + IntToText(stats.right) +
                   Gbk(u8"，错") + IntToText(stats.wrong) + Gbk(u8"）");
  texts.accuracy = Gbk(u8"准确率：") + AccuracyPercentText(stats.right, stats.finished());
  texts.chance = Gbk(u8"随机基准：") + ChancePercentText(stats.chance);
  texts.p_value = Gbk(u8"随机达到此成绩的概率：") + ProbabilityPercentText(stats.p_value);
  texts.longest_right = Gbk(u8"最长连对：") + IntToText(stats.runs.longest_right);
  texts.longest_wrong = Gbk(u8"最长连错：") + IntToText(stats.runs.longest_wrong);
  // Only a positive streak gets a "+"; a current of 0 shows as "0".
  texts.current = Gbk(u8"当前：") + (stats.runs.current > 0 ? "+" : "") + IntToText(stats.runs.current);
  if (stats.holdout) {
    const PlanCounts& h = *stats.holdout;
    // A holdout with no finished plans shows its accuracy as a dash.
    texts.holdout = Gbk(u8"检验窗口：对") + IntToText(h.right) + Gbk(u8"，错") + IntToText(h.wrong) +
                    Gbk(u8"，准确率") + AccuracyPercentText(h.right, h.right + h.wrong);
  } else {
    texts.holdout = Gbk(u8"检验窗口：记录不足");
  }
  return texts;
}

PlanStatsTexts NoStatsTexts() {
  const std::string& none = Gbk(u8"—");
  PlanStatsTexts texts;
  texts.finished = Gbk(u8"已完成计划：") + none;
  texts.accuracy = Gbk(u8"准确率：") + none;
  texts.chance = Gbk(u8"随机基准：") + none;
  texts.p_value = Gbk(u8"随机达到此成绩的概率：") + none;
  texts.longest_right = Gbk(u8"最长连对：") + none;
  texts.longest_wrong = Gbk(u8"最长连错：") + none;
  texts.current = Gbk(u8"当前：") + none;
  texts.holdout = Gbk(u8"检验窗口：") + none;
  return texts;
}

}  // namespace lt
