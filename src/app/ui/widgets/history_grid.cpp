/*
 * Maps the system's grid coordinates onto a QTableView over a HistoryModel. Grid row r and column
 * c, both counted from 1, become model row r-1 and field c-1. Grid row 0 is the heading row, and
 * column 0 is the vertical header, which holds no text. Every public method shifts the coordinates
 * by one and checks their range before calling the model, and the model checks them again.
 */
#include "app/ui/widgets/history_grid.h"

#include <QHeaderView>

#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/section_header.h"

namespace lt::ui {

HistoryGrid::HistoryGrid(QWidget* parent) : QTableView(parent), model_(new HistoryModel(this)) {
  SectionHeader::InstallOn(this);
  setModel(model_);
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(16);
  verticalHeader()->setDefaultSectionSize(18);
  // Fixed section heights keep every row at 18 pixels whatever its content.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setMinimumSectionSize(0);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
}

void HistoryGrid::InsertColumn(std::string_view heading) {
  model_->AppendHeading(FromGbk(heading));
}

void HistoryGrid::SetColumnWidth(int column, int pixels) {
  if (column < 0 || column >= ColumnCount()) return;
  if (column == 0) {
    // Grid column 0 is the vertical header: a width of 0 or less hides it, and a positive width
    // shows it at that width.
    verticalHeader()->setVisible(pixels > 0);
    verticalHeader()->setFixedWidth(pixels > 0 ? pixels : 0);
    return;
  }
  setColumnWidth(column - 1, pixels);
}

void HistoryGrid::SetAlignment(int first_row, int first_column, int last_row, int last_column,
                               int alignment) {
  // Works only when the row range covers row 0; for example, rows 1..5 change nothing.
  if (first_row > 0 || last_row < 0) return;
  const Qt::Alignment align = alignment == kCentred ? Qt::AlignHCenter
                              : alignment == kRight  ? Qt::AlignRight
                                                     : Qt::AlignLeft;
  // Columns are clipped to 1..ColumnCount()-1. For example, columns 0..9 on a grid with 3 fields
  // set headings 0, 1 and 2.
  const int last = std::min(last_column, ColumnCount() - 1);
  for (int column = std::max(first_column, 1); column <= last; ++column) {
    model_->SetHeadingAlignment(column - 1, align);
  }
}

void HistoryGrid::InsertRow(int before_row) {
  const int rows = model_->rowCount();
  // Example: with 4 model rows, before_row 2 inserts at model row 1, while before_row 0 or 5
  // appends at 4.
  const int at = (before_row < 1 || before_row > rows) ? rows : before_row - 1;
  model_->InsertRecord(at, DrawRecord{});
}

void HistoryGrid::DeleteRow(int row) {
  model_->RemoveRecord(row - 1);
}

void HistoryGrid::SetCell(int row, int column, std::string_view text) {
  // Row 0 holds the headings, column 0 no text of its own.
  if (row < 1 || column < 1) return;
  model_->SetField(row - 1, column - 1, std::string(text));
}

std::optional<std::string> HistoryGrid::Cell(int row, int column) const {
  if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return std::nullopt;
  if (row == 0) {
    // In the heading row, grid column c shows Headings()[c-1], and column 0 is an empty text.
    return column == 0 ? std::string() : ToGbk(model_->Headings()[column - 1]);
  }
  if (column == 0) return std::string();
  const std::string* field = model_->Field(row - 1, column - 1);
  return field != nullptr ? *field : std::string();
}

int HistoryGrid::RowCount() const {
  // The heading row counts only while there are columns, in step with ColumnCount.
  return ColumnCount() == 0 ? 0 : model_->rowCount() + 1;
}

int HistoryGrid::ColumnCount() const {
  const int columns = model_->columnCount();
  return columns == 0 ? 0 : columns + 1;
}

}  // namespace lt::ui
