#include "app/ui/widgets/ui_build.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/qt_text.h"

namespace lt::ui {

QStyle* ClassicStyle() {
  static QPointer<QStyle> style;
  if (style.isNull()) {
    style = QStyleFactory::create(QStringLiteral("Windows"));
    if (style != nullptr) style->setParent(QCoreApplication::instance());
  }
  return style;
}

QGroupBox* MakeGroup(QWidget* parent, std::u8string_view name, std::u8string_view caption,
                     const QRect& place) {
  auto* group = Place(new QGroupBox(Utf8Text(caption), parent), name, place);
  // The caption sits in the frame's top line, so the controls placed below
  // it stay clear of the frame.
  group->setStyle(ClassicStyle());
  return group;
}

QFrame* MakeFrame(QWidget* parent, std::u8string_view name, const QRect& place) {
  auto* frame = Place(new QFrame(parent), name, place);
  frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return frame;
}

QLabel* MakeLabel(QWidget* parent, std::u8string_view name, std::u8string_view caption,
                  const QRect& place) {
  auto* label = Place(new QLabel(Utf8Text(caption), parent), name, place);
  // Captions are shown as they are: a text from a server or a file that
  // looks like markup must never be laid out (or make the label load an
  // image named in it).
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, std::u8string_view name, std::u8string_view text,
                    const QRect& place) {
  // The text goes in once the box has its parent's font: a box made with its
  // text lays it out at once in the default font, whose fallback for Chinese
  // is another font file, loaded for nothing.
  auto* box = Place(new QLineEdit(parent), name, place);
  box->setText(Utf8Text(text));
  box->setCursorPosition(0);
  return box;
}

QPlainTextEdit* MakeTextBox(QWidget* parent, std::u8string_view name, std::u8string_view text,
                            const QRect& place) {
  auto* box = Place(new QPlainTextEdit(parent), name, place);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setPlainText(ToWidgetLines(Utf8Text(text)));
  return box;
}

TabPage::TabPage(QWidget* tab_control)
    : QWidget(), tab_control_(tab_control), canvas_(new QWidget(this)) {
  canvas_->setObjectName(QStringLiteral("canvas"));
}

void TabPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FollowOffset();
}

void TabPage::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FollowOffset();
}

void TabPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FollowOffset();
}

bool TabPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_parent_ &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    FollowOffset();
  }
  return QWidget::eventFilter(watched, event);
}

void TabPage::FollowOffset() {
  if (!tab_control_->isAncestorOf(this)) return;
  if (watched_parent_ != parentWidget()) {
    if (watched_parent_ != nullptr) watched_parent_->removeEventFilter(this);
    watched_parent_ = parentWidget();
    watched_parent_->installEventFilter(this);
  }
  const QPoint offset = mapTo(tab_control_, QPoint(0, 0));
  canvas_->setGeometry(-offset.x(), -offset.y(), tab_control_->width(), tab_control_->height());
}

}  // namespace lt::ui
