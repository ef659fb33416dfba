// A label that looks like a link (blue, underlined, hand cursor) and works
// like a button: a press of the left mouse button, or Enter or Space while it
// has the keyboard focus, reports pressed(). It takes part in the tab chain,
// shows a focus frame, and is announced to screen readers as a push button
// named after its caption, with a press action.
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
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace lt::ui
