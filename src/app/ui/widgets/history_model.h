// The draw history behind the grid 表格: one model row per DrawRecord, newest
// first. Model column 0 is the issue, 1 the draw code, 2 the draw time; the
// draw-code and draw-time cells take their background from the draw code.
// Data cells are left-aligned. Only visible cells are ever converted to QString, so tens of thousands of
// rows cost no more than their DrawRecords.
//
// The rows are an immutable HistorySnapshot shared with the draw feed: a load
// swaps the feed's new snapshot in with one model reset, a new draw swaps in
// the snapshot that has it on top as one inserted row. The grid commands that
// change single rows or cells copy the rows first, so a snapshot handed out
// never changes.
#pragma once

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

#include "base/draw_record.h"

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

  const DrawList& Rows() const { return *rows_; }
  // The rows as the snapshot they are; never null.
  const HistorySnapshot& Snapshot() const { return rows_; }
  // Replaces every row in one step (one model reset). Null counts as no rows.
  void SetSnapshot(HistorySnapshot rows);
  void SetRows(DrawList rows);
  // `rows` is the current rows with new draws on top: they become the first
  // model rows and the others move down. Fewer or as many rows are swapped
  // in as by SetSnapshot.
  void InsertNewest(HistorySnapshot rows);
  // Inserts before model row `row` (0 .. size).
  void InsertRecord(int row, DrawRecord record);
  void RemoveRecord(int row);
  // Field 0 issue, 1 code, 2 time. Out of range: nothing happens.
  void SetField(int row, int field, std::string text);
  // The field's text; nullptr outside the rows or fields.
  const std::string* Field(int row, int field) const;

  void AppendHeading(const QString& heading);
  const QStringList& Headings() const { return headings_; }
  // The tooltips of the rows by issue (the archive's conflicts): a row whose
  // issue is named shows its text over every cell.
  void SetIssueTips(std::map<std::string, QString> tips);
  void SetHeadingAlignment(int column, Qt::Alignment alignment);

 private:
  // A private copy of the rows for the commands that change them.
  DrawList& WritableRows();

  HistorySnapshot rows_;
  std::map<std::string, QString> issue_tips_;
  QStringList headings_;
  std::map<int, Qt::Alignment> heading_alignment_;
};

// The items of a list whose texts are GBK (the verification-start list
// 找验证开始组合框), for a combo box: a refill swaps the whole list in with one
// model reset, and only the items a view shows are converted to QString. The
// combo box's own item commands (add, insert, clear, set text) work on it too.
class TextListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit TextListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

  const std::vector<std::string>& Items() const { return items_; }
  // Replaces every item in one step (one model reset).
  void SetItems(std::vector<std::string> items);
  // Inserts before `row` (0 .. size); out of range: nothing happens.
  void InsertItem(int row, std::string text);

 private:
  std::vector<std::string> items_;
};

}  // namespace lt::ui
