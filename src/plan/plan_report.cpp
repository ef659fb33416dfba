/*
 * Builds the report text in lines_: OpenWindow writes a window header "start-end|" with no line
 * break, so it prefixes the next result line, and each result line ends with "\r\n". Finish adds
 * the pending piece, cuts the text into lines, keeps the most recent ones and adds the summary,
 * the draw line and the remark. The walk's order is Clear, then headers and results as plans
 * finish, then Finish.
 */
#include "plan/plan_report.h"

#include <utility>
#include <vector>

#include "base/conversions.h"
#include "base/gbk.h"

namespace lt {

PlanReport::PlanReport(PublishTexts publish) : publish_(std::move(publish)) {}

void PlanReport::Clear() { lines_.clear(); }

void PlanReport::OpenWindow(std::string_view start_label, std::string_view end_label) {
  // The header ends with "|" rather than a line break, which Finish tests to tell an open window
  // from a closed one.
  lines_ += start_label;
  lines_ += '-';
  lines_ += end_label;
  lines_ += '|';
}

void PlanReport::AddRight(std::string_view plan_name, std::string_view plan_digits, std::string_view issue_label,
                          std::string_view draw_code, std::int64_t period) {
  AddResult(plan_name, plan_digits, issue_label, draw_code, publish_.right_marker, period);
}

void PlanReport::AddWrong(std::string_view plan_name, std::string_view plan_digits, std::string_view issue_label,
                          std::string_view draw_code, std::int64_t period) {
  AddResult(plan_name, plan_digits, issue_label, draw_code, publish_.wrong_marker, period);
}

void PlanReport::AddResult(std::string_view plan_name, std::string_view plan_digits, std::string_view issue_label,
                           std::string_view draw_code, std::string_view marker, std::int64_t period) {
  // One line per finished plan, inside the plan walk: the texts are looked up
  // once for the program (Gbk locks and looks up on every call).
  static const std::string& open_digits = Gbk(u8"【");
  static const std::string& close_digits = Gbk(u8"】");
  static const std::string& issue_word = Gbk(u8"期〖");
  static const std::string& close_code = Gbk(u8"〗");
  lines_ += publish_.signature;
  lines_ += plan_name;
  lines_ += open_digits;
  lines_ += plan_digits;
  lines_ += close_digits;
  lines_ += issue_label;
  lines_ += issue_word;
  lines_ += draw_code;
  lines_ += close_code;
  lines_ += marker;
  // The closing "\r\n" makes each finished plan one piece when Finish splits the text.
  lines_ += '[';
  lines_ += IntToText(period);
  lines_ += "]\r\n";
}

std::string PlanReport::Finish(std::string_view start_label, std::string_view end_label, std::string_view plan_name,
                               std::string_view plan_digits, std::string_view pending_periods, std::int32_t right,
                               std::int32_t wrong, std::optional<float> accuracy, const ReportDrawLine& draw_line) {
  const std::string& open_digits = Gbk(u8"【");
  const std::string& close_digits = Gbk(u8"】");
  const std::string& plans_word = Gbk(u8"计划条数：");
  const std::string& right_word = Gbk(u8"，正确");
  const std::string& wrong_word = Gbk(u8"，错误");
  const std::string& accuracy_word = Gbk(u8"，准确率：");
  const std::string& no_accuracy = Gbk(u8"暂无");
  const std::string& draw_word = Gbk(u8"] 开奖号码 【");

  // The pending line always carries a header: the one of the window still
  // open, or the header of the window that starts after the last decision.
  if (lines_.empty() || lines_.back() != '|') OpenWindow(start_label, end_label);
  lines_ += publish_.signature;
  lines_ += plan_name;
  lines_ += open_digits;
  lines_ += plan_digits;
  lines_ += close_digits;
  lines_ += publish_.pending_marker;
  lines_ += '[';
  lines_ += pending_periods;
  lines_ += ']';

  // The pending piece ends without a line break, so it is the last piece and total - 1 counts the
  // pieces before it.
  const std::vector<std::string> cut = SplitText(lines_, "\r\n");
  const auto total = static_cast<std::int64_t>(cut.size());
  // The set number of most recent finished plans plus the pending one.
  const double wanted = TextToNumber(publish_.lines_shown) + 1;
  std::int64_t shown = 0;
  // lines_shown "5" gives wanted 6; with total 10, shown is 6, the five newest finished plans and
  // the pending one. "2.7" gives 3. A wanted far above total shows everything; one below 1
  // (lines_shown negative) shows no lines, only the summary.
  if (wanted - static_cast<double>(total) > kCompareTolerance) {
    shown = total;
  } else if (wanted >= 1) {
    shown = TruncateToInteger(wanted);
    if (shown > total) shown = total;
  }

  std::string box;
  // Starts total - shown pieces in, so the lines kept are the newest.
  for (std::int64_t k = total - shown; k < total; ++k) {
    box += cut[static_cast<std::size_t>(k)];
    box += "\r\n";
  }
  // A blank line separates the plan lines from the summary.
  box += "\r\n";
  box += plans_word;
  box += DoubleToText(static_cast<double>(total - 1));
  box += right_word;
  box += IntToText(right);
  box += wrong_word;
  box += IntToText(wrong);
  box += accuracy_word;
  if (accuracy) {
    box += FloatToText(*accuracy);
    box += '%';
  } else {
    box += no_accuracy;
  }
  box += "\r\n";
  box += draw_line.lottery;
  box += " [";
  box += draw_line.issue_label;
  box += draw_word;
  box += draw_line.newest_code;
  box += close_digits;
  // A blank line comes before the remark, which ends the text as it stands.
  box += "\r\n\r\n";
  box += publish_.remark;
  return box;
}

}  // namespace lt
