// The publishable report a plan run leaves: one line per
// finished plan, the pending plan, the summary, the newest draw and the remark.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lt {

// The publish settings, GBK texts as the main window holds them.
struct PublishTexts {
  std::string signature;       // 发布签名
  std::string right_marker;    // 正确提示
  std::string wrong_marker;    // 错误提示
  std::string pending_marker;  // 未开提示
  std::string lines_shown;     // 显示最近计划条数, read as a number
  std::string remark;          // 备注
};

// What the draw line at the end of the report names.
struct ReportDrawLine {
  std::string_view lottery;      // the lottery's name
  std::string_view issue_label;  // the newest draw's issue
  std::string_view newest_code;  // draw code of the newest draw
};

// Collects the report lines during a walk and gives the report's whole text
// at the end. The publish texts are copied, so a run keeps the settings it started
// with.
class PlanReport {
 public:
  explicit PlanReport(PublishTexts publish);

  // Empties the report lines.
  void Clear();
  // Appends the window header "start-end|".
  void OpenWindow(std::string_view start_label, std::string_view end_label);
  // Appends a result line with the right or the wrong marker.
  void AddRight(std::string_view plan_name, std::string_view plan_digits, std::string_view issue_label,
                std::string_view draw_code, std::int64_t period);
  void AddWrong(std::string_view plan_name, std::string_view plan_digits, std::string_view issue_label,
                std::string_view draw_code, std::int64_t period);
  // Appends the header of the current plan window's start and end unless a
  // window is open, then the pending piece, and returns the report's whole
  // text. An
  // accuracy without a value (no plan was finished) is written "暂无" with no
  // percent sign.
  std::string Finish(std::string_view start_label, std::string_view end_label, std::string_view plan_name,
                     std::string_view plan_digits, std::string_view pending_periods, std::int32_t right,
                     std::int32_t wrong, std::optional<float> accuracy, const ReportDrawLine& draw_line);

  // The report lines collected so far.
  const std::string& lines() const { return lines_; }

 private:
  void AddResult(std::string_view plan_name, std::string_view plan_digits, std::string_view issue_label,
                 std::string_view draw_code, std::string_view marker, std::int64_t period);

  PublishTexts publish_;
  std::string lines_;
};

}  // namespace lt
