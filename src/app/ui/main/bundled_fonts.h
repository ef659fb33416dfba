// The two font files the windows are drawn in (WindowFont and DigitFont in
// qt_text.h), for systems that lack them: the Windows build ships them in a
// folder "fonts" beside the program, and the program loads a file only when
// the system has no face of its family. Where the folder is missing (the
// Linux packages, which take the fonts from the system's font packages)
// nothing is asked and nothing changes.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace lt::ui {

struct BundledFont {
  QString family;  // as the windows ask for it
  QString file;    // its file in the fonts folder
};

// "Noto Sans Mono CJK SC" in NotoSansCJK-Regular.ttc, "AR PL UKai CN" in
// ukai.ttc.
const std::vector<BundledFont>& BundledFonts();

// The folder "fonts" beside the program.
QString BundledFontFolder();

// The files of `folder` to load: those of the fonts whose family is not
// among `installed_families` and whose file is in the folder.
QStringList FontFilesToLoad(const std::vector<BundledFont>& fonts, const QStringList& installed_families,
                            const QString& folder);

// Loads FontFilesToLoad for the system's families with
// QFontDatabase::addApplicationFont and returns the files it loaded. The font
// database is asked only when the folder holds one of the files. Call it
// once the application object exists, before the first window.
QStringList LoadMissingFonts(const QString& folder, const std::vector<BundledFont>& fonts = BundledFonts());

}  // namespace lt::ui
