// The welcome window "欢迎使用", opened modally over the main window at start.
// Its controls carry their names as object names. Closing it while 进入软件
// is disabled, or pressing 退出, ends the program with exit code 0.
#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lt::ui {

class WindowServices;

struct WelcomeControls {
  QGroupBox* notice_group = nullptr;   // 分组框1 "软件公告"
  QPlainTextEdit* notice_box = nullptr;  // 编辑框1
  QLabel* server_label = nullptr;      // 服务器地址标签 (hidden)
  QLabel* server_caption = nullptr;    // 标签1
  QComboBox* server_combo = nullptr;   // 组合框1
  QPlainTextEdit* contact_box = nullptr;  // 编辑框2
  QPushButton* enter_button = nullptr;  // 进入软件 (disabled at first)
  QPushButton* exit_button = nullptr;  // 退出
};

class WelcomeWindow : public QDialog {
  Q_OBJECT

 public:
  // `main_window` is the parent the window is modal over.
  WelcomeWindow(WindowServices* services, QWidget* main_window);

  const WelcomeControls& Controls() const { return c_; }
  WindowServices* Services() const { return services_; }

 public slots:
  // Runs once the window is shown.
  void OnWelcomeCreated();
  // 组合框1's item selected.
  void OnServerChosen();
  void OnEnterClicked();
  void OnWelcomeExitClicked();
  // The window is being closed (close box, Escape, or the program).
  void OnWelcomeDestroying();

 protected:
  void showEvent(QShowEvent* event) override;
  // Every way of closing the window but 进入软件 ends here.
  void reject() override;

 private:
  void BuildLayout();

  WindowServices* services_;
  WelcomeControls c_;
  bool created_ = false;
};

}  // namespace lt::ui
