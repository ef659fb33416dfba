/*
 * Builds the fixed-size welcome dialog and all its controls in BuildLayout, then wires the server
 * list, 进入软件 and 退出 to the slots. The first show runs OnWelcomeCreated once, guarded by created_.
 * 进入软件 accepts the dialog. 退出, and any close through reject while 进入软件 is disabled, ask
 * WindowServices to end the program with code 0.
 */
#include "app/ui/welcome_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/ui/controls.h"
#include "app/ui/qt_text.h"
#include "app/ui/ui_build.h"
#include "app/ui/window_services.h"
#include "net/welcome.h"

namespace lt::ui {

namespace {

// The client area that holds the layout's 537 x 351 window with its frame.
constexpr int kClientWidth = 529;
constexpr int kClientHeight = 323;

constexpr std::uint32_t kNoticeText = 0x00FFFF;        // yellow
constexpr std::uint32_t kNoticeBackground = 0x112910;  // dark green
constexpr std::uint32_t kContactText = 0x0000FF;       // red

}  // namespace

WelcomeWindow::WelcomeWindow(WindowServices* services, QWidget* main_window)
    : QDialog(main_window), services_(services) {
  BuildLayout();
  // QComboBox::activated fires only on a user's pick, not when code changes the current index.
  connect(c_.server_combo, &QComboBox::activated, this, &WelcomeWindow::OnServerChosen);
  connect(c_.enter_button, &QPushButton::clicked, this, &WelcomeWindow::OnEnterClicked);
  connect(c_.exit_button, &QPushButton::clicked, this, &WelcomeWindow::OnWelcomeExitClicked);
}

void WelcomeWindow::BuildLayout() {
  setObjectName(Utf8Text(u8"欢迎使用"));
  setWindowTitle(Utf8Text(u8"欢迎使用"));
  setModal(true);
  setFont(WindowFont());
  setFixedSize(kClientWidth, kClientHeight);
  move(50, 50);

  // The notice box is a child of the group, so its rectangle is placed relative to the group, not
  // the window.
  c_.notice_group = MakeGroup(this, u8"分组框1", u8"软件公告", {16, 8, 504, 256});
  c_.notice_box = MakeTextBox(c_.notice_group, u8"编辑框1", u8"程序正在连接服务器，请稍候......",
                              {8, 24, 480, 224});
  c_.notice_box->setReadOnly(true);
  QPalette notice = c_.notice_box->palette();
  notice.setColor(QPalette::Base, ColourFromValue(kNoticeBackground));
  c_.notice_box->setPalette(notice);
  SetTextColour(c_.notice_box, kNoticeText);

  c_.server_label = MakeLabel(this, u8"服务器地址标签", u8"标签", {24, 256, 480, 16});
  // The server label is created and named like the others but stays hidden.
  c_.server_label->hide();
  c_.server_caption = MakeLabel(this, u8"标签1", u8"选择服务器：", {160, 282, 72, 16});
  c_.server_combo = Place(new QComboBox(this), u8"组合框1", {232, 280, 92, 20});
  c_.server_combo->addItem(Utf8Text(u8"主服务器"));
  c_.server_combo->addItem(Utf8Text(u8"备用服务器"));

  c_.contact_box = Place(new QPlainTextEdit(this), u8"编辑框2", {16, 280, 120, 32});
  c_.contact_box->setReadOnly(true);
  c_.contact_box->setFrameShape(QFrame::NoFrame);
  // With no scroll bars, no frame and no document margin, the read-only contact box reads like a
  // plain red label in its 120 x 32 room.
  c_.contact_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  c_.contact_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  c_.contact_box->document()->setDocumentMargin(0);
  QPalette contact = c_.contact_box->palette();
  // Its base takes the dialog's window colour, so the box blends into the background.
  contact.setColor(QPalette::Base, palette().color(QPalette::Window));
  c_.contact_box->setPalette(contact);
  SetTextColour(c_.contact_box, kContactText);
  SetText(c_.contact_box, WelcomeContactText());

  c_.enter_button = Place(new QPushButton(Utf8Text(u8"进入软件"), this), u8"进入软件",
                          {336, 272, 80, 32});
  c_.enter_button->setEnabled(false);
  // In a QDialog, push buttons are auto-default unless told otherwise, so Return would press them.
  c_.enter_button->setAutoDefault(false);
  c_.exit_button = Place(new QPushButton(Utf8Text(u8"退出"), this), u8"退出", {432, 272, 80, 32});
  c_.exit_button->setAutoDefault(false);
}

void WelcomeWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Showing the window again after a hide does not run OnWelcomeCreated a second time.
  if (!created_) {
    created_ = true;
    OnWelcomeCreated();
  }
}

void WelcomeWindow::reject() {
  OnWelcomeDestroying();
  QDialog::reject();
}

// The connection to the announcement server comes with the server link; until
// then the window stays as laid out.
void WelcomeWindow::OnWelcomeCreated() {}
void WelcomeWindow::OnServerChosen() {}

// accept does not go through reject, so entering never reaches OnWelcomeDestroying and never ends
// the program.
void WelcomeWindow::OnEnterClicked() { accept(); }

void WelcomeWindow::OnWelcomeExitClicked() { services_->EndProgram(0); }

void WelcomeWindow::OnWelcomeDestroying() {
  // The program ends only while 进入软件 is still disabled; once it is enabled, closing just dismisses
  // the dialog.
  if (!c_.enter_button->isEnabled()) services_->EndProgram(0);
}

}  // namespace lt::ui
