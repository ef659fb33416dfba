// Small helpers that create a control with its name and place.
#pragma once

#include <QRect>
#include <QWidget>

#include <string_view>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStyle;

namespace lt::ui {

// Sets the object name (the control's name) and the place relative to the
// parent's client area.
template <typename Widget>
Widget* Place(Widget* widget, std::u8string_view name, const QRect& place) {
  widget->setObjectName(QString::fromUtf8(reinterpret_cast<const char*>(name.data()),
                                          static_cast<qsizetype>(name.size())));
  widget->setGeometry(place);
  return widget;
}

// The classic look of group boxes (caption in the frame line) and tab
// controls (a low tab row); nullptr when the platform lacks it.
QStyle* ClassicStyle();

QGroupBox* MakeGroup(QWidget* parent, std::u8string_view name, std::u8string_view caption,
                     const QRect& place);
QFrame* MakeFrame(QWidget* parent, std::u8string_view name, const QRect& place);
// A label that shows its caption literally (never as rich text).
QLabel* MakeLabel(QWidget* parent, std::u8string_view name, std::u8string_view caption,
                  const QRect& place);
QLineEdit* MakeEdit(QWidget* parent, std::u8string_view name, std::u8string_view text,
                    const QRect& place);
// A multi-line box with a vertical scroll bar.
QPlainTextEdit* MakeTextBox(QWidget* parent, std::u8string_view name, std::u8string_view text,
                            const QRect& place);

// A tab page whose controls are placed relative to the whole tab control (the
// tab row included), as the layout gives them: they go into Canvas(), which
// follows the page's offset inside the tab control.
class TabPage : public QWidget {
 public:
  explicit TabPage(QWidget* tab_control);
  QWidget* Canvas() const { return canvas_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The page's parent (the tab control's page stack) can move without the
  // page itself moving.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FollowOffset();

  QWidget* tab_control_;
  QWidget* canvas_;
  QObject* watched_parent_ = nullptr;
};

}  // namespace lt::ui
