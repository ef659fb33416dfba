// Plan types and the plan run. The window reads its controls into plain
// inputs, the plan engine computes, and the results go back into the controls.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <optional>

#include "app/ui/controls.h"
#include "app/ui/history_grid.h"
#include "app/ui/main_window.h"
#include "app/ui/record_input_guard.h"
#include "app/ui/search_list_figures.h"
#include "app/ui/stats_panel.h"
#include "base/conversions.h"
#include "plan/plan_stats.h"

namespace lt::ui {

PlanType MainWindow::CheckedPlanType() const {
  for (std::size_t i = 0; i < c_.plan_type_buttons.size(); ++i) {
    if (Checked(c_.plan_type_buttons[i])) return static_cast<PlanType>(i);
  }
  return PlanType::kDingwei;
}

void MainWindow::OnPlanTypeClicked(PlanType type) {
  // Run from code it acts as a click: the type's button becomes the checked one.
  SetChecked(c_.plan_type_buttons[static_cast<std::size_t>(type)], true);
  ClearItems(c_.position_combo);
  for (const std::string& position : PlanTypePositions(type)) AddItem(c_.position_combo, position);
  SetSelection(c_.position_combo, 0);
  plan_type_parts_ = SplitText(settings_.ReadField(PlanTypeSettingsField(type)), "|");
  RestorePlanTypeRecord();
}

void MainWindow::RestorePlanTypeRecord() {
  const PlanTypeRestore restore = RestorePlanTypeParts(CheckedPlanType(), plan_type_parts_);
  const RecordInputGuard::Quiet restoring(plan_type_inputs_);
  SetSelection(c_.position_combo, restore.position_index);
  if (restore.accuracy) SetText(c_.accuracy_edit, *restore.accuracy);
  if (restore.periods) SetText(c_.periods_edit, *restore.periods);
  if (restore.count) SetText(c_.digits_edit, *restore.count);
  if (restore.formulas) {
    const std::string position = EditText(c_.position_combo);
    DeleteAllItems(c_.result_list);
    for (const std::string& formula : *restore.formulas) {
      SetItemText(c_.result_list, InsertItem(c_.result_list, formula), 2, position);
    }
    // Their figures follow from a worker; the window does not wait.
    if (list_figures_) list_figures_->RestoredRowsFilled();
  }
}

void MainWindow::RunPlan() {
  // The run is synchronous and processes no events, so a second request can
  // only come from a handler the run itself triggers; it then runs next.
  if (!plan_gate_.TryBegin()) return;
  do {
    RunPlanOnce();
  } while (plan_gate_.FinishRun());
}

void MainWindow::RunPlanOnce() {
  const PlanRunInput input = ReadPlanRunInput();
  // The snapshot the grid shows (the feed's): it stays as it is while the
  // run reads it, whatever the feed does meanwhile.
  const HistorySnapshot history = c_.grid->Model()->Snapshot();
  const PlanRunResult result = lt::RunPlan(*history, input);
  window_start_label_ = result.window_start_label;
  window_end_label_ = result.window_end_label;
  SetText(c_.report_box, result.report);
  if (const std::optional<PlanStats> stats = StatsOfRun(*history, input.settings.formula, result)) {
    c_.stats_panel->ShowRun(*stats, result.outcomes);
  } else {
    c_.stats_panel->ShowNone();
  }
}

PlanRunInput MainWindow::ReadPlanRunInput() const {
  PlanRunInput input;
  const QComboBox* start_list = c_.verify_start_combo;
  input.start.item_count = static_cast<std::size_t>(ItemCount(start_list));
  input.start.item = [start_list](std::size_t k) {
    return ItemText(start_list, static_cast<int>(k));
  };
  input.start.selected = Selection(start_list);
  input.settings.periods = Text(c_.periods_edit);
  input.settings.count = Text(c_.digits_edit);
  input.settings.formula = Text(c_.formula_edit);
  input.settings.type = CheckedPlanType();
  input.settings.position = EditText(c_.position_combo);
  input.publish.signature = Text(c_.signature_edit);
  input.publish.right_marker = Text(c_.right_edit);
  input.publish.wrong_marker = Text(c_.wrong_edit);
  input.publish.pending_marker = Text(c_.pending_edit);
  input.publish.lines_shown = Text(c_.lines_edit);
  input.publish.remark = Text(c_.remark_edit);
  input.lottery = Caption(c_.lottery_label);
  input.issue_label = Caption(c_.issue_label);
  input.window_start_label = window_start_label_;
  input.window_end_label = window_end_label_;
  return input;
}

}  // namespace lt::ui
