/*
 * Picks which bundled font files to register: a file is loaded only when its family is not
 * installed and the file exists in the folder beside the program.
 */
#include "app/ui/main/bundled_fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace lt::ui {

const std::vector<BundledFont>& BundledFonts() {
  static const std::vector<BundledFont> fonts = {
      {QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("NotoSansCJK-Regular.ttc")},
      {QStringLiteral("AR PL UKai CN"), QStringLiteral("ukai.ttc")},
  };
  return fonts;
}

QString BundledFontFolder() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fonts")); }

QStringList FontFilesToLoad(const std::vector<BundledFont>& fonts, const QStringList& installed_families,
                            const QString& folder) {
  QStringList files;
  for (const BundledFont& font : fonts) {
    // Family names match without regard to case.
    if (installed_families.contains(font.family, Qt::CaseInsensitive)) continue;
    const QString file = QDir(folder).filePath(font.file);
    if (QFileInfo(file).isFile()) files.append(file);
  }
  return files;
}

QStringList LoadMissingFonts(const QString& folder, const std::vector<BundledFont>& fonts) {
  // Without any of the files there is nothing to load: the font database is
  // not even asked.
  if (FontFilesToLoad(fonts, {}, folder).isEmpty()) return {};
  QStringList loaded;
  for (const QString& file : FontFilesToLoad(fonts, QFontDatabase::families(), folder)) {
    // A return of -1 means the file was not registered; such files are left out of the result.
    if (QFontDatabase::addApplicationFont(file) != -1) loaded.append(file);
  }
  return loaded;
}

}  // namespace lt::ui
