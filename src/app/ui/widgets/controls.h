// The operations the system performs on the controls of its windows, with
// GBK texts and Windows colour values 0x00BBGGRR. Indexes are 0-based; an
// index out of range reads as the empty text and writes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QTimer;
class QTreeWidget;
class QWidget;

namespace lt::ui {

// Label and link label captions, and a window's caption.
std::string Caption(const QLabel* label);
void SetCaption(QLabel* label, std::string_view text);
std::string WindowCaption(const QWidget* window);
void SetWindowCaption(QWidget* window, std::string_view text);

// Edit boxes. Multi-line boxes keep "\r\n" line breaks in the system's texts.
std::string Text(const QLineEdit* box);
void SetText(QLineEdit* box, std::string_view text);
std::string Text(const QPlainTextEdit* box);
void SetText(QPlainTextEdit* box, std::string_view text);
void AppendText(QPlainTextEdit* box, std::string_view text);
std::uint32_t TextColour(const QWidget* box);
void SetTextColour(QWidget* box, std::uint32_t colour);

bool Checked(const QRadioButton* button);
void SetChecked(QRadioButton* button, bool checked);

// Period 0 stops the timer.
int Period(const QTimer* timer);
void SetPeriod(QTimer* timer, int milliseconds);

// Combo boxes. Selection -1 means none. The edit text of a combo box without
// an edit field is the text of its selected item.
void ClearItems(QComboBox* box);
void AddItem(QComboBox* box, std::string_view text);
void InsertItem(QComboBox* box, int position, std::string_view text);
int ItemCount(const QComboBox* box);
std::string ItemText(const QComboBox* box, int index);
int Selection(const QComboBox* box);
void SetSelection(QComboBox* box, int index);
std::string EditText(const QComboBox* box);
void SetEditText(QComboBox* box, std::string_view text);

// Select by text: the first item whose text begins with `text`, ignoring
// letter case, becomes selected; without a match the selection stays.
// Raises no selection event. True when an item matched.
bool SelectByText(QComboBox* box, std::string_view text);
bool SelectByText(QListWidget* list, std::string_view text);

// List boxes.
int ItemCount(const QListWidget* list);
int Selection(const QListWidget* list);
std::string ItemText(const QListWidget* list, int index);

// Report-style list views.
void DeleteAllItems(QTreeWidget* view);
// Inserts an item with the text of column 0 at `position` (0 is the top),
// or appends it when position is out of range; returns its index.
int InsertItem(QTreeWidget* view, std::string_view text, int position = -1);
void SetItemText(QTreeWidget* view, int item, int column, std::string_view text);
std::string ItemText(const QTreeWidget* view, int item, int column);
int ItemCount(const QTreeWidget* view);
int SelectedItem(const QTreeWidget* view);

}  // namespace lt::ui
