// The program's command line: --help, --version, the server addresses for
// this run and the settings file. Read before any window exists, so that a
// bad argument ends the program with exit code 2 and a message on standard
// error without opening a window.
#pragma once

#include <QStringList>

#include <string>

namespace lt::ui {

// What one run uses; the defaults are the build's addresses and ./bz.ini.
struct ProgramOptions {
  std::string draw_service_url;   // no trailing "/"
  std::string main_server_url;    // ends with "/"
  std::string backup_server_url;  // ends with "/"
  std::string settings_file;      // a path in the local file-name encoding
  bool settings_given = false;    // named by --settings
  // The local draw archive for this run (--archive); empty: the one beside
  // the settings file when it was turned on, else none.
  std::string archive_file;

  ProgramOptions();
};

struct CommandLine {
  bool run = true;         // false: end at once with exit_code
  int exit_code = 0;
  std::string out;         // for standard output (help, version), UTF-8
  std::string error;       // for standard error, UTF-8
  ProgramOptions options;  // meaningful when run is true
};

// The program's version as --version prints it.
const char* ProgramVersion();

// Reads `arguments` (the program name first). Help and version end the run
// with exit code 0; an unknown option, a missing value, a bad address or an
// empty settings file name with exit code 2.
CommandLine ParseCommandLine(const QStringList& arguments);

// For a settings file named by --settings, before any window: the message
// for standard error (UTF-8) and exit code 2 when it cannot be used (a
// missing folder, a folder, a pipe or device, not a settings file); a
// missing file is created. Empty when it can be used, and for the default
// file, whose problems the window reports.
std::string SettingsFileRefusal(const ProgramOptions& options);

}  // namespace lt::ui
