#include "app/ui/publish/publish_panel.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdint>
#include <initializer_list>

#include "app/core/settings_records.h"
#include "app/core/settings_store.h"
#include "app/ui/publish/record_input_guard.h"
#include "app/ui/widgets/colour_picker.h"
#include "app/ui/widgets/controls.h"
#include "base/conversions.h"

namespace lt::ui {

PublishPanel::PublishPanel(const PublishControls& controls, QPlainTextEdit* report_box, QObject* parent)
    : QObject(parent), c_(controls), report_box_(report_box) {
  // Only the boxes a user types into are watched; the other parts of the
  // record (lottery name, colour) have their longest texts reserved. A
  // formula is never cut: a change that does not fit is undone.
  inputs_ = new RecordInputGuard(kSettingsFieldWidth, kConfigFixedBytes, this);
  inputs_->Watch(c_.formula_edit, RecordInputGuard::Overflow::kRefuseChange);
  for (QLineEdit* box : {c_.lines_edit, c_.signature_edit, c_.right_edit}) inputs_->Watch(box);
  inputs_->Watch(c_.remark_edit);
  for (QLineEdit* box : {c_.wrong_edit, c_.pending_edit}) inputs_->Watch(box);

  connect(c_.colour_picker, &ColourPicker::colourChanged, this, &PublishPanel::OnColourChanged);
}

std::string PublishPanel::Formula() const { return Text(c_.formula_edit); }

void PublishPanel::SetFormula(const std::string& formula) { SetText(c_.formula_edit, formula); }

PublishTexts PublishPanel::Texts() const {
  PublishTexts texts;
  texts.signature = Text(c_.signature_edit);
  texts.right_marker = Text(c_.right_edit);
  texts.wrong_marker = Text(c_.wrong_edit);
  texts.pending_marker = Text(c_.pending_edit);
  texts.lines_shown = Text(c_.lines_edit);
  texts.remark = Text(c_.remark_edit);
  return texts;
}

ConfigRecord PublishPanel::Record(const std::string& lottery) const {
  ConfigRecord record;
  record.lottery = lottery;
  record.formula = Text(c_.formula_edit);
  record.colour = c_.colour_picker->Colour();
  record.lines_shown = Text(c_.lines_edit);
  record.signature = Text(c_.signature_edit);
  record.right_marker = Text(c_.right_edit);
  record.remark = Text(c_.remark_edit);
  record.wrong_marker = Text(c_.wrong_edit);
  record.pending_marker = Text(c_.pending_edit);
  return record;
}

void PublishPanel::Restore(const ConfigRecord& record) {
  const RecordInputGuard::Quiet restoring(inputs_);
  SetText(c_.formula_edit, record.formula);
  c_.colour_picker->SetColour(record.colour);
  SetTextColour(report_box_, c_.colour_picker->Colour());
  SetText(c_.lines_edit, record.lines_shown);
  SetText(c_.signature_edit, record.signature);
  SetText(c_.right_edit, record.right_marker);
  SetText(c_.remark_edit, record.remark);
  SetText(c_.wrong_edit, record.wrong_marker);
  SetText(c_.pending_edit, record.pending_marker);
}

void PublishPanel::OnColourChanged() { SetTextColour(report_box_, c_.colour_picker->Colour()); }

}  // namespace lt::ui
