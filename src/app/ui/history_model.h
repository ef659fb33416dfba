// The draw history behind the grid 表格: one model row per DrawRecord, newest
// first. Model column 0 is the issue, 1 the draw code, 2 the draw time; the
// draw-code and draw-time cells take their background from the draw code.
// Data cells are left-aligned. Only visible cells are ever converted to QString, so tens of thousands of
// rows cost no more than their DrawRecords.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <map>
#include <string>

#include "feed/draw_record.h"

namespace lt::ui {

class HistoryModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kFields = 3;  // issue, code, time

  explicit HistoryModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  const DrawList& Rows() const { return rows_; }
  // Replaces every row in one step.
  void SetRows(DrawList rows);
  // Inserts before model row `row` (0 .. size).
  void InsertRecord(int row, DrawRecord record);
  void RemoveRecord(int row);
  // Field 0 issue, 1 code, 2 time. Out of range: nothing happens.
  void SetField(int row, int field, std::string text);
  // The field's text; nullptr outside the rows or fields.
  const std::string* Field(int row, int field) const;

  void AppendHeading(const QString& heading);
  const QStringList& Headings() const { return headings_; }
  void SetHeadingAlignment(int column, Qt::Alignment alignment);

 private:
  DrawList rows_;
  QStringList headings_;
  std::map<int, Qt::Alignment> heading_alignment_;
};

}  // namespace lt::ui
