#include "app/ui/window_services.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>

#include "app/ui/qt_text.h"

namespace lt::ui {

void QtWindowServices::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
  // A message may carry data from a server or a file: it is shown literally.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

std::optional<std::uint32_t> QtWindowServices::ChooseColour(QWidget* parent, std::uint32_t current) {
  const QColor chosen = QColorDialog::getColor(ColourFromValue(current), parent);
  if (!chosen.isValid()) return std::nullopt;
  return ValueFromColour(chosen);
}

void QtWindowServices::RunModal(QDialog* dialog) {
  if (end_requested_) return;
  dialog->exec();
}

void QtWindowServices::EndProgram(int code) {
  end_requested_ = true;
  exit_code_ = code;
  // Leaves every running event loop, the modal welcome window's included.
  QCoreApplication::exit(code);
}

}  // namespace lt::ui
