// The layout of the main window: every control with its name, place (x, y,
// width, height in pixels relative to the parent's client area), initial
// text and look, and the names screen readers know them by.
#pragma once

#include "app/ui/main/main_controls.h"

class QWidget;

namespace lt::ui {

class WindowServices;

// Creates the controls in `window` (the colour picker asks `services` for
// its dialog) and names them (NameMainControls).
MainControls BuildMainLayout(QWidget* window, WindowServices* services);

// Accessible names after the captions beside the controls, and the tab order
// of their places (main_access.cpp).
void NameMainControls(const MainControls& c, QWidget* window);

}  // namespace lt::ui
