// The program speaks only Chinese: the window toolkit's own texts (the file
// and message dialogs' buttons and labels) in Simplified Chinese, and every
// window the program opens, menus and message boxes included, in the main
// window's text font.
#pragma once

class QApplication;

namespace lt::ui {

// Installs the toolkit's Simplified Chinese translations (Debian package
// qt6-translations-l10n) and makes the window's text font the application's.
// Returns whether the translations were found; without them the dialogs stay
// in the toolkit's own English and nothing else changes.
bool SetUpProgramLanguage(QApplication& application);

}  // namespace lt::ui
