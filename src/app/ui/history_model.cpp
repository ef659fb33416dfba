/*
 * A table model that shows draw records (issue, code, time) with headings that are added one
 * column at a time. Each cell reads its text through one field lookup that checks bounds, and
 * colours the code and time cells from the record's code. Rows change by a whole reset, a single
 * insertion or removal, or a field edit. Each change is wrapped in the matching Qt begin/end calls
 * or dataChanged signal so attached views stay in step.
 */
#include "app/ui/history_model.h"

#include "app/ui/qt_text.h"
#include "feed/draw_colours.h"

namespace lt::ui {

namespace {

// Column 0 maps to issue, 1 to code and 2 to time, and anything else gives null. Being a template,
// it serves both the const lookup in Field and the writable one in SetField.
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

HistoryModel::HistoryModel(QObject* parent) : QAbstractTableModel(parent) {}

int HistoryModel::rowCount(const QModelIndex& parent) const {
  // Flat table: a valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
  // Field checks the row and column against the model's bounds, so a stale or out-of-range index
  // gives an empty value for every role.
  const std::string* text = Field(index.row(), index.column());
  if (text == nullptr) {
    return QVariant();
  }
  switch (role) {
    case Qt::DisplayRole:
      return FromGbk(*text);
    case Qt::BackgroundRole: {
      const std::string& code = rows_[static_cast<std::size_t>(index.row())].code;
      // Both backgrounds come from the record's code: a change to the code recolours the time cell
      // as well.
      if (index.column() == 1) return ColourFromValue(DrawCodeColour(code));
      if (index.column() == 2) return ColourFromValue(DrawTimeColour(code));
      return QVariant();
    }
    default:
      return QVariant();
  }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= headings_.size()) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (role == Qt::DisplayRole) return headings_[section];
  if (role == Qt::TextAlignmentRole) {
    const auto it = heading_alignment_.find(section);
    // Columns without a set alignment are left-aligned; vertical centring is always added.
    return int((it == heading_alignment_.end() ? Qt::AlignLeft : it->second) | Qt::AlignVCenter);
  }
  return QVariant();
}

void HistoryModel::SetRows(DrawList rows) {
  // A reset makes attached views drop their selections and reread every row.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void HistoryModel::InsertRecord(int row, DrawRecord record) {
  // `row` equal to rowCount() appends at the end; anything beyond that is ignored.
  if (row < 0 || row > rowCount()) return;
  beginInsertRows(QModelIndex(), row, row);
  rows_.insert(rows_.begin() + row, std::move(record));
  endInsertRows();
}

void HistoryModel::RemoveRecord(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows(QModelIndex(), row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

void HistoryModel::SetField(int row, int field, std::string text) {
  if (row < 0 || row >= rowCount()) return;
  std::string* target = FieldOf(rows_[static_cast<std::size_t>(row)], field);
  // An unknown field index leaves the row untouched and emits nothing.
  if (target == nullptr) return;
  *target = std::move(text);
  // The code decides the colours of the whole row.
  emit dataChanged(index(row, 0), index(row, kFields - 1));
}

const std::string* HistoryModel::Field(int row, int field) const {
  if (row < 0 || row >= rowCount() || field < 0 || field >= columnCount()) return nullptr;
  return FieldOf(rows_[static_cast<std::size_t>(row)], field);
}

void HistoryModel::AppendHeading(const QString& heading) {
  const int column = static_cast<int>(headings_.size());
  // The begin/end pair makes attached views add the new column before its heading is read.
  beginInsertColumns(QModelIndex(), column, column);
  headings_.append(heading);
  endInsertColumns();
}

void HistoryModel::SetHeadingAlignment(int column, Qt::Alignment alignment) {
  if (column < 0 || column >= columnCount()) return;
  heading_alignment_[column] = alignment;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

}  // namespace lt::ui
