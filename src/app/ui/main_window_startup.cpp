// Creation of the main window, restoring and saving the settings, and the two
// ways of ending the program.
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "app/core/settings_records.h"
#include "app/ui/colour_picker.h"
#include "app/ui/controls.h"
#include "app/ui/history_grid.h"
#include "app/ui/main_window.h"
#include "app/ui/qt_text.h"
#include "app/ui/record_input_guard.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_services.h"
#include "base/conversions.h"
#include "base/gbk.h"

namespace lt::ui {

void MainWindow::OnMainWindowCreated() {
  SetUpGridColumns();
  SetWindowCaption(this, Gbk(u8"岚栖数字彩计划软件 ") + Caption(c_.version_label));
  if (!OpenSettingsFile()) {
    services_->ShowMessage(this, FromGbk(SettingsOpenFailedText()));
    return;
  }
  if (!settings_.ReadField(PlanTypeSettingsField(PlanType::kDingwei)).empty()) {
    OnPlanTypeClicked(PlanType::kDingwei);
  }
  RestoreConfiguration();
  RunWelcomeWindow();
}

void MainWindow::GuardSettingsInputs() {
  // Only the boxes a user types into are watched; the other parts of the
  // records (lottery name, colour, position) have their longest texts
  // reserved. A formula is never cut: a change that does not fit is undone.
  config_inputs_ = new RecordInputGuard(kSettingsFieldWidth, kConfigFixedBytes, this);
  config_inputs_->Watch(c_.formula_edit, RecordInputGuard::Overflow::kRefuseChange);
  for (QLineEdit* box : {c_.lines_edit, c_.signature_edit, c_.right_edit}) config_inputs_->Watch(box);
  config_inputs_->Watch(c_.remark_edit);
  for (QLineEdit* box : {c_.wrong_edit, c_.pending_edit}) config_inputs_->Watch(box);
  // The formula list of a plan-type record gives way to its head (whole
  // formulas are left out at the end), so only the head must fit.
  plan_type_inputs_ = new RecordInputGuard(kSettingsFieldWidth, kPlanTypeHeadFixedBytes, this);
  for (QLineEdit* box : {c_.accuracy_edit, c_.periods_edit, c_.digits_edit}) {
    plan_type_inputs_->Watch(box);
  }
}

void MainWindow::SetUpGridColumns() {
  HistoryGrid* grid = c_.grid;
  grid->InsertColumn(Gbk(u8"开奖期号"));
  grid->InsertColumn(Gbk(u8"开奖号"));
  grid->InsertColumn(Gbk(u8"时间"));
  grid->SetColumnWidth(0, 0);
  grid->SetColumnWidth(1, 100);
  grid->SetColumnWidth(2, 56);
  grid->SetColumnWidth(3, 56);
  grid->SetAlignment(0, 0, 0, 6, HistoryGrid::kCentred);
}

bool MainWindow::OpenSettingsFile() {
  const std::string& file = start_.settings_file;
  std::error_code error;
  if (!std::filesystem::exists(file, error) && !error) {
    // A failed write shows up as a failed open just below.
    SettingsStore::Create(file);
  }
  return settings_.Open(file);
}

void MainWindow::RestoreConfiguration() {
  const std::string config = settings_.ReadField(kFieldConfig);
  if (config.empty()) return;  // nothing restored, no lottery selected
  const RecordInputGuard::Quiet restoring(config_inputs_);
  const std::vector<std::string> parts = SplitText(config, "|");
  if (parts.size() >= 2) {
    const auto part = [&parts](std::size_t i) { return SplitMember(parts, i); };
    SelectByText(c_.lottery_list, part(0));
    SetText(c_.formula_edit, part(1));
    c_.colour_picker->SetColour(
        static_cast<std::uint32_t>(TruncateToInteger(TextToNumber(part(2)))));
    SetTextColour(c_.report_box, c_.colour_picker->Colour());
    SetText(c_.lines_edit, part(3));
    SetText(c_.signature_edit, part(4));
    SetText(c_.right_edit, part(5));
    SetText(c_.remark_edit, part(6));
    SetText(c_.wrong_edit, part(7));
    SetText(c_.pending_edit, part(8));
  }
  OnLotterySelected();
}

void MainWindow::RunWelcomeWindow() {
  // The version check reads the caption of 版本号标签 when a notice arrives.
  WelcomeWindow welcome(services_, this, start_.welcome, [this] { return Caption(c_.version_label); });
  welcome_ = &welcome;
  services_->RunModal(&welcome);
  welcome_ = nullptr;
}

void MainWindow::OnMainWindowDestroying() { SaveSettings(); }

void MainWindow::OnExitClicked() {
  SaveSettings();
  services_->EndProgram(0);
}

void MainWindow::OnColourChanged() {
  SetTextColour(c_.report_box, c_.colour_picker->Colour());
}

void MainWindow::SaveSettings() {
  settings_.GoToFirstRecord();
  settings_.WriteField(PlanTypeSettingsField(CheckedPlanType()), PlanTypeRecordText());
  settings_.WriteField(kFieldConfig, ConfigRecordText());
  StopLiveFetch();
}

std::string MainWindow::PlanTypeRecordText() const {
  std::string record = EditText(c_.position_combo);
  for (const QLineEdit* box : {c_.accuracy_edit, c_.periods_edit, c_.digits_edit}) {
    record += '|';
    record += Text(box);
  }
  record += '|';
  std::vector<std::string> formulas;
  for (int i = 0; i < ItemCount(c_.result_list); ++i) formulas.push_back(ItemText(c_.result_list, i, 0));
  // Formulas that do not fit the field are left out whole, from the end: a
  // cut one would come back as a different formula.
  AppendWholeFormulas(record, formulas, kSettingsFieldWidth);
  return record;
}

std::string MainWindow::ConfigRecordText() const {
  const std::string parts[] = {
      Caption(c_.lottery_label),
      Text(c_.formula_edit),
      IntToText(static_cast<std::int32_t>(c_.colour_picker->Colour())),
      Text(c_.lines_edit),
      Text(c_.signature_edit),
      Text(c_.right_edit),
      Text(c_.remark_edit),
      Text(c_.wrong_edit),
      Text(c_.pending_edit),
  };
  std::string record;
  for (const std::string& part : parts) {
    if (&part != &parts[0]) record += '|';
    record += part;
  }
  return record;
}

}  // namespace lt::ui
