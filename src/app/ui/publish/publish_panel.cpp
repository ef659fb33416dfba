/*
 * Builds the report area and its publish settings, names each control after its caption, and hands
 * their texts to the plan run and the configuration record. The constructor builds first, names
 * second, sizes the panel, and only then attaches a RecordInputGuard to the typed boxes, which
 * keeps their combined stored length within one settings record. Texts() and Record() read the
 * boxes, and Restore() writes them back inside the guard's Quiet scope. The colour picker's
 * changes recolour the report box, and resizing gives all extra room to that box.
 */
#include "app/ui/publish/publish_panel.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "app/core/settings_records.h"
#include "app/core/settings_store.h"
#include "app/ui/publish/record_input_guard.h"
#include "app/ui/widgets/accessible_names.h"
#include "app/ui/widgets/colour_picker.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/ui_build.h"
#include "base/conversions.h"

namespace lt::ui {

namespace {

// The report text starts in this colour, and the picker is given the same value, so the box and
// the picker agree before any change.
constexpr std::uint32_t kReportColour = 0x8050FF;

}  // namespace

PublishPanel::PublishPanel(WindowServices* services, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PublishPanel"));
  Build(services);
  Name();
  // 448 x 448 is the size Build places everything for; Relayout measures growth from these same
  // numbers.
  resize(448, 448);
  // Only the boxes a user types into are watched; the other parts of the
  // record (lottery name, colour) have their longest texts reserved. A
  // formula is never cut: a change that does not fit is undone.
  inputs_ = new RecordInputGuard(kSettingsFieldWidth, kConfigFixedBytes, this);
  // With kRefuseChange, a formula edit that would overflow the record is undone whole rather than
  // cut.
  inputs_->Watch(c_.formula_edit, RecordInputGuard::Overflow::kRefuseChange);
  for (QLineEdit* box : {c_.lines_edit, c_.signature_edit, c_.right_edit}) inputs_->Watch(box);
  // The remark is a QPlainTextEdit, so this is the multi-line overload, where each line break
  // counts as two stored bytes.
  inputs_->Watch(c_.remark_edit);
  for (QLineEdit* box : {c_.wrong_edit, c_.pending_edit}) inputs_->Watch(box);

  // The picker's colour is read back rather than taken from the signal, so the report box always
  // shows what the picker holds.
  connect(c_.colour_picker, &ColourPicker::colourChanged, this, &PublishPanel::OnColourChanged);
}

// The places are relative to the panel, which stands at (264, 96) in the
// window.
void PublishPanel::Build(WindowServices* services) {
  // This group spans the whole panel and also parents the report box and the publish group, so
  // Relayout resizes it along with the panel.
  c_.report_group = MakeGroup(this, u8"分组框3", u8"", {0, 0, 448, 448});
  c_.report_box = MakeTextBox(
      c_.report_group, u8"编辑框",
      u8"软件绿色无毒，请放心使用，如有误报病毒之类的，请加入到信任列表中。\r\n",
      {8, 16, 432, 296});
  // Read-only: only the plan run writes the report.
  c_.report_box->setReadOnly(true);
  SetTextColour(c_.report_box, kReportColour);

  QGroupBox* g = MakeGroup(c_.report_group, u8"分组框7", u8"发布设置", {8, 320, 432, 120});
  c_.publish_group = g;
  c_.formula_caption = MakeLabel(g, u8"标签4", u8"当前公式：", {8, 16, 56, 24});
  c_.formula_edit = MakeEdit(g, u8"计划公式编辑框", u8"ABC69+985*8D-EE2", {72, 16, 104, 20});
  c_.signature_caption = MakeLabel(g, u8"标签9", u8"发布签名：", {8, 40, 80, 24});
  c_.signature_edit = MakeEdit(g, u8"发布前缀编辑框", u8"岚栖", {72, 40, 208, 20});
  c_.remark_edit = MakeTextBox(g, u8"备注编辑框", u8"岚栖计划软件提供，计划供参考。", {8, 64, 272, 54});
  c_.colour_caption = MakeLabel(g, u8"标签7", u8"文字颜色：", {184, 16, 56, 24});
  c_.colour_picker = Place(new ColourPicker(services, kReportColour, g), u8"颜色选择器1", {240, 16, 40, 20});
  c_.lines_caption = MakeLabel(g, u8"标签8", u8"显示最近计划条数：", {288, 14, 104, 24});
  c_.lines_edit = MakeEdit(g, u8"显示计划条数编辑框", u8"10", {392, 16, 32, 20});
  c_.right_caption = MakeLabel(g, u8"标签6", u8"正确提示：", {288, 38, 56, 24});
  c_.right_edit = MakeEdit(g, u8"对编辑框", u8"对", {344, 38, 80, 20});
  c_.wrong_caption = MakeLabel(g, u8"标签10", u8"错误提示：", {288, 58, 56, 24});
  c_.wrong_edit = MakeEdit(g, u8"错编辑框", u8"错", {344, 60, 80, 20});
  c_.pending_caption = MakeLabel(g, u8"标签11", u8"未开提示：", {288, 76, 56, 24});
  c_.pending_edit = MakeEdit(g, u8"未编辑框", u8"准备...", {288, 97, 136, 20});
}

void PublishPanel::Name() {
  const std::pair<QWidget*, QLabel*> captioned[] = {
      {c_.formula_edit, c_.formula_caption}, {c_.signature_edit, c_.signature_caption},
      {c_.colour_picker, c_.colour_caption}, {c_.lines_edit, c_.lines_caption},
      {c_.right_edit, c_.right_caption},     {c_.wrong_edit, c_.wrong_caption},
      {c_.pending_edit, c_.pending_caption},
  };
  for (const auto& [control, caption] : captioned) NameAfterCaption(control, caption);
  // The boxes without a caption of their own, named after what they hold.
  NameControl(c_.report_box, Utf8Text(u8"计划报告"));
  NameControl(c_.remark_edit, Utf8Text(u8"备注"));
}

// The base handler runs first, then Relayout reads the new width() and height().
void PublishPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void PublishPanel::Relayout() {
  // For example, at 600 x 500 the extras are 152 and 52: the report box becomes 584 x 348 and the
  // publish group moves to y = 372. A size below 448 gives negative extras and shrinks the box.
  const int extra_width = width() - 448;
  const int extra_height = height() - 448;
  c_.report_group->setGeometry(0, 0, width(), height());
  c_.report_box->setGeometry(8, 16, 432 + extra_width, 296 + extra_height);
  // The publish settings keep their 432 x 120 size and left edge; they only move down by the extra
  // height.
  c_.publish_group->setGeometry(8, 320 + extra_height, 432, 120);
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

// The colour comes from the picker, the only control that holds it; the other fields are the
// boxes' texts as typed.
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
  // While `restoring` lives, the guard ignores these changes. When it ends, TakeAll records the
  // restored texts as accepted, so a restored record is never cut here, even one longer than the
  // width.
  const RecordInputGuard::Quiet restoring(inputs_);
  SetText(c_.formula_edit, record.formula);
  c_.colour_picker->SetColour(record.colour);
  // The box is recoloured from the picker's Colour() rather than from record.colour, so it shows
  // whatever value the picker ends up holding.
  SetTextColour(c_.report_box, c_.colour_picker->Colour());
  SetText(c_.lines_edit, record.lines_shown);
  SetText(c_.signature_edit, record.signature);
  SetText(c_.right_edit, record.right_marker);
  SetText(c_.remark_edit, record.remark);
  SetText(c_.wrong_edit, record.wrong_marker);
  SetText(c_.pending_edit, record.pending_marker);
}

void PublishPanel::OnColourChanged() { SetTextColour(c_.report_box, c_.colour_picker->Colour()); }

}  // namespace lt::ui
