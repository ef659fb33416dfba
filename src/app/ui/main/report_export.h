// Context menus that take results out of the window: the report box (copy
// the report, save it as a text file in GBK or UTF-8) and the search result
// list (copy its rows).
#pragma once

#include <QObject>
#include <QPoint>

class QMenu;
class QWidget;

namespace lt::ui {

class MainWindow;

class ReportExport : public QObject {
  Q_OBJECT

 public:
  // The file types the save dialog offers, in this order.
  enum SaveEncoding { kGbk = 0, kUtf8 = 1 };

  // Becomes the window's child; gives the report box and the result list
  // their context menus.
  explicit ReportExport(MainWindow* window);

  // The context menus as the user sees them, owned by the caller.
  QMenu* MakeReportMenu(QWidget* parent);
  QMenu* MakeResultMenu(QWidget* parent);

  // The menus' entries.
  void CopyReport();
  void SaveReport();
  void CopyResultRows(bool selected_only);

 private:
  MainWindow* window_;
};

}  // namespace lt::ui
