// What screen readers and UI automation tools read: every edit box, combo box
// and button is named after the caption a sighted user reads next to it, and
// the tab key walks the controls in the order the eye reads them.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace lt::ui {

// Names `control` after `caption`'s text and makes the caption its buddy (an
// editable combo box's own edit box gets the name too).
void NameAfterCaption(QWidget* control, QLabel* caption);
// Names a control that has no caption of its own.
void NameControl(QWidget* control, const QString& name);

// Orders the tab chain of the controls under `window` by their places: in each
// container, of two controls side by side (sharing rows) the left one comes
// first, of two controls sharing columns the upper one, else the upper one; a
// container's controls come together, where the container stands. A tab
// control's pages follow its tab row, in page order. Multi-line boxes and
// tables pass the tab key on instead of taking it as text or a cell move.
void SetTabOrderByPlace(QWidget* window);

}  // namespace lt::ui
