// The history grid's context menu: import draws from a file, export the
// history as a CSV file, copy the selected rows. The import runs on the draw
// feed's worker (FeedController::StartImport); a refused file is reported in
// a message box and leaves the window as it was.
#pragma once

#include <QObject>
#include <QPoint>

class QMenu;
class QWidget;

namespace lt::ui {

class MainWindow;

class DrawImportExport : public QObject {
  Q_OBJECT

 public:
  // Becomes the window's child; gives the grid, the loading label over it
  // and the footer below it the context menu.
  explicit DrawImportExport(MainWindow* window);

  // The context menu as the user sees it, owned by the caller.
  QMenu* MakeMenu(QWidget* parent) const;

  // The menu's entries.
  void ImportFile();
  void ExportCsv();
  void CopySelectedRows();

 private:
  void ShowMenu(QWidget* source, const QPoint& at);

  MainWindow* window_;
};

}  // namespace lt::ui
