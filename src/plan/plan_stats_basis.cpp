#include "plan/plan_stats_basis.h"

#include "base/conversions.h"
#include "base/gbk.h"
#include "plan/plan_run.h"
#include "plan/plan_type.h"

namespace lt {
namespace {

std::string OrDash(const std::string& text) { return text.empty() ? Gbk(u8"—") : text; }

std::string Range(const DrawList& history, std::size_t oldest_row, std::size_t newest_row) {
  return history[oldest_row - 1].issue + Gbk(u8"至") + history[newest_row - 1].issue;
}

}  // namespace

StatsBasisTexts BasisTexts(const DrawList& history, const PlanRunInput& input, const PlanRunResult& run) {
  StatsBasisTexts texts;
  texts.lottery = Gbk(u8"彩种：") + OrDash(input.lottery);
  texts.formula = Gbk(u8"公式：") + OrDash(input.formula);
  texts.settings = Gbk(u8"方案：") + PlanTypeCaption(input.settings.type) + " " + input.settings.position + Gbk(u8"，计划期数") +
                   IntToText(input.settings.periods) + Gbk(u8"，计划号数") + IntToText(input.settings.count);
  // The run tests rows start_row to 1; the holdout window the start_row rows
  // before them, when the history holds them and the draw its first plan is
  // made from.
  const std::size_t rows = run.start_row;
  if (rows == 0 || history.size() < rows) {
    texts.tested = Gbk(u8"验证期号：—");
    texts.holdout = Gbk(u8"检验期号：—");
    return texts;
  }
  texts.tested = Gbk(u8"验证期号：") + Range(history, rows, 1);
  texts.holdout = history.size() >= 2 * rows + 1 ? Gbk(u8"检验期号：") + Range(history, 2 * rows, rows + 1)
                                                 : Gbk(u8"检验期号：记录不足");
  return texts;
}

StatsBasisTexts NoBasisTexts() {
  return {Gbk(u8"彩种：—"), Gbk(u8"公式：—"), Gbk(u8"方案：—"), Gbk(u8"验证期号：—"), Gbk(u8"检验期号：—")};
}

}  // namespace lt
