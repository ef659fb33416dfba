// File names between Qt and the file system, the one place that knows how a
// system spells them: on POSIX systems a QString becomes the bytes of the
// local file-name encoding (QFile::encodeName), on Windows the UTF-16 name
// itself, so that non-ASCII folder names survive on both.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>

namespace lt::ui {

std::filesystem::path PathOfFileName(const QString& name);
// The reverse, for the window's texts.
QString FileNameText(const std::filesystem::path& path);

// The program's arguments as the user typed them, the program's name first:
// from argv in the local encoding on POSIX systems, from the UTF-16 command
// line on Windows (whose argv holds the ANSI code page's approximation).
QStringList ProgramArguments(int argc, char** argv);

}  // namespace lt::ui
