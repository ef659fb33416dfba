/*
 * Serves a shared, immutable list of DrawRecords to Qt views as a three-field table, converting a
 * text from GBK only when a view asks for that cell. Changes to the whole list swap the snapshot
 * pointer inside a model reset or a row-insert notification. Edits to one row or one field first
 * copy the list through WritableRows and then notify the views. Headings, their alignments and the
 * tooltips by issue are kept beside the rows. TextListModel does the same on-demand conversion for
 * a flat list of GBK strings, which a combo box changes through the standard row and data calls.
 */
#include "app/ui/widgets/history_model.h"

#include "app/ui/widgets/qt_text.h"
#include "feed/draw_colours.h"

namespace lt::ui {

namespace {

template <typename Record>
auto FieldOf(Record& record, int field) -> decltype(&record.issue) {
  switch (field) {
    case 0: return &record.issue;
    case 1: return &record.code;
    case 2: return &record.time;
    default: return nullptr;
  }
}

}  // namespace

HistoryModel::HistoryModel(QObject* parent)
    : QAbstractTableModel(parent), rows_(std::make_shared<const DrawList>()) {}

int HistoryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_->size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
  // Field checks the row and the column, so an invalid index, whose row is -1, ends here with an
  // empty QVariant.
  const std::string* text = Field(index.row(), index.column());
  if (text == nullptr) {
    return QVariant();
  }
  switch (role) {
    case Qt::DisplayRole:
      return FromGbk(*text);
    case Qt::BackgroundRole: {
      const std::string& code = (*rows_)[static_cast<std::size_t>(index.row())].code;
      // Only the code and time cells get a background, and both colours come from the row's code;
      // the issue cell keeps the view's default.
      if (index.column() == 1) return ColourFromValue(DrawCodeColour(code));
      if (index.column() == 2) return ColourFromValue(DrawTimeColour(code));
      return QVariant();
    }
    case Qt::ToolTipRole: {
      // With no tips the lookup is skipped. Otherwise a row shows the tip for its issue over every
      // cell.
      if (issue_tips_.empty()) return QVariant();
      const auto tip = issue_tips_.find((*rows_)[static_cast<std::size_t>(index.row())].issue);
      return tip == issue_tips_.end() ? QVariant() : QVariant(tip->second);
    }
    default:
      return QVariant();
  }
}

void HistoryModel::SetIssueTips(std::map<std::string, QString> tips) {
  // Tips equal to the current ones change nothing and emit nothing.
  if (tips == issue_tips_) return;
  issue_tips_ = std::move(tips);
  // Only ToolTipRole is announced, over every cell. With no rows there are no valid indexes to
  // name, so nothing is emitted.
  if (!rows_->empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ToolTipRole});
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= headings_.size()) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (role == Qt::DisplayRole) return headings_[section];
  if (role == Qt::TextAlignmentRole) {
    const auto it = heading_alignment_.find(section);
    // A column without an alignment of its own is left-aligned, and every heading is centred
    // vertically.
    return int((it == heading_alignment_.end() ? Qt::AlignLeft : it->second) | Qt::AlignVCenter);
  }
  return QVariant();
}

void HistoryModel::SetSnapshot(HistorySnapshot rows) {
  beginResetModel();
  // A null snapshot becomes an empty list, which keeps rows_ non-null.
  rows_ = rows ? std::move(rows) : std::make_shared<const DrawList>();
  endResetModel();
}

void HistoryModel::SetRows(DrawList rows) {
  SetSnapshot(std::make_shared<const DrawList>(std::move(rows)));
}

void HistoryModel::InsertNewest(HistorySnapshot rows) {
  // A list that did not grow has no new draws on top, so a full reset is used instead.
  if (!rows || rows->size() <= rows_->size()) {
    SetSnapshot(std::move(rows));
    return;
  }
  // Example: 100 rows now and 103 offered gives added = 3, announced as model rows 0..2. The
  // caller must pass the old rows with the new ones on top.
  const int added = static_cast<int>(rows->size() - rows_->size());
  beginInsertRows(QModelIndex(), 0, added - 1);
  rows_ = std::move(rows);
  endInsertRows();
}

DrawList& HistoryModel::WritableRows() {
  // Copies the whole list on every call, so a snapshot that someone else may still hold never
  // changes. The returned reference stays valid while rows_ owns the copy, which is until the next
  // swap or copy.
  auto copy = std::make_shared<DrawList>(*rows_);
  DrawList& writable = *copy;
  rows_ = std::move(copy);
  return writable;
}

void HistoryModel::InsertRecord(int row, DrawRecord record) {
  if (row < 0 || row > rowCount()) return;
  beginInsertRows(QModelIndex(), row, row);
  // The list is changed between beginInsertRows and endInsertRows, the order Qt's model
  // notifications require.
  DrawList& rows = WritableRows();
  rows.insert(rows.begin() + row, std::move(record));
  endInsertRows();
}

void HistoryModel::RemoveRecord(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows(QModelIndex(), row, row);
  DrawList& rows = WritableRows();
  rows.erase(rows.begin() + row);
  endRemoveRows();
}

void HistoryModel::SetField(int row, int field, std::string text) {
  if (row < 0 || row >= rowCount() || field < 0 || field >= kFields) return;
  *FieldOf(WritableRows()[static_cast<std::size_t>(row)], field) = std::move(text);
  // The code decides the colours of the whole row.
  emit dataChanged(index(row, 0), index(row, kFields - 1));
}

const std::string* HistoryModel::Field(int row, int field) const {
  // The field is checked against columnCount, which is the number of headings, so a field past the
  // existing columns reads as absent.
  if (row < 0 || row >= rowCount() || field < 0 || field >= columnCount()) return nullptr;
  return FieldOf((*rows_)[static_cast<std::size_t>(row)], field);
}

void HistoryModel::AppendHeading(const QString& heading) {
  const int column = static_cast<int>(headings_.size());
  // The column-insert notifications bracket the append, so attached views add the column.
  beginInsertColumns(QModelIndex(), column, column);
  headings_.append(heading);
  endInsertColumns();
}

void HistoryModel::SetHeadingAlignment(int column, Qt::Alignment alignment) {
  if (column < 0 || column >= columnCount()) return;
  heading_alignment_[column] = alignment;
  // Lets the header repaint just this column.
  emit headerDataChanged(Qt::Horizontal, column, column);
}

TextListModel::TextListModel(QObject* parent) : QAbstractListModel(parent) {}

int TextListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant TextListModel::data(const QModelIndex& index, int role) const {
  // The text is converted from GBK on every request. Both DisplayRole and EditRole return it, so a
  // combo box's current text reads it too.
  if (!index.isValid() || index.row() >= rowCount()) return QVariant();
  if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
  return FromGbk(items_[static_cast<std::size_t>(index.row())]);
}

bool TextListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= rowCount()) return false;
  if (role != Qt::DisplayRole && role != Qt::EditRole) return false;
  // The text is stored back as GBK; a combo box setting an item's text writes it through this
  // call.
  items_[static_cast<std::size_t>(index.row())] = ToGbk(value.toString());
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

Qt::ItemFlags TextListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Without ItemIsEditable, items change only through calls in code, not by editing in a view.
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

bool TextListModel::insertRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || count < 1 || row < 0 || row > rowCount()) return false;
  beginInsertRows(QModelIndex(), row, row + count - 1);
  // New rows start as empty strings; a combo box adding an item inserts a row and then sets its
  // text through setData.
  items_.insert(items_.begin() + row, static_cast<std::size_t>(count), std::string());
  endInsertRows();
  return true;
}

bool TextListModel::removeRows(int row, int count, const QModelIndex& parent) {
  // row + count must not pass the end. For example, with 5 items, row 3 and count 2 remove items 3
  // and 4, while count 3 fails.
  if (parent.isValid() || count < 1 || row < 0 || row + count > rowCount()) return false;
  beginRemoveRows(QModelIndex(), row, row + count - 1);
  items_.erase(items_.begin() + row, items_.begin() + row + count);
  endRemoveRows();
  return true;
}

void TextListModel::SetItems(std::vector<std::string> items) {
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
}

void TextListModel::InsertItem(int row, std::string text) {
  // Unlike insertRows, this inserts one item together with its text in a single step.
  if (row < 0 || row > rowCount()) return;
  beginInsertRows(QModelIndex(), row, row);
  items_.insert(items_.begin() + row, std::move(text));
  endInsertRows();
}

}  // namespace lt::ui
