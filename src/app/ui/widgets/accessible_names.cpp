#include "app/ui/widgets/accessible_names.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <vector>

namespace lt::ui {

namespace {

bool IsStop(const QWidget* widget) { return (widget->focusPolicy() & Qt::TabFocus) != 0; }

bool Overlap(int a_start, int a_length, int b_start, int b_length) {
  return a_start < b_start + b_length && b_start < a_start + a_length;
}

// True when `a` is read before `b` (both children of one container).
bool ReadBefore(const QRect& a, const QRect& b) {
  if (Overlap(a.x(), a.width(), b.x(), b.width())) return a.y() < b.y();
  if (Overlap(a.y(), a.height(), b.y(), b.height())) return a.x() < b.x();
  return a.y() < b.y();
}

bool TopLeftBefore(const QRect& a, const QRect& b) {
  return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
}

// The child widgets of `container` in reading order. The rule above need not
// be transitive, so each step takes a child no remaining child is read
// before, the upper-left one among several; when every one has such a child
// (a cycle) the upper-left one.
std::vector<QWidget*> ChildrenInReadingOrder(const QWidget* container) {
  std::vector<QWidget*> rest;
  for (QObject* child : container->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget != nullptr && !widget->isWindow()) rest.push_back(widget);
  }
  std::vector<QWidget*> ordered;
  while (!rest.empty()) {
    std::size_t pick = rest.size();
    std::size_t upper_left = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      if (TopLeftBefore(rest[i]->geometry(), rest[upper_left]->geometry())) upper_left = i;
      bool first = true;
      for (std::size_t j = 0; j < rest.size() && first; ++j) {
        first = j == i || !ReadBefore(rest[j]->geometry(), rest[i]->geometry());
      }
      if (first && (pick == rest.size() || TopLeftBefore(rest[i]->geometry(), rest[pick]->geometry()))) {
        pick = i;
      }
    }
    if (pick == rest.size()) pick = upper_left;
    ordered.push_back(rest[pick]);
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  return ordered;
}

void CollectStops(QWidget* container, std::vector<QWidget*>& stops) {
  for (QWidget* child : ChildrenInReadingOrder(container)) {
    if (auto* tabs = qobject_cast<QTabWidget*>(child)) {
      stops.push_back(tabs);
      for (int i = 0; i < tabs->count(); ++i) CollectStops(tabs->widget(i), stops);
    } else if (IsStop(child)) {
      stops.push_back(child);
    } else {
      CollectStops(child, stops);
    }
  }
}

}  // namespace

void NameAfterCaption(QWidget* control, QLabel* caption) {
  caption->setBuddy(control);
  NameControl(control, caption->text());
}

void NameControl(QWidget* control, const QString& name) {
  control->setAccessibleName(name);
  if (auto* combo = qobject_cast<QComboBox*>(control); combo != nullptr && combo->lineEdit() != nullptr) {
    combo->lineEdit()->setAccessibleName(name);
  }
}

void SetTabOrderByPlace(QWidget* window) {
  std::vector<QWidget*> stops;
  CollectStops(window, stops);
  for (std::size_t i = 0; i < stops.size(); ++i) {
    if (auto* box = qobject_cast<QPlainTextEdit*>(stops[i])) box->setTabChangesFocus(true);
    // A table would otherwise keep the tab key for moving between its cells
    // (the arrow keys do that).
    if (auto* view = qobject_cast<QAbstractItemView*>(stops[i])) view->setTabKeyNavigation(false);
    if (i > 0) QWidget::setTabOrder(stops[i - 1], stops[i]);
  }
}

}  // namespace lt::ui
