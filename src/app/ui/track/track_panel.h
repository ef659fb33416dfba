// The 跟踪 page: one row per tracked formula with its forward record (the
// plans made from draws that came after it was put in use or pinned), read
// from the archive whenever the records change. Sortable by any column; a
// row's context menu puts the formula in use again or stops tracking it.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "app/ui/track/archive_binding.h"

class QMenu;
class QTreeWidget;

namespace lt::ui {

class TrackPanel : public QWidget {
  Q_OBJECT

 public:
  // The column order of the list.
  enum Column {
    kLottery, kFormula, kSettings, kSince, kBacktest, kForward, kForwardAccuracy, kChance, kLuck, kPending,
    kGaps, kColumnCount
  };

  // `use` puts a tracked formula in use (its settings and formula).
  TrackPanel(ArchiveBinding* archive, std::function<void(const TrackedKey&)> use, QWidget* parent = nullptr);

  QTreeWidget* List() const { return list_; }
  // The rows as the archive gave them last, in the archive's order.
  const std::vector<TrackedRow>& Rows() const { return rows_; }
  // Reads the rows again from the archive.
  void Refresh();
  // The context menu of the list's current row (owned by the caller); none
  // without a current row.
  QMenu* MakeRowMenu(QWidget* parent);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowRows(std::vector<TrackedRow> rows);
  const TrackedRow* CurrentRow() const;

  ArchiveBinding* archive_;
  std::function<void(const TrackedKey&)> use_;
  QTreeWidget* list_;
  std::vector<TrackedRow> rows_;
};

}  // namespace lt::ui
