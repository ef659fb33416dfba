#include "app/ui/widgets/lottery_list.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "app/ui/widgets/controls.h"

namespace lt::ui {

LotteryList::LotteryList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

QItemSelectionModel::SelectionFlags LotteryList::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
  // A press beside the items leaves the selection as it is.
  if (!index.isValid()) return QItemSelectionModel::NoUpdate;
  const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
  // Ctrl+click and Ctrl+Space would deselect the selected item: the item is
  // chosen instead, like any other.
  if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
  }
  return flags;
}

void LotteryList::mousePressEvent(QMouseEvent* event) {
  QListWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()) != nullptr &&
      Selection(this) >= 0) {
    emit chosen();
  }
}

void LotteryList::keyPressEvent(QKeyEvent* event) {
  const int before = Selection(this);
  QListWidget::keyPressEvent(event);
  const int after = Selection(this);
  if (after < 0) return;
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
      emit chosen();
      return;
    default:
      if (after != before) emit chosen();
  }
}

}  // namespace lt::ui
