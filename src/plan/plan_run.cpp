#include "plan/plan_run.h"

#include <cmath>
#include <utility>

#include "base/conversions.h"
#include "base/gbk.h"
#include "plan/plan_walk.h"
#include "plan/verification_start.h"

namespace lt {
namespace {

// Labels of one, two or three characters are filled with zeros to four.
void PadToFour(std::string& label) {
  if (!label.empty() && label.size() < 4) label.insert(0, 4 - label.size(), '0');
}

// A label that has reached 1441 goes round to the next day.
void WrapLabel(std::string& label) {
  const double value = TextToNumber(label);
  if (value - 1441 >= -kCompareTolerance) label = DoubleToText(value - 1440);
}

// The label of the draw that decided a plan: its suffix, with one "0" in front
// of a three-character suffix.
std::string DecidedLabel(std::string_view issue) {
  std::string label(IssueSuffix(issue));
  if (label.size() == 3) label.insert(0, 1, '0');
  return label;
}

std::string Refusal(std::u8string_view sentence) { return Gbk(sentence); }

}  // namespace

const std::string& NoHistoryRefusal() {
  return Gbk(u8"请先载入开奖记录！");
}

VerificationStart VerificationStart::Over(const std::vector<std::string>& items) {
  VerificationStart start;
  start.item_count = items.size();
  start.item = [&items](std::size_t k) { return items[k]; };
  return start;
}

std::string_view IssueSuffix(std::string_view issue) {
  const std::size_t dash = issue.find('-');
  return dash == std::string_view::npos ? issue : issue.substr(dash + 1);
}

void UpdateWindowLabels(std::string_view periods, std::string& start_label, std::string& end_label) {
  WrapLabel(start_label);
  end_label = DoubleToText(TextToNumber(start_label) + TextToNumber(periods) - 1);
  WrapLabel(end_label);
  PadToFour(end_label);
  PadToFour(start_label);
}

PlanRunResult RunPlan(const DrawList& history, const PlanRunInput& input) {
  PlanRunResult out;
  out.window_start_label = input.window_start_label;
  out.window_end_label = input.window_end_label;
  auto refuse = [&out](std::string reason) {
    out.report = std::move(reason);
    return out;
  };

  // --- What the run needs before it reads a single row -------------------
  if (history.empty()) return refuse(NoHistoryRefusal());
  const VerificationStart& start = input.start;
  const PlanSettings& settings = input.settings;
  const int selected = settings.start_selection;
  if (selected < 0 || static_cast<std::size_t>(selected) >= start.item_count || !start.item) {
    return refuse(Refusal(u8"请先选择验证开始！"));
  }
  const std::size_t start_item = VerificationStartItem(static_cast<std::size_t>(selected));
  const auto row = static_cast<std::size_t>(VerificationStartRow(selected));  // the first row tested
  if (history.size() < row + 1) {
    return refuse(Gbk(u8"验证开始超出了已载入的开奖记录：需要至少") + IntToText(static_cast<std::int64_t>(row + 1)) +
                  Gbk(u8"期，现有") + IntToText(static_cast<std::int64_t>(history.size())) + Gbk(u8"期。"));
  }
  if (start_item >= start.item_count) {
    return refuse(Refusal(u8"验证开始列表与开奖记录不符，请重新载入开奖记录！"));
  }

  if (settings.Refused()) return refuse(settings.Refusal());
  // The periods as the labels read them: the whole number, written as text.
  const std::string periods_text = IntToText(settings.periods);

  // --- The walk ------------------------------------------------------------
  const std::string plan_name = settings.position + Gbk(u8"计划");
  const std::string& header_issue = Gbk(u8"开奖期号");
  // Row 0 is the header row of the grid; rows 1, 2, ... are the draws.
  auto issue_at = [&](std::size_t r) -> const std::string& { return r == 0 ? header_issue : history[r - 1].issue; };
  const double newest_suffix = TextToNumber(IssueSuffix(history.front().issue));

  PlanReport report(input.publish);
  report.Clear();
  std::int32_t right = 0;
  std::int32_t wrong = 0;
  std::string start_label(IssueSuffix(start.item(start_item)));
  std::string end_label;
  UpdateWindowLabels(periods_text, start_label, end_label);

  // After a decision the next window starts at the draw after the deciding
  // one, or after the newest draw once the header row is reached.
  auto next_window = [&](std::size_t next_row) {
    start_label = std::string(IssueSuffix(issue_at(next_row)));
    if (std::fabs(TextToNumber(start_label)) <= kCompareTolerance) start_label = DoubleToText(newest_suffix + 1);
    UpdateWindowLabels(periods_text, start_label, end_label);
  };

  out.start_row = row;
  const std::string plan = WalkPlans(
      history, input.formula, settings, row, 0, [&] { report.OpenWindow(start_label, end_label); },
      [&](const PlanDecision& decided) {
        if (decided.right) {
          report.AddRight(plan_name, decided.digits, DecidedLabel(decided.draw.issue), decided.draw.code,
                          decided.period);
          ++right;
        } else {
          report.AddWrong(plan_name, decided.digits, DecidedLabel(decided.draw.issue), decided.draw.code,
                          decided.period);
          ++wrong;
        }
        out.outcomes.push_back(decided.right);
        next_window(decided.next_row);
      });

  out.walked = true;
  out.right = right;
  out.wrong = wrong;
  out.pending_digits = plan;
  out.pending_periods = DoubleToText(newest_suffix - TextToNumber(start_label) + 1);
  if (right + wrong > 0) {
    const double ratio = static_cast<double>(right) / (static_cast<double>(right) + wrong) * 100;
    out.accuracy = static_cast<float>(RoundNumber(ratio, 2));
  }
  out.report = report.Finish(start_label, end_label, plan_name, plan, out.pending_periods, right, wrong, out.accuracy,
                             ReportDrawLine{input.lottery, input.issue_label, history.front().code});
  out.window_start_label = std::move(start_label);
  out.window_end_label = std::move(end_label);
  return out;
}

bool PlanRunGate::TryBegin() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_) {
    pending_ = true;
    return false;
  }
  running_ = true;
  return true;
}

bool PlanRunGate::FinishRun() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pending_) {
    pending_ = false;
    return true;
  }
  running_ = false;
  return false;
}

}  // namespace lt
