/*
 * Lists the tracked formulas in a sortable tree, one row per formula, with its settings, its
 * backtest when tracked and its forward figures. Refresh asks the archive binding for rows, which
 * are read on the archive's thread and arrive later in ShowRows. ShowRows keeps them in rows_ and
 * rebuilds every item. Each item stores its index into rows_, so sorting never loses the link, and
 * the context menu reads the current row through it. trackedChanged from the binding triggers
 * Refresh, and the menu's actions call back into use_ or Untrack.
 */
#include "app/ui/track/track_panel.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

#include "app/ui/widgets/qt_text.h"
#include "feed/lottery_catalogue.h"
#include "plan/plan_stats_text.h"
#include "plan/plan_type.h"

namespace lt::ui {

namespace {

// Where a row's index into TrackPanel::Rows is kept.
constexpr int kRowIndexRole = Qt::UserRole;
// What a column sorts by when it is not its text.
constexpr int kSortRole = Qt::UserRole + 1;
// The widest the formula and settings columns start.
constexpr int kWideColumnLimit = 110;

// Sorts by the sort key where a column has one (numbers), else by the text.
class TrackItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // A column compares numerically only when both items hold a sort key in it; otherwise it
  // compares by text. Example: forward counts 10 and 9 order as numbers, where the text "10" would
  // come before "9".
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const QVariant mine = data(column, kSortRole);
    const QVariant theirs = other.data(column, kSortRole);
    if (mine.isValid() && theirs.isValid()) return mine.toDouble() < theirs.toDouble();
    return text(column) < other.text(column);
  }
};

// Falls back to the raw code when the catalogue has no such lottery.
QString LotteryText(const std::string& code) {
  for (const LotteryKind& kind : LotteryCatalogue()) {
    if (kind.code == code) return FromGbk(kind.display_name);
  }
  return FromGbk(code);
}

QString SettingsText(const TrackedKey& key) {
  return Utf8Text(u8"%1 %2，%3期，%4码")
      .arg(FromGbk(PlanTypeCaption(key.type)), FromGbk(key.position))
      .arg(key.periods)
      .arg(key.count);
}

void SetNumber(QTreeWidgetItem* item, int column, const QString& text, double key) {
  item->setText(column, text);
  item->setData(column, kSortRole, key);
}

// -1 when nothing has finished, so such rows sort below every real accuracy (0 to 1). A row
// without a backtest gets -2, below both.
double Accuracy(std::int32_t right, std::int32_t finished) {
  return finished > 0 ? static_cast<double>(right) / finished : -1.0;
}

}  // namespace

TrackPanel::TrackPanel(ArchiveBinding* archive, std::function<void(const TrackedKey&)> use, QWidget* parent)
    : QWidget(parent), archive_(archive), use_(std::move(use)), list_(new QTreeWidget(this)) {
  setObjectName(Utf8Text(u8"跟踪面板"));
  setAccessibleName(Utf8Text(u8"跟踪的公式"));
  list_->setObjectName(Utf8Text(u8"跟踪列表框"));
  list_->setAccessibleName(Utf8Text(u8"跟踪的公式及其前向记录"));
  list_->setAccessibleDescription(
      Utf8Text(u8"每个跟踪的公式一行：开始跟踪之后开出的号码上计划的对错；右键菜单可使用此公式或停止跟踪"));
  list_->setRootIsDecorated(false);
  list_->setSortingEnabled(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHeaderLabels({Utf8Text(u8"彩种"), Utf8Text(u8"公式"), Utf8Text(u8"设置"), Utf8Text(u8"跟踪开始"),
                          Utf8Text(u8"当时回测"), Utf8Text(u8"前向对/错"), Utf8Text(u8"前向准确率"),
                          Utf8Text(u8"随机基准"), Utf8Text(u8"碰巧概率"), Utf8Text(u8"当前计划"),
                          Utf8Text(u8"缺期")});
  // Sorted by the time tracking began, oldest first, by the millisecond key rather than the issue
  // text.
  list_->sortByColumn(kSince, Qt::AscendingOrder);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // A fresh menu for each request, deleted when it closes. None appears without a current row.
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu* menu = MakeRowMenu(list_);
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list_->viewport()->mapToGlobal(at));
  });
  connect(archive_, &ArchiveBinding::trackedChanged, this, &TrackPanel::Refresh);
  Refresh();
}

void TrackPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The list always fills the whole panel.
  list_->setGeometry(rect());
}

void TrackPanel::Refresh() {
  // The rows arrive after this returns, and the panel may be gone by then; the guard makes the
  // callback a no-op in that case.
  QPointer<TrackPanel> self(this);
  archive_->ReadTracked([self](std::vector<TrackedRow> rows) {
    if (self) self->ShowRows(std::move(rows));
  });
}

void TrackPanel::ShowRows(std::vector<TrackedRow> rows) {
  rows_ = std::move(rows);
  // With sorting off, items keep their insertion order while being added; turning it back on sorts
  // once by the current column.
  list_->setSortingEnabled(false);
  list_->clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const TrackedRow& row = rows_[i];
    const TrackedFormula& tracked = row.tracked;
    const PlanStats& forward = row.forward;
    auto* item = new TrackItem(list_);
    // The rows_ index is kept on the lottery column, which is where CurrentRow reads it.
    item->setData(kLottery, kRowIndexRole, static_cast<qulonglong>(i));
    item->setText(kLottery, LotteryText(tracked.key.lottery));
    item->setText(kFormula, FromGbk(tracked.key.formula));
    item->setToolTip(kFormula, FromGbk(tracked.key.formula));
    item->setText(kSettings, SettingsText(tracked.key));
    QString since = FromGbk(tracked.since_issue);
    // The tracking start shows the issue, then its time when one is stored.
    if (!tracked.since_time.empty()) since += QLatin1Char(' ') + FromGbk(tracked.since_time);
    SetNumber(item, kSince, since, static_cast<double>(tracked.tracked_at_ms));
    if (tracked.backtest) {
      const PlanCounts& b = *tracked.backtest;
      SetNumber(item, kBacktest,
                FromGbk(AccuracyPercentText(b.right, b.right + b.wrong)) +
                    Utf8Text(u8"（对%1，错%2）").arg(b.right).arg(b.wrong),
                Accuracy(b.right, b.right + b.wrong));
    } else {
      SetNumber(item, kBacktest, Utf8Text(u8"—"), -2.0);
    }
    SetNumber(item, kForward, Utf8Text(u8"%1/%2").arg(forward.right).arg(forward.wrong), forward.finished());
    SetNumber(item, kForwardAccuracy, FromGbk(AccuracyPercentText(forward.right, forward.finished())),
              Accuracy(forward.right, forward.finished()));
    SetNumber(item, kChance, FromGbk(ChancePercentText(forward.chance)), forward.chance);
    SetNumber(item, kLuck, FromGbk(ProbabilityPercentText(forward.p_value)), forward.p_value);
    // The pending column has no sort key, so it sorts by its text.
    item->setText(kPending, tracked.state.pending.empty() ? Utf8Text(u8"—") : FromGbk(tracked.state.pending));
    QString gaps = Utf8Text(u8"无");
    // Example: three gaps whose first follows issue X read "3处（X之后）". A row with no gaps reads "无"
    // and sorts with key 0.
    if (row.gaps.gaps > 0) {
      gaps = Utf8Text(u8"%1处").arg(row.gaps.gaps);
      if (!row.gaps.first.empty()) {
        gaps += Utf8Text(u8"（%1之后）").arg(FromGbk(row.gaps.first.front().older));
      }
    }
    SetNumber(item, kGaps, gaps, static_cast<double>(row.gaps.gaps));
  }
  list_->setSortingEnabled(true);
  // A long formula is cut short (the whole one is in its tooltip), so the
  // figures stay in sight on the narrow page.
  for (int column = 0; column < kColumnCount; ++column) {
    list_->resizeColumnToContents(column);
    if (column == kFormula || column == kSettings) {
      list_->setColumnWidth(column, std::min(list_->columnWidth(column), kWideColumnLimit));
    }
  }
}

const TrackedRow* TrackPanel::CurrentRow() const {
  const QTreeWidgetItem* item = list_->currentItem();
  if (!item) return nullptr;
  const std::size_t index = item->data(kLottery, kRowIndexRole).toULongLong();
  // An index beyond the current rows yields no row rather than a stale one.
  return index < rows_.size() ? &rows_[index] : nullptr;
}

QMenu* TrackPanel::MakeRowMenu(QWidget* parent) {
  const TrackedRow* row = CurrentRow();
  if (!row) return nullptr;
  auto* menu = new QMenu(parent);
  // The key and id are copied into the actions, so they stay valid if Refresh replaces rows_ while
  // the menu is open. With `this` as their context, the actions go with the panel.
  const TrackedKey key = row->tracked.key;
  const std::int64_t id = row->tracked.id;
  menu->addAction(Utf8Text(u8"使用此公式"), this, [this, key] { use_(key); });
  menu->addAction(Utf8Text(u8"停止跟踪"), this, [this, id] { archive_->Untrack(id); });
  return menu;
}

}  // namespace lt::ui
