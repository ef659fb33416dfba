// Context menus that take results out of the window: the report box (copy
// the report, save it as a text file in GBK or UTF-8) and the search result
// list (copy its rows).
#pragma once

#include <QObject>
#include <QPoint>

#include <functional>
#include <string>

class QMenu;
class QPlainTextEdit;
class QTreeWidget;
class QWidget;

namespace lt::ui {

class ArchiveBinding;
class WindowServices;

class ReportExport : public QObject {
  Q_OBJECT

 public:
  // The file types the save dialog offers, in this order.
  enum SaveEncoding { kGbk = 0, kUtf8 = 1 };

  // Gives `report_box` and `result_list` their context menus; the save
  // dialog and its messages open over the report box's window. While
  // `archive` is on, the list's menu pins a formula through `track`.
  ReportExport(QPlainTextEdit* report_box, QTreeWidget* result_list, WindowServices* services,
               const ArchiveBinding* archive, std::function<void(const std::string& formula)> track,
               QObject* parent);

  // The context menus as the user sees them, owned by the caller.
  QMenu* MakeReportMenu(QWidget* parent);
  QMenu* MakeResultMenu(QWidget* parent);

  // The menus' entries.
  void CopyReport();
  void SaveReport();
  void CopyResultRows(bool selected_only);

 private:
  QPlainTextEdit* report_box_;
  QTreeWidget* result_list_;
  WindowServices* services_;
  const ArchiveBinding* archive_;
  std::function<void(const std::string& formula)> track_;
};

}  // namespace lt::ui
