/*
 * Gives the history grid, the loading label over it and the footer below it one context menu for
 * importing draws from a file, exporting the history as CSV, copying selected rows and turning the
 * local archive on or off. Each right-click builds a fresh menu from the current state, so entries
 * are enabled or left out as that state stands then. Import hands the file to the feed controller
 * with an error callback and, when the archive is on, a callback that stores the draws under the
 * lottery the user picks. Export and copy read the feed's current history snapshot and the grid
 * model's rows.
 */
#include "app/ui/feed/draw_import_export.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/main/main_window.h"
#include "app/ui/track/archive_binding.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/window_services.h"
#include "feed/draw_csv.h"
#include "feed/file_bytes.h"
#include "feed/lottery_catalogue.h"

namespace lt::ui {

namespace {

// Built from the UTF-16 text rather than a narrow local-encoding string, so any character in the
// chosen file name reaches the file system unchanged.
std::filesystem::path PathOf(const QString& file) {
  return std::filesystem::path(file.toStdU16String());
}

}  // namespace

DrawImportExport::DrawImportExport(MainWindow* window) : QObject(window), window_(window) {
  setObjectName(QStringLiteral("DrawImportExport"));
  const MainControls& c = window_->Controls();
  // Several rows can be picked for copying.
  c.grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The menu opens on the grid, on the loading label over it and on the
  // footer below it (reload link and record count).
  for (QWidget* source : {static_cast<QWidget*>(c.grid), static_cast<QWidget*>(c.loading_label),
                          static_cast<QWidget*>(c.grid_footer)}) {
    source->setContextMenuPolicy(Qt::CustomContextMenu);
    // The widget is captured because `at` is in its coordinates and the menu is parented to it.
    connect(source, &QWidget::customContextMenuRequested, this,
            [this, source](const QPoint& at) { ShowMenu(source, at); });
  }
}

QMenu* DrawImportExport::MakeMenu(QWidget* parent) const {
  auto* menu = new QMenu(parent);
  const MainControls& c = window_->Controls();
  menu->addAction(Utf8Text(u8"导入开奖记录…"), this, &DrawImportExport::ImportFile);
  QAction* export_csv = menu->addAction(Utf8Text(u8"导出为CSV文件…"), this, &DrawImportExport::ExportCsv);
  QAction* copy = menu->addAction(Utf8Text(u8"复制选中行"), this, &DrawImportExport::CopySelectedRows);
  const bool has_rows = !window_->Feed().History()->empty();
  export_csv->setEnabled(has_rows);
  // The grid is hidden while a load shows its notice, so a selection left in it then is not
  // offered for copying.
  copy->setEnabled(has_rows && c.grid->isVisible() && c.grid->selectionModel()->hasSelection());
  // The local draw archive beside the settings file; one named on the
  // command line is for that run only and has no entry.
  ArchiveBinding* archive = window_->Archive();
  if (!archive->ForThisRun()) {
    menu->addSeparator();
    if (archive->IsOn()) {
      menu->addAction(Utf8Text(u8"关闭本地存档"), window_, &MainWindow::TurnArchiveOff);
    } else {
      menu->addAction(Utf8Text(u8"开启本地存档"), window_, &MainWindow::TurnArchiveOn);
    }
  }
  return menu;
}

void DrawImportExport::ShowMenu(QWidget* source, const QPoint& at) {
  QMenu* menu = MakeMenu(source);
  // MakeMenu hands ownership to the caller and popup returns at once, so the menu deletes itself
  // when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(source->mapToGlobal(at));
}

void DrawImportExport::ImportFile() {
  WindowServices* services = window_->Services();
  const std::optional<QString> file = services->ChooseOpenFile(
      window_, Utf8Text(u8"导入开奖记录"),
      {Utf8Text(u8"开奖记录 (*.csv *.txt *.tsv *.json)"), Utf8Text(u8"所有文件 (*)")});
  if (!file) return;
  // With the archive on the draws are kept under the lottery the user names;
  // without a name nothing is imported.
  ArchiveBinding* archive = window_->Archive();
  std::function<void(const DrawList&)> on_imported;
  if (archive->IsOn()) {
    QStringList names;
    std::vector<std::string> codes;
    // Names and codes are filled in the same order, so the picked index selects the matching code.
    for (const LotteryKind& kind : LotteryCatalogue()) {
      names << FromGbk(kind.display_name);
      codes.push_back(kind.code);
    }
    const std::optional<int> picked = services->ChooseItem(
        window_, Utf8Text(u8"导入开奖记录"), Utf8Text(u8"这些开奖记录属于哪个彩种？（存入本地存档）"), names);
    if (!picked || *picked < 0 || static_cast<std::size_t>(*picked) >= codes.size()) return;
    // The import finishes later on the feed's worker; the guard drops the result if the archive
    // binding has been destroyed by then.
    QPointer<ArchiveBinding> guarded(archive);
    on_imported = [guarded, code = codes[static_cast<std::size_t>(*picked)]](const DrawList& draws) {
      if (guarded) guarded->TakeImport(code, draws);
    };
  }
  MainWindow* window = window_;
  window_->Feed().StartImport(
      PathOf(*file),
      [window, name = QFileInfo(*file).fileName()](const std::string& message) {
        window->Services()->ShowMessage(
            window, Utf8Text(u8"无法导入开奖记录“") + name + Utf8Text(u8"”：\n") + FromGbk(message));
      },
      std::move(on_imported));
}

void DrawImportExport::ExportCsv() {
  const HistorySnapshot history = window_->Feed().History();
  // Checked again because the method is public and can be called without the menu's enabled state.
  if (history->empty()) return;
  WindowServices* services = window_->Services();
  const std::optional<WindowServices::SaveChoice> choice =
      services->ChooseSaveFile(window_, Utf8Text(u8"导出开奖记录"), {Utf8Text(u8"CSV文件 (*.csv)")},
                               Utf8Text(u8"开奖记录.csv"));
  if (!choice) return;
  QString path = choice->path;
  // A suffix is added only when there is none: "draws" becomes "draws.csv", while "draws.txt" is
  // kept.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
  if (!WriteFileBytes(PathOf(path), DrawsToCsv(*history))) {
    services->ShowMessage(window_, CannotWriteFileText(path));
  }
}

void DrawImportExport::CopySelectedRows() {
  const HistoryGrid* grid = window_->Controls().grid;
  QModelIndexList rows = grid->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  // selectedRows lists rows in the order they were picked; sorting makes the copied text follow
  // the grid from top to bottom.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  const DrawList& all = grid->Model()->Rows();
  DrawList selected;
  for (const QModelIndex& row : rows) {
    // Indexes past the model's current rows are skipped rather than read.
    if (row.row() >= 0 && static_cast<std::size_t>(row.row()) < all.size()) {
      selected.push_back(all[static_cast<std::size_t>(row.row())]);
    }
  }
  QGuiApplication::clipboard()->setText(ToWidgetLines(FromGbk(DrawsToTabText(selected))));
}

}  // namespace lt::ui
