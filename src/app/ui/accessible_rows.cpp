/*
 * Tells screen readers to recount a view's rows once its model loses rows or columns or is reset.
 * A burst of such model signals in one event-loop pass becomes a single ObjectReorder event on the
 * view, posted after that pass.
 */
#include "app/ui/accessible_rows.h"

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
    // While a queued Announce is pending, later removals are already covered by it; nothing is
    // posted when no assistive technology is active.
    if (pending_ || !QAccessible::isActive()) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] { Announce(); }, Qt::QueuedConnection);
  }

 private:
  void Announce() {
    // Cleared first, so the next removal after this announcement queues a new one.
    pending_ = false;
    if (view_ == nullptr || !QAccessible::isActive()) return;
    QAccessibleEvent event(view_.data(), QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
  }

  QPointer<QAbstractItemView> view_;
  bool pending_ = false;
};

}  // namespace

void AnnounceRowRemovals(QAbstractItemView* view) {
  QAbstractItemModel* model = view->model();
  if (model == nullptr) return;
  // Parented to the view, so the announcer and its connections go when the view does.
  auto* announcer = new RowRemovalAnnouncer(view);
  const auto went = [announcer] { announcer->RowsWent(); };
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, announcer, went);
  QObject::connect(model, &QAbstractItemModel::modelReset, announcer, went);
  QObject::connect(model, &QAbstractItemModel::columnsRemoved, announcer, went);
}

}  // namespace lt::ui
