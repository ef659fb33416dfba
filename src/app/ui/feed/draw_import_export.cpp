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
#include <utility>
#include <vector>

#include "app/ui/feed/feed_panel.h"
#include "app/ui/track/archive_binding.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/window_services.h"
#include "feed/draw_csv.h"
#include "feed/file_bytes.h"
#include "feed/lottery_catalogue.h"

namespace lt::ui {

namespace {

std::filesystem::path PathOf(const QString& file) {
  return std::filesystem::path(file.toStdU16String());
}

}  // namespace

DrawImportExport::DrawImportExport(FeedPanel* feed, ArchiveBinding* archive, WindowServices* services,
                                   std::function<void(bool on)> switch_archive, QObject* parent)
    : QObject(parent), feed_(feed), archive_(archive), services_(services), switch_archive_(std::move(switch_archive)) {
  setObjectName(QStringLiteral("DrawImportExport"));
  // Several rows can be picked for copying.
  feed_->Grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The menu opens on the grid, on the loading label over it and on the
  // footer below it (reload link and record count).
  for (QWidget* source : feed_->GridMenuSources()) {
    source->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(source, &QWidget::customContextMenuRequested, this,
            [this, source](const QPoint& at) { ShowMenu(source, at); });
  }
}

QWidget* DrawImportExport::Window() const { return feed_->window(); }

QMenu* DrawImportExport::MakeMenu(QWidget* parent) const {
  auto* menu = new QMenu(parent);
  const HistoryGrid* grid = feed_->Grid();
  menu->addAction(Utf8Text(u8"导入开奖记录…"), this, &DrawImportExport::ImportFile);
  QAction* export_csv = menu->addAction(Utf8Text(u8"导出为CSV文件…"), this, &DrawImportExport::ExportCsv);
  QAction* copy = menu->addAction(Utf8Text(u8"复制选中行"), this, &DrawImportExport::CopySelectedRows);
  const bool has_rows = !feed_->Feed().History()->empty();
  export_csv->setEnabled(has_rows);
  copy->setEnabled(has_rows && grid->isVisible() && grid->selectionModel()->hasSelection());
  // The local draw archive beside the settings file; one named on the
  // command line is for that run only and has no entry.
  if (!archive_->ForThisRun()) {
    menu->addSeparator();
    if (archive_->IsOn()) {
      menu->addAction(Utf8Text(u8"关闭本地存档"), this, [this] { switch_archive_(false); });
    } else {
      menu->addAction(Utf8Text(u8"开启本地存档"), this, [this] { switch_archive_(true); });
    }
  }
  return menu;
}

void DrawImportExport::ShowMenu(QWidget* source, const QPoint& at) {
  QMenu* menu = MakeMenu(source);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(source->mapToGlobal(at));
}

void DrawImportExport::ImportFile() {
  WindowServices* services = services_;
  const std::optional<QString> file = services->ChooseOpenFile(
      Window(), Utf8Text(u8"导入开奖记录"),
      {Utf8Text(u8"开奖记录 (*.csv *.txt *.tsv *.json)"), Utf8Text(u8"所有文件 (*)")});
  if (!file) return;
  // With the archive on the draws are kept under the lottery the user names;
  // without a name nothing is imported.
  ArchiveBinding* archive = archive_;
  std::function<void(const DrawList&)> on_imported;
  if (archive->IsOn()) {
    QStringList names;
    std::vector<std::string> codes;
    for (const LotteryKind& kind : LotteryCatalogue()) {
      names << FromGbk(kind.display_name);
      codes.push_back(kind.code);
    }
    const std::optional<int> picked = services->ChooseItem(
        Window(), Utf8Text(u8"导入开奖记录"), Utf8Text(u8"这些开奖记录属于哪个彩种？（存入本地存档）"), names);
    if (!picked || *picked < 0 || static_cast<std::size_t>(*picked) >= codes.size()) return;
    QPointer<ArchiveBinding> guarded(archive);
    on_imported = [guarded, code = codes[static_cast<std::size_t>(*picked)]](const DrawList& draws) {
      if (guarded) guarded->TakeImport(code, draws);
    };
  }
  QPointer<QWidget> window(Window());
  feed_->Feed().StartImport(
      PathOf(*file),
      [window, services, name = QFileInfo(*file).fileName()](const std::string& message) {
        if (!window) return;
        services->ShowMessage(
            window, Utf8Text(u8"无法导入开奖记录“") + name + Utf8Text(u8"”：\n") + FromGbk(message));
      },
      std::move(on_imported));
}

void DrawImportExport::ExportCsv() {
  const HistorySnapshot history = feed_->Feed().History();
  if (history->empty()) return;
  WindowServices* services = services_;
  const std::optional<WindowServices::SaveChoice> choice =
      services->ChooseSaveFile(Window(), Utf8Text(u8"导出开奖记录"), {Utf8Text(u8"CSV文件 (*.csv)")},
                               Utf8Text(u8"开奖记录.csv"));
  if (!choice) return;
  QString path = choice->path;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
  if (!WriteFileBytes(PathOf(path), DrawsToCsv(*history))) {
    services->ShowMessage(Window(), CannotWriteFileText(path));
  }
}

void DrawImportExport::CopySelectedRows() {
  const HistoryGrid* grid = feed_->Grid();
  QModelIndexList rows = grid->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  const DrawList& all = grid->Model()->Rows();
  DrawList selected;
  for (const QModelIndex& row : rows) {
    if (row.row() >= 0 && static_cast<std::size_t>(row.row()) < all.size()) {
      selected.push_back(all[static_cast<std::size_t>(row.row())]);
    }
  }
  QGuiApplication::clipboard()->setText(ToWidgetLines(FromGbk(DrawsToTabText(selected))));
}

}  // namespace lt::ui
