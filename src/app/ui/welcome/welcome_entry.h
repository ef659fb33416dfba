// The welcome window's connection and entry row: the server list with its
// caption (标签1, 组合框1), the hidden server address label, the contact box
// (编辑框2, red on the window's colour) and the buttons 进入软件 and 退出.
// The part builds, places, names and wires its controls, and shows the
// server, the server list's state and the enter button of a WelcomeView.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lt {
struct WelcomeView;
}

namespace lt::ui {

class WelcomeEntry : public QWidget {
  Q_OBJECT

 public:
  // Placed at the bottom row of the welcome window `parent`.
  explicit WelcomeEntry(QWidget* parent);

  QLabel* ServerLabel() const { return server_label_; }
  QLabel* ServerCaption() const { return server_caption_; }
  QComboBox* ServerList() const { return server_list_; }
  QPlainTextEdit* ContactBox() const { return contact_box_; }
  QPushButton* EnterButton() const { return enter_button_; }
  QPushButton* ExitButton() const { return exit_button_; }

  // The server in use and the list's state, and the enter button's caption
  // and state.
  void ShowView(const WelcomeView& view);

 signals:
  // An item of the server list was picked by the user.
  void serverChosen();
  void enterClicked();
  void exitClicked();

 private:
  QLabel* server_label_;
  QLabel* server_caption_;
  QComboBox* server_list_;
  QPlainTextEdit* contact_box_;
  QPushButton* enter_button_;
  QPushButton* exit_button_;
};

}  // namespace lt::ui
