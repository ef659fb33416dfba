// A label that looks like a link (blue, underlined, hand cursor) and reports a
// press of the left mouse button.
#pragma once

#include <QLabel>

namespace lt::ui {

class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(const QString& caption, QWidget* parent = nullptr);

 signals:
  void pressed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace lt::ui
