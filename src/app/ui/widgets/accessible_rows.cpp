#include "app/ui/widgets/accessible_rows.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAccessible>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace lt::ui {
namespace {

// Lives as a child of the view; posts at most one announcement at a time.
class RowRemovalAnnouncer : public QObject {
 public:
  explicit RowRemovalAnnouncer(QAbstractItemView* view) : QObject(view), view_(view) {}

  void RowsWent() {
    if (pending_ || !QAccessible::isActive()) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] { Announce(); }, Qt::QueuedConnection);
  }

 private:
  // Announced as its first child being created: the bridge to the desktop's
  // accessibility bus sends that as children-changed on the view itself,
  // with the view's new child count. (Qt's own "children reordered" notice
  // goes out with a signature readers reject, and lists every child.) The
  // first child is the header's first cell or the first row, so a list left
  // empty (no children at all) has none to name and is not announced.
  void Announce() {
    pending_ = false;
    if (view_ == nullptr || !QAccessible::isActive()) return;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view_.data());
    if (face == nullptr || face->childCount() == 0) return;
    QAccessibleEvent event(view_.data(), QAccessible::ObjectCreated);
    event.setChild(0);
    QAccessible::updateAccessibility(&event);
  }

  QPointer<QAbstractItemView> view_;
  bool pending_ = false;
};

}  // namespace

void AnnounceRowRemovals(QAbstractItemView* view) {
  QAbstractItemModel* model = view->model();
  if (model == nullptr) return;
  auto* announcer = new RowRemovalAnnouncer(view);
  const auto went = [announcer] { announcer->RowsWent(); };
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, announcer, went);
  QObject::connect(model, &QAbstractItemModel::modelReset, announcer, went);
  QObject::connect(model, &QAbstractItemModel::columnsRemoved, announcer, went);
}

}  // namespace lt::ui
