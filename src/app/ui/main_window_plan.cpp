// Plan types and the plan run.
#include <QComboBox>
#include <QTreeWidget>

#include "app/ui/controls.h"
#include "app/ui/main_window.h"
#include "expr/conversions.h"

namespace lt::ui {

void MainWindow::OnPlanTypeClicked(PlanType type) {
  ClearItems(c_.position_combo);
  for (const std::string& position : PlanTypePositions(type)) AddItem(c_.position_combo, position);
  SetSelection(c_.position_combo, 0);
  plan_type_parts_ = SplitText(settings_.ReadField(PlanTypeSettingsField(type)), "|");
  RestorePlanTypeRecord();
}

void MainWindow::RestorePlanTypeRecord() {}

void MainWindow::RunPlan() {}

}  // namespace lt::ui
