#include "app/ui/main/program_language.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/ui/widgets/qt_text.h"

namespace lt::ui {

bool SetUpProgramLanguage(QApplication& application) {
  // Windows (menus, message boxes, dialogs) do not take the main window's
  // font from their parent; as the application's font it is everyone's, and
  // Chinese texts no longer fall back to the draw digits' brush font.
  QApplication::setFont(WindowFont());

  auto* translator = new QTranslator(&application);
  const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QApplication::installTranslator(translator);
  return true;
}

}  // namespace lt::ui
