/*
 * Builds the notice group in its place on the welcome window and gives it the classic style, so
 * its caption sits in the frame's top line. The group holds one read-only box, yellow on dark
 * green, named after the group's caption. ShowNotice writes into that box only when its text
 * differs.
 */
#include "app/ui/welcome/welcome_notice.h"

#include <QPalette>
#include <QPlainTextEdit>

#include <cstdint>

#include "app/ui/widgets/accessible_names.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/ui_build.h"

namespace lt::ui {

namespace {

constexpr std::uint32_t kNoticeText = 0x00FFFF;        // yellow
constexpr std::uint32_t kNoticeBackground = 0x112910;  // dark green

}  // namespace

WelcomeNotice::WelcomeNotice(QWidget* parent) : QGroupBox(Utf8Text(u8"软件公告"), parent) {
  Place(this, u8"分组框1", {16, 8, 504, 256});
  // The caption sits in the frame's top line, as on every group.
  setStyle(ClassicStyle());
  box_ = MakeTextBox(this, u8"编辑框1", u8"程序正在连接服务器，请稍候......", {8, 24, 480, 224});
  box_->setReadOnly(true);
  QPalette colours = box_->palette();
  colours.setColor(QPalette::Base, ColourFromValue(kNoticeBackground));
  box_->setPalette(colours);
  SetTextColour(box_, kNoticeText);
  // The box has no label of its own, so the group's caption is its accessible name.
  NameControl(box_, title());
}

void WelcomeNotice::ShowNotice(const std::string& notice) {
  // Comparing first leaves the box untouched when the view is shown again with the same notice.
  if (Text(box_) != notice) SetText(box_, notice);
}

}  // namespace lt::ui
