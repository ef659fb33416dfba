/*
 * Builds the lower strip of the welcome window: a hidden server-address label, a server picker
 * with its caption, a read-only contact box, and the enter and exit buttons, all placed relative
 * to this widget. The picker and buttons only pass user actions on as this widget's signals.
 * ShowView later pushes a WelcomeView's selection, enabled states, address and enter caption into
 * the controls.
 */
#include "app/ui/welcome/welcome_entry.h"

#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <cstdint>

#include "app/core/welcome.h"
#include "app/ui/widgets/accessible_names.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/ui_build.h"

namespace lt::ui {

namespace {

constexpr std::uint32_t kContactText = 0x0000FF;  // red

}  // namespace

WelcomeEntry::WelcomeEntry(QWidget* parent) : QWidget(parent) {
  // From the hidden server label's top to the contact box's bottom, across
  // the window below the notice; the places below are relative to it.
  setGeometry(16, 256, 496, 56);

  server_label_ = MakeLabel(this, u8"服务器地址标签", u8"标签", {8, 0, 480, 16});
  server_label_->hide();
  server_caption_ = MakeLabel(this, u8"标签1", u8"选择服务器：", {144, 26, 72, 16});
  // Whatever a label here shows is shown literally, never read as markup.
  for (QLabel* label : {server_label_, server_caption_}) label->setTextFormat(Qt::PlainText);
  server_list_ = Place(new QComboBox(this), u8"组合框1", {216, 24, 92, 20});
  server_list_->addItem(Utf8Text(u8"主服务器"));
  server_list_->addItem(Utf8Text(u8"备用服务器"));

  // Read-only, frameless, without scroll bars or margin, and painted in the window's background
  // colour, the box reads as a label while remaining a text box.
  contact_box_ = Place(new QPlainTextEdit(this), u8"编辑框2", {0, 24, 120, 32});
  contact_box_->setReadOnly(true);
  contact_box_->setFrameShape(QFrame::NoFrame);
  contact_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  contact_box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  contact_box_->document()->setDocumentMargin(0);
  QPalette contact = contact_box_->palette();
  contact.setColor(QPalette::Base, palette().color(QPalette::Window));
  contact_box_->setPalette(contact);
  SetTextColour(contact_box_, kContactText);
  SetText(contact_box_, WelcomeContactText());

  enter_button_ = Place(new QPushButton(Utf8Text(u8"进入软件"), this), u8"进入软件", {320, 16, 80, 32});
  // The enter button starts disabled until a view enables it. Neither button becomes the default
  // on focus.
  enter_button_->setEnabled(false);
  enter_button_->setAutoDefault(false);
  exit_button_ = Place(new QPushButton(Utf8Text(u8"退出"), this), u8"退出", {416, 16, 80, 32});
  exit_button_->setAutoDefault(false);

  // The picker is named after its caption and the contact box is named explicitly, for screen
  // readers.
  NameAfterCaption(server_list_, server_caption_);
  NameControl(contact_box_, Utf8Text(u8"联系方式"));

  // activated fires only on a user's choice, so SetSelection in ShowView does not re-emit
  // serverChosen.
  connect(server_list_, &QComboBox::activated, this, &WelcomeEntry::serverChosen);
  connect(enter_button_, &QPushButton::clicked, this, &WelcomeEntry::enterClicked);
  connect(exit_button_, &QPushButton::clicked, this, &WelcomeEntry::exitClicked);
}

void WelcomeEntry::ShowView(const WelcomeView& view) {
  // The address goes into the hidden label and the enter caption is converted from GBK.
  SetSelection(server_list_, view.server_index);
  server_list_->setEnabled(view.server_list_enabled);
  SetCaption(server_label_, view.server_address);
  enter_button_->setText(FromGbk(view.enter_caption));
  enter_button_->setEnabled(view.enter_enabled);
}

}  // namespace lt::ui
