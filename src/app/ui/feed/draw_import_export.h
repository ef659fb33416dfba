// The history grid's context menu: import draws from a file, export the
// history as a CSV file, copy the selected rows. The import runs on the draw
// feed's worker (FeedController::StartImport); a refused file is reported in
// a message box and leaves the window as it was.
#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QMenu;
class QWidget;

namespace lt::ui {

class ArchiveBinding;
class FeedPanel;
class WindowServices;

class DrawImportExport : public QObject {
  Q_OBJECT

 public:
  // Gives the feed's grid, the loading label over it and the footer below it
  // the context menu; its dialogs and messages open over the feed's window.
  // The menu turns `archive` on or off through `switch_archive`.
  DrawImportExport(FeedPanel* feed, ArchiveBinding* archive, WindowServices* services,
                   std::function<void(bool on)> switch_archive, QObject* parent);

  // The context menu as the user sees it, owned by the caller.
  QMenu* MakeMenu(QWidget* parent) const;

  // The menu's entries.
  void ImportFile();
  void ExportCsv();
  void CopySelectedRows();

 private:
  void ShowMenu(QWidget* source, const QPoint& at);

  QWidget* Window() const;

  FeedPanel* feed_;
  ArchiveBinding* archive_;
  WindowServices* services_;
  std::function<void(bool on)> switch_archive_;
};

}  // namespace lt::ui
