// The grid 表格 in the terms the rest of the system uses: row 0 is the fixed
// header row (the view's horizontal header), column 0 the fixed row-header
// column (the view's hidden vertical header), rows 1..N are the model's rows
// and columns 1..3 its fields. Texts are GBK.
#pragma once

#include <QTableView>

#include <optional>
#include <string>
#include <string_view>

#include "app/ui/widgets/history_model.h"

namespace lt::ui {

class HistoryGrid : public QTableView {
  Q_OBJECT

 public:
  enum Alignment { kCentred = 2, kRight = 3 };  // anything else: left

  explicit HistoryGrid(QWidget* parent = nullptr);

  HistoryModel* Model() const { return model_; }

  // Appends a column; the first one also brings the fixed row 0 and column 0,
  // so it becomes column 1.
  void InsertColumn(std::string_view heading);
  void SetColumnWidth(int column, int pixels);
  // Cut to the existing cells. Only row 0, the header, takes an alignment;
  // the draw cells stay left-aligned.
  void SetAlignment(int first_row, int first_column, int last_row, int last_column, int alignment);
  // Appends a row at the end (before_row < 1) or inserts before row
  // `before_row` (1 .. row count).
  void InsertRow(int before_row = -1);
  void DeleteRow(int row);
  void SetCell(int row, int column, std::string_view text);
  // The cell's text; nothing for a cell outside the grid.
  std::optional<std::string> Cell(int row, int column) const;
  // Row 0 included; 0 while the grid has no columns.
  int RowCount() const;
  int ColumnCount() const;

 private:
  HistoryModel* model_;
};

}  // namespace lt::ui
