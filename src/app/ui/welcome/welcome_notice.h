// The welcome window's notice: the group "软件公告" (分组框1) holding the
// read-only notice box (编辑框1, yellow on dark green), which shows the
// announcement server's notice or what the connection is doing. The part
// builds, places and names its box.
#pragma once

#include <QGroupBox>

#include <string>

class QPlainTextEdit;

namespace lt::ui {

class WelcomeNotice : public QGroupBox {
  Q_OBJECT

 public:
  // Placed at the notice's room of the welcome window `parent`.
  explicit WelcomeNotice(QWidget* parent);

  QPlainTextEdit* Box() const { return box_; }
  // Shows `notice` (GBK), leaving the box alone when it already shows it.
  void ShowNotice(const std::string& notice);

 private:
  QPlainTextEdit* box_;
};

}  // namespace lt::ui
