/*
 * Converts between QString file names and std::filesystem paths, and collects the program's
 * arguments, with one branch per platform.
 */
#include "app/ui/main/file_names.h"

#include <QFile>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#endif

namespace lt::ui {

std::filesystem::path PathOfFileName(const QString& name) {
#ifdef _WIN32
  return std::filesystem::path(name.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

QString FileNameText(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.wstring());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

QStringList ProgramArguments(int argc, char** argv) {
  QStringList arguments;
#ifdef _WIN32
  (void)argc;
  (void)argv;
  int count = 0;
  // The array comes from CommandLineToArgvW and is released with LocalFree; when the call fails,
  // the list stays empty.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 0; i < count; ++i) arguments.append(QString::fromWCharArray(wide[i]));
    LocalFree(wide);
  }
#else
  // fromLocal8Bit decodes each argument in the locale's encoding.
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
#endif
  return arguments;
}

}  // namespace lt::ui
