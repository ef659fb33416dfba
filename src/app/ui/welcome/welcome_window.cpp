#include "app/ui/welcome/welcome_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>

#include <utility>

#include "app/ui/welcome/welcome_wait.h"
#include "app/ui/widgets/accessible_names.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/ui_build.h"
#include "app/ui/widgets/window_services.h"

namespace lt::ui {

namespace {

// The client area that holds the layout's 537 x 351 window with its frame.
constexpr int kClientWidth = 529;
constexpr int kClientHeight = 323;

constexpr std::uint32_t kNoticeText = 0x00FFFF;        // yellow
constexpr std::uint32_t kNoticeBackground = 0x112910;  // dark green
constexpr std::uint32_t kContactText = 0x0000FF;       // red

}  // namespace

WelcomeWindow::WelcomeWindow(WindowServices* services, QWidget* main_window,
                             WelcomeServers servers, VersionSource current_version)
    : QDialog(main_window),
      services_(services),
      logic_(std::move(servers.main_base_url), std::move(servers.backup_base_url),
             std::move(current_version)),
      timeout_seconds_(servers.timeout_seconds) {
  BuildLayout();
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

  c_.notice_group = MakeGroup(this, u8"分组框1", u8"软件公告", {16, 8, 504, 256});
  c_.notice_box = MakeTextBox(c_.notice_group, u8"编辑框1", u8"程序正在连接服务器，请稍候......",
                              {8, 24, 480, 224});
  c_.notice_box->setReadOnly(true);
  QPalette notice = c_.notice_box->palette();
  notice.setColor(QPalette::Base, ColourFromValue(kNoticeBackground));
  c_.notice_box->setPalette(notice);
  SetTextColour(c_.notice_box, kNoticeText);

  c_.server_label = MakeLabel(this, u8"服务器地址标签", u8"标签", {24, 256, 480, 16});
  c_.server_label->hide();
  c_.server_caption = MakeLabel(this, u8"标签1", u8"选择服务器：", {160, 282, 72, 16});
  // Whatever a label here shows is shown literally, never read as markup.
  for (QLabel* label : {c_.server_label, c_.server_caption}) label->setTextFormat(Qt::PlainText);
  c_.server_combo = Place(new QComboBox(this), u8"组合框1", {232, 280, 92, 20});
  c_.server_combo->addItem(Utf8Text(u8"主服务器"));
  c_.server_combo->addItem(Utf8Text(u8"备用服务器"));

  c_.contact_box = Place(new QPlainTextEdit(this), u8"编辑框2", {16, 280, 120, 32});
  c_.contact_box->setReadOnly(true);
  c_.contact_box->setFrameShape(QFrame::NoFrame);
  c_.contact_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  c_.contact_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  c_.contact_box->document()->setDocumentMargin(0);
  QPalette contact = c_.contact_box->palette();
  contact.setColor(QPalette::Base, palette().color(QPalette::Window));
  c_.contact_box->setPalette(contact);
  SetTextColour(c_.contact_box, kContactText);
  SetText(c_.contact_box, WelcomeContactText());

  c_.enter_button = Place(new QPushButton(Utf8Text(u8"进入软件"), this), u8"进入软件",
                          {336, 272, 80, 32});
  c_.enter_button->setEnabled(false);
  c_.enter_button->setAutoDefault(false);
  c_.exit_button = Place(new QPushButton(Utf8Text(u8"退出"), this), u8"退出", {432, 272, 80, 32});
  c_.exit_button->setAutoDefault(false);

  NameAfterCaption(c_.server_combo, c_.server_caption);
  NameControl(c_.notice_box, c_.notice_group->title());
  NameControl(c_.contact_box, Utf8Text(u8"联系方式"));
  SetTabOrderByPlace(this);
}

void WelcomeWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!created_) {
    created_ = true;
    // Connecting waits in nested event loops. It starts from the window's own
    // loop, not from inside show(): a modal run starts its loop only after
    // show() has returned, and closing the window during the connection must
    // find that loop running to end it.
    QMetaObject::invokeMethod(this, &WelcomeWindow::OnWelcomeCreated, Qt::QueuedConnection);
  }
}

void WelcomeWindow::reject() {
  OnWelcomeDestroying();
  QDialog::reject();
}

void WelcomeWindow::OnWelcomeCreated() {
  logic_.OnWelcomeCreated();
  ShowView();
  FetchNotice();
}

void WelcomeWindow::OnServerChosen() {
  if (!logic_.OnServerChosen(Selection(c_.server_combo))) {
    ShowView();  // puts the list back on the server in use
    return;
  }
  ShowView();
  FetchNotice();
}

void WelcomeWindow::OnEnterClicked() {
  switch (logic_.OnEnterClicked()) {
    case WelcomeAction::kStartFetch:
      ShowView();
      FetchNotice();
      break;
    case WelcomeAction::kCloseWindow:
      accept();
      break;
    case WelcomeAction::kEndProgram:
      services_->EndProgram(0);
      break;
    case WelcomeAction::kNone:
      ShowView();
      break;
  }
}

void WelcomeWindow::OnWelcomeExitClicked() {
  logic_.OnWelcomeExitClicked();
  services_->EndProgram(0);
}

void WelcomeWindow::OnWelcomeDestroying() {
  if (logic_.OnWelcomeDestroying() == WelcomeAction::kEndProgram) services_->EndProgram(0);
}

void WelcomeWindow::FetchNotice() {
  // A fresh hook per connection: a wake-up seen by an earlier connection does
  // not carry over. Once the window has been closed the answer is not wanted:
  // the waiting request is abandoned and no second one is sent.
  ++fetch_depth_;
  logic_.FetchNotice(HttpNoticeRequest(EventLoopWaitHook([this] { return logic_.Closed(); }),
                                       timeout_seconds_));
  --fetch_depth_;
  ShowView();
}

void WelcomeWindow::ShowView() {
  // Once closed (also while a connection was still waiting) the window's
  // controls are left as they were.
  if (logic_.Closed()) return;
  const WelcomeView& view = logic_.View();
  SetSelection(c_.server_combo, view.server_index);
  c_.server_combo->setEnabled(view.server_list_enabled);
  SetCaption(c_.server_label, view.server_address);
  if (Text(c_.notice_box) != view.notice) SetText(c_.notice_box, view.notice);
  c_.enter_button->setText(FromGbk(view.enter_caption));
  c_.enter_button->setEnabled(view.enter_enabled);
}

}  // namespace lt::ui
