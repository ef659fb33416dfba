/*
 * Gives the report box and the search result list their own right-click menus and carries out the
 * menus' entries. The constructor switches both widgets to custom context menus. On each request
 * it builds a fresh menu through MakeReportMenu or MakeResultMenu and pops it up at the click
 * point, mapped to screen coordinates. The entries copy the report or result rows to the
 * clipboard, save the report as a text file, or, with the archive on, pass the current row's
 * formula to the window for tracking.
 */
#include "app/ui/main/report_export.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QTreeWidgetItem>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <filesystem>
#include <string>
#include <string_view>

#include "app/ui/main/main_window.h"
#include "app/ui/track/archive_binding.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/window_services.h"
#include "base/gbk.h"
#include "base/spreadsheet_cell.h"
#include "feed/file_bytes.h"

namespace lt::ui {

namespace {

void Popup(QMenu* menu, QWidget* source, const QPoint& at) {
  // A menu is built anew on every request, so each one is deleted when it closes; repeated
  // right-clicks leave no menus behind.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(source->mapToGlobal(at));
}

// A cell as it goes to the clipboard for a spreadsheet: with a leading
// apostrophe when a spreadsheet would take it for a formula.
QString SpreadsheetSafe(const QString& cell) {
  const QByteArray bytes = cell.toUtf8();
  // The guard check works on bytes, so the cell is tested in its UTF-8 form; apart from the added
  // apostrophe, the cell is returned as it came.
  return NeedsSpreadsheetGuard(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
             ? QLatin1Char('\'') + cell
             : cell;
}

}  // namespace

ReportExport::ReportExport(MainWindow* window) : QObject(window), window_(window) {
  setObjectName(QStringLiteral("ReportExport"));
  const MainControls& c = window_->Controls();
  c.report_box->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(c.report_box, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) {
            QWidget* box = window_->Controls().report_box;
            Popup(MakeReportMenu(box), box, at);
          });
  c.result_list->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(c.result_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QTreeWidget* list = window_->Controls().result_list;
    // The result list reports click positions in its viewport's coordinates, so it is mapped
    // through the viewport. Mapping through the list itself would shift the menu by the header's
    // height.
    Popup(MakeResultMenu(list), list->viewport(), at);
  });
}

QMenu* ReportExport::MakeReportMenu(QWidget* parent) {
  // The box's own entries first, in the window's language.
  QPlainTextEdit* box = window_->Controls().report_box;
  auto* menu = new QMenu(parent);
  QAction* copy_selection = menu->addAction(Utf8Text(u8"复制选中文字"), box, &QPlainTextEdit::copy);
  // The enabled states are fixed when the menu is built. A selection made while the menu is open
  // does not change them.
  copy_selection->setEnabled(box->textCursor().hasSelection());
  menu->addAction(Utf8Text(u8"全选"), box, &QPlainTextEdit::selectAll);
  menu->addSeparator();
  menu->addAction(Utf8Text(u8"复制报告"), this, &ReportExport::CopyReport);
  menu->addAction(Utf8Text(u8"另存为文本文件…"), this, &ReportExport::SaveReport);
  return menu;
}

QMenu* ReportExport::MakeResultMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  const QTreeWidget* list = window_->Controls().result_list;
  QAction* selected = menu->addAction(Utf8Text(u8"复制选中行"), this, [this] { CopyResultRows(true); });
  QAction* all = menu->addAction(Utf8Text(u8"复制全部行"), this, [this] { CopyResultRows(false); });
  selected->setEnabled(!list->selectedItems().isEmpty());
  all->setEnabled(list->topLevelItemCount() > 0);
  // With the archive on, the formula of the current row can be pinned: its
  // forward record starts at the newest draw.
  if (window_->Archive()->IsOn()) {
    menu->addSeparator();
    const QTreeWidgetItem* current = list->currentItem();
    QAction* track = menu->addAction(Utf8Text(u8"跟踪此公式"), this, [this] {
      // The current item is looked up again when the entry is chosen, so no item pointer is held
      // while the menu is open. The formula in column 0 is passed on in GBK.
      const QTreeWidgetItem* item = window_->Controls().result_list->currentItem();
      if (item) window_->TrackFormula(ToGbk(item->text(0)));
    });
    track->setEnabled(current != nullptr);
  }
  return menu;
}

void ReportExport::CopyReport() {
  QGuiApplication::clipboard()->setText(window_->Controls().report_box->toPlainText());
}

void ReportExport::SaveReport() {
  WindowServices* services = window_->Services();
  const std::optional<WindowServices::SaveChoice> choice = services->ChooseSaveFile(
      window_, Utf8Text(u8"保存计划报告"),
      {Utf8Text(u8"文本文件，GBK编码 (*.txt)"), Utf8Text(u8"文本文件，UTF-8编码 (*.txt)")},
      Utf8Text(u8"计划报告.txt"));
  if (!choice) return;
  QString path = choice->path;
  // A name without a suffix gets ".txt": "plan" becomes "plan.txt", while "plan.bak" is kept as it
  // is.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".txt");
  // The report as the box holds it, lines ended by CR LF.
  const std::string report = Text(window_->Controls().report_box);
  // The box's text comes out in GBK, so the GBK choice writes it unchanged and only the UTF-8
  // choice converts it. The filter index is compared with kUtf8, which is the second filter
  // offered.
  const std::string bytes = choice->filter == kUtf8 ? Utf8FromGbk(report) : report;
  if (!WriteFileBytes(std::filesystem::path(path.toStdU16String()), bytes)) {
    // A failed write only shows a message naming the path; nothing is retried.
    services->ShowMessage(window_, CannotWriteFileText(path));
  }
}

void ReportExport::CopyResultRows(bool selected_only) {
  const QTreeWidget* list = window_->Controls().result_list;
  QStringList lines;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list->topLevelItem(i);
    if (selected_only && !item->isSelected()) continue;
    QStringList cells;
    // Each cell is guarded, cells are joined by tabs, and rows by newlines with a final newline.
    // Two rows of three columns become "a\tb\tc\nd\te\tf\n".
    for (int column = 0; column < list->columnCount(); ++column) cells << SpreadsheetSafe(item->text(column));
    lines << cells.join(QLatin1Char('\t'));
  }
  // When no row qualifies, the clipboard is left as it was rather than cleared.
  if (lines.isEmpty()) return;
  QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

}  // namespace lt::ui
