/*
 * Thin free functions that carry the system's GBK strings and Windows colour values to and from Qt
 * widgets, converting with the helpers of qt_text.h. Each reader converts the widget's QString to
 * GBK, and each writer converts from GBK before handing the text to Qt. Multi-line boxes also pass
 * through the line-break converters. Readers that take an index check its range first and return
 * the empty text when it is out of range. The two select-by-text functions share one
 * case-insensitive prefix search and block signals while they select.
 */
#include "app/ui/widgets/controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

#include "app/ui/widgets/qt_text.h"

namespace lt::ui {

std::string Caption(const QLabel* label) { return ToGbk(label->text()); }
void SetCaption(QLabel* label, std::string_view text) { label->setText(FromGbk(text)); }
std::string WindowCaption(const QWidget* window) { return ToGbk(window->windowTitle()); }
void SetWindowCaption(QWidget* window, std::string_view text) {
  window->setWindowTitle(FromGbk(text));
}

std::string Text(const QLineEdit* box) { return ToGbk(box->text()); }
void SetText(QLineEdit* box, std::string_view text) {
  box->setText(FromGbk(text));
  box->setCursorPosition(0);  // show the beginning of a text longer than the box
}

std::string Text(const QPlainTextEdit* box) {
  // FromWidgetLines turns the widget's line breaks back into the "\r\n" breaks the system's texts
  // keep, and the GBK conversion comes after that.
  return ToGbk(FromWidgetLines(box->toPlainText()));
}

void SetText(QPlainTextEdit* box, std::string_view text) {
  box->setPlainText(ToWidgetLines(FromGbk(text)));
}

void AppendText(QPlainTextEdit* box, std::string_view text) {
  // appendPlainText would start a new paragraph; the text goes at the very end.
  QTextCursor cursor(box->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(ToWidgetLines(FromGbk(text)));
}

std::uint32_t TextColour(const QWidget* box) {
  // Reads the colour of the current group's Text role; SetTextColour writes one colour to every
  // group, so a value set there reads back here.
  return ValueFromColour(box->palette().color(QPalette::Text));
}

void SetTextColour(QWidget* box, std::uint32_t colour) {
  QPalette palette = box->palette();
  const QColor qt_colour = ColourFromValue(colour);
  // Every colour group gets the colour, so it still holds while the window is inactive or the box
  // is disabled. Text and WindowText are both set, so edit boxes and labels alike take it.
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Text, qt_colour);
    palette.setColor(group, QPalette::WindowText, qt_colour);
  }
  box->setPalette(palette);
}

bool Checked(const QRadioButton* button) { return button->isChecked(); }
void SetChecked(QRadioButton* button, bool checked) { button->setChecked(checked); }

// An inactive timer reads as period 0, which matches SetPeriod, where 0 or less stops the timer.
int Period(const QTimer* timer) { return timer->isActive() ? timer->interval() : 0; }

void SetPeriod(QTimer* timer, int milliseconds) {
  if (milliseconds <= 0) {
    timer->stop();
    return;
  }
  timer->start(milliseconds);
}

void ClearItems(QComboBox* box) { box->clear(); }
void AddItem(QComboBox* box, std::string_view text) { box->addItem(FromGbk(text)); }

void InsertItem(QComboBox* box, int position, std::string_view text) {
  box->insertItem(position, FromGbk(text));
}

int ItemCount(const QComboBox* box) { return box->count(); }

std::string ItemText(const QComboBox* box, int index) {
  // Checked here so that any bad index gives an empty std::string.
  if (index < 0 || index >= box->count()) return {};
  return ToGbk(box->itemText(index));
}

int Selection(const QComboBox* box) { return box->currentIndex(); }

void SetSelection(QComboBox* box, int index) {
  // -1 is accepted and clears the selection; any other index out of range leaves the selection
  // unchanged.
  if (index < -1 || index >= box->count()) return;
  box->setCurrentIndex(index);
}

std::string EditText(const QComboBox* box) { return ToGbk(box->currentText()); }

void SetEditText(QComboBox* box, std::string_view text) {
  // A box without an edit field ignores the call; its edit text stays the text of the selected
  // item.
  if (box->isEditable()) box->setEditText(FromGbk(text));
}

namespace {

template <typename TextAt>
int FirstStartingWith(int count, const QString& prefix, TextAt text_at) {
  for (int i = 0; i < count; ++i) {
    if (text_at(i).startsWith(prefix, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

}  // namespace

bool SelectByText(QComboBox* box, std::string_view text) {
  const int index = FirstStartingWith(box->count(), FromGbk(text),
                                      [box](int i) { return box->itemText(i); });
  if (index < 0) return false;
  // Blocks the box's signals only for this one change, so no selection event reaches listeners.
  const QSignalBlocker quiet(box);
  box->setCurrentIndex(index);
  return true;
}

bool SelectByText(QListWidget* list, std::string_view text) {
  const int index = FirstStartingWith(list->count(), FromGbk(text),
                                      [list](int i) { return list->item(i)->text(); });
  if (index < 0) return false;
  const QSignalBlocker quiet(list);
  list->setCurrentRow(index);
  // The blocked signals also kept the view from repainting the selection.
  list->viewport()->update();
  return true;
}

int ItemCount(const QListWidget* list) { return list->count(); }

int Selection(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  // A list can have a current item that is not selected; only a selected current item counts, and
  // otherwise the result is -1.
  return item != nullptr && item->isSelected() ? list->row(item) : -1;
}

std::string ItemText(const QListWidget* list, int index) {
  const QListWidgetItem* item = list->item(index);
  return item != nullptr ? ToGbk(item->text()) : std::string();
}

void DeleteAllItems(QTreeWidget* view) { view->clear(); }

int InsertItem(QTreeWidget* view, std::string_view text, int position) {
  const int count = view->topLevelItemCount();
  // Example: with 5 items, position 7 or -1 appends at 5, and position 2 inserts at 2.
  const int at = (position < 0 || position > count) ? count : position;
  // The view takes ownership of the new item when it is inserted.
  auto* item = new QTreeWidgetItem(QStringList{FromGbk(text)});
  view->insertTopLevelItem(at, item);
  return at;
}

void SetItemText(QTreeWidget* view, int item, int column, std::string_view text) {
  QTreeWidgetItem* row = view->topLevelItem(item);
  // Both the row and the column are checked, the column against the view's column count, so
  // nothing is written beyond the existing columns.
  if (row == nullptr || column < 0 || column >= view->columnCount()) return;
  row->setText(column, FromGbk(text));
}

std::string ItemText(const QTreeWidget* view, int item, int column) {
  const QTreeWidgetItem* row = view->topLevelItem(item);
  if (row == nullptr || column < 0 || column >= view->columnCount()) return {};
  return ToGbk(row->text(column));
}

int ItemCount(const QTreeWidget* view) { return view->topLevelItemCount(); }

int SelectedItem(const QTreeWidget* view) {
  const QList<QTreeWidgetItem*> selected = view->selectedItems();
  // Only the first selected item counts; a selected child item has no top-level index and gives
  // -1.
  return selected.isEmpty() ? -1 : view->indexOfTopLevelItem(selected.first());
}

}  // namespace lt::ui
