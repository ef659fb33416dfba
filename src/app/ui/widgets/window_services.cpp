/*
 * Puts the desktop's dialogs behind WindowServices: the base class's file and item pickers answer
 * nothing and its detail message falls back to one joined text, while QtWindowServices opens the
 * Qt dialogs. Cancelling a picker gives an empty optional. EndProgram records the exit code and
 * ends the event loops, after which RunModal opens no more dialogs.
 */
#include "app/ui/widgets/window_services.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include <algorithm>

#include "app/ui/widgets/qt_text.h"

namespace lt::ui {

std::optional<QString> WindowServices::ChooseOpenFile(QWidget*, const QString&, const QStringList&) {
  return std::nullopt;
}

std::optional<WindowServices::SaveChoice> WindowServices::ChooseSaveFile(QWidget*, const QString&,
                                                                         const QStringList&,
                                                                         const QString&) {
  return std::nullopt;
}

std::optional<int> WindowServices::ChooseItem(QWidget*, const QString&, const QString&, const QStringList&) {
  return std::nullopt;
}

std::optional<int> QtWindowServices::ChooseItem(QWidget* parent, const QString& title, const QString& label,
                                                const QStringList& items) {
  bool ok = false;
  const QString item = QInputDialog::getItem(parent, title, label, items, 0, false, &ok);
  if (!ok) return std::nullopt;
  const qsizetype index = items.indexOf(item);
  // With duplicate items, indexOf gives the index of the first equal text.
  if (index < 0) return std::nullopt;
  return static_cast<int>(index);
}

void WindowServices::ShowMessageWithDetail(QWidget* parent, const QString& text, const QString& detail) {
  // The detail goes on a line of its own below the text.
  ShowMessage(parent, text + QLatin1Char('\n') + detail);
}

// Routed through the detail version with an empty detail, so one place builds every message box.
void QtWindowServices::ShowMessage(QWidget* parent, const QString& text) { ShowMessageWithDetail(parent, text, {}); }

void QtWindowServices::ShowMessageWithDetail(QWidget* parent, const QString& text, const QString& detail) {
  QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
  // A message may carry data from a server or a file: it is shown literally.
  box.setTextFormat(Qt::PlainText);
  // The detail is shown literally as well: escaped inside a rich text.
  if (!detail.isEmpty()) {
    // Wrapped in <qt> so the box takes it as rich text; the escaping keeps any markup in the
    // detail literal, and each \n becomes <br> so the lines stay apart.
    box.setInformativeText(QStringLiteral("<qt>") +
                           detail.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
                           QStringLiteral("</qt>"));
  }
  box.exec();
}

std::optional<std::uint32_t> QtWindowServices::ChooseColour(QWidget* parent, std::uint32_t current) {
  const QColor chosen = QColorDialog::getColor(ColourFromValue(current), parent);
  if (!chosen.isValid()) return std::nullopt;
  return ValueFromColour(chosen);
}

void QtWindowServices::RunModal(QDialog* dialog) {
  // QCoreApplication::exit only ends loops already running; a dialog opened after it would run a
  // loop of its own, so none is opened.
  if (end_requested_) return;
  dialog->exec();
}

void QtWindowServices::EndProgram(int code) {
  end_requested_ = true;
  exit_code_ = code;
  // Leaves every running event loop, the modal welcome window's included.
  QCoreApplication::exit(code);
}

std::optional<QString> QtWindowServices::ChooseOpenFile(QWidget* parent, const QString& title,
                                                        const QStringList& filters) {
  // The filters are joined with ;; as QFileDialog expects them; an empty path means the user
  // cancelled.
  const QString path =
      QFileDialog::getOpenFileName(parent, title, QString(), filters.join(QStringLiteral(";;")));
  if (path.isEmpty()) return std::nullopt;
  return path;
}

std::optional<WindowServices::SaveChoice> QtWindowServices::ChooseSaveFile(
    QWidget* parent, const QString& title, const QStringList& filters, const QString& suggested_name) {
  // Starts on the first filter; should the chosen one not be found, indexOf's -1 is clamped to 0.
  // Example: filters {A, B} with B chosen gives index 1.
  QString selected = filters.value(0);
  const QString path =
      QFileDialog::getSaveFileName(parent, title, suggested_name,
                                   filters.join(QStringLiteral(";;")), &selected);
  if (path.isEmpty()) return std::nullopt;
  return SaveChoice{path, std::max<int>(0, static_cast<int>(filters.indexOf(selected)))};
}

QString CannotWriteFileText(const QString& path) { return Utf8Text(u8"无法写入文件：") + path; }

}  // namespace lt::ui
