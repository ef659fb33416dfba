#include "app/ui/welcome/welcome_window.h"

#include <QMetaObject>

#include <utility>

#include "app/ui/welcome/welcome_entry.h"
#include "app/ui/welcome/welcome_notice.h"
#include "app/ui/widgets/accessible_names.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/window_services.h"

namespace lt::ui {

namespace {

// The client area that holds the layout's 537 x 351 window with its frame.
constexpr int kClientWidth = 529;
constexpr int kClientHeight = 323;

}  // namespace

WelcomeWindow::WelcomeWindow(WindowServices* services, QWidget* main_window,
                             WelcomeServers servers, VersionSource current_version)
    : QDialog(main_window),
      services_(services),
      logic_(std::move(servers.main_base_url), std::move(servers.backup_base_url),
             std::move(current_version)) {
  RequestRoutine* routine = servers.routine;
  if (routine == nullptr) {
    own_routine_ = std::make_unique<RequestRoutine>();
    routine = own_routine_.get();
  }
  // The answers come back as queued calls to this window; none arrives once
  // it is gone.
  requester_ = std::make_unique<NoticeRequester>(
      *routine,
      [this](std::function<void()> call) { QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection); },
      servers.timeout_seconds);
  BuildFrame();
  // The parts come after the window's font, so that they and their controls
  // take it.
  notice_ = new WelcomeNotice(this);
  entry_ = new WelcomeEntry(this);
  c_ = {notice_,
        notice_->Box(),
        entry_->ServerLabel(),
        entry_->ServerCaption(),
        entry_->ServerList(),
        entry_->ContactBox(),
        entry_->EnterButton(),
        entry_->ExitButton()};
  // The tab key walks the controls in the order the eye reads them, across
  // the parts.
  SetTabOrderByPlace(this);
  connect(entry_, &WelcomeEntry::serverChosen, this, &WelcomeWindow::OnServerChosen);
  connect(entry_, &WelcomeEntry::enterClicked, this, &WelcomeWindow::OnEnterClicked);
  connect(entry_, &WelcomeEntry::exitClicked, this, &WelcomeWindow::OnWelcomeExitClicked);
}

WelcomeWindow::~WelcomeWindow() { requester_.reset(); }

void WelcomeWindow::BuildFrame() {
  setObjectName(Utf8Text(u8"欢迎使用"));
  setWindowTitle(Utf8Text(u8"欢迎使用"));
  setModal(true);
  setFont(WindowFont());
  setFixedSize(kClientWidth, kClientHeight);
  move(50, 50);
}

void WelcomeWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!created_) {
    created_ = true;
    // Connecting starts from the window's own loop, not from inside show():
    // a modal run starts its loop only after show() has returned, and the
    // answers arrive as calls that loop runs.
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
      CancelRequest();  // a server change's answer is not wanted any more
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
  CancelRequest();
  services_->EndProgram(0);
}

void WelcomeWindow::OnWelcomeDestroying() {
  const WelcomeAction action = logic_.OnWelcomeDestroying();
  // Once the window has been closed the answer is not wanted: the request on
  // its way is abandoned and no second one is sent.
  CancelRequest();
  if (action == WelcomeAction::kEndProgram) services_->EndProgram(0);
}

void WelcomeWindow::FetchNotice() {
  logic_.FetchNotice(requester_->Request(), [this] { ShowView(); });
  ShowView();
}

void WelcomeWindow::CancelRequest() { requester_->Cancel(); }

void WelcomeWindow::ShowView() {
  // Once closed (also while a connection was still waiting) the window's
  // controls are left as they were.
  if (logic_.Closed()) return;
  const WelcomeView& view = logic_.View();
  entry_->ShowView(view);
  notice_->ShowNotice(view.notice);
}

}  // namespace lt::ui
