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

std::string PublishPanel::ConfigRecordText(const std::string& lottery) const {
  const std::string parts[] = {
      lottery,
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

void PublishPanel::Restore(const std::vector<std::string>& parts) {
  const RecordInputGuard::Quiet restoring(inputs_);
  const auto part = [&parts](std::size_t i) { return SplitMember(parts, i); };
  SetText(c_.formula_edit, part(1));
  c_.colour_picker->SetColour(static_cast<std::uint32_t>(TruncateToInteger(TextToNumber(part(2)))));
  SetTextColour(report_box_, c_.colour_picker->Colour());
  SetText(c_.lines_edit, part(3));
  SetText(c_.signature_edit, part(4));
  SetText(c_.right_edit, part(5));
  SetText(c_.remark_edit, part(6));
  SetText(c_.wrong_edit, part(7));
  SetText(c_.pending_edit, part(8));
}

void PublishPanel::OnColourChanged() { SetTextColour(report_box_, c_.colour_picker->Colour()); }

}  // namespace lt::ui
