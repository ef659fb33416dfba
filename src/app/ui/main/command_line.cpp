/*
 * Turns the program's arguments into a CommandLine before the application object exists.
 * QCommandLineParser reads them, help and version produce text for standard output, and any
 * refusal produces exit code 2 with a message for standard error. The address options are driven
 * by one table that gives each option's accepted schemes, the ProgramOptions field it fills and
 * the function that shapes its value. SettingsFileRefusal is a separate check that main runs
 * afterwards on a named settings file.
 */
#include "app/ui/main/command_line.h"

#include <QCommandLineParser>
#include <QFile>

#include "app/core/settings_store.h"
#include "app/core/welcome.h"
#include "base/gbk.h"
#include "feed/draw_service.h"
#include "net/server_address.h"

namespace lt::ui {

namespace {

constexpr char kProgramName[] = "lottery-plan";

// field is a pointer to the ProgramOptions member the option writes; form shapes the accepted text
// before it is stored.
struct AddressOption {
  const char* name;
  AddressSchemes schemes;
  std::string ProgramOptions::*field;
  std::string (*form)(std::string_view);
};

// Only the draw service accepts https; the two announcement servers accept nothing but http.
const AddressOption kAddressOptions[] = {
    {"draw-service", AddressSchemes::kHttpOrHttps, &ProgramOptions::draw_service_url,
     &WithoutTrailingSlash},
    {"main-server", AddressSchemes::kHttpOnly, &ProgramOptions::main_server_url,
     &WithTrailingSlash},
    {"backup-server", AddressSchemes::kHttpOnly, &ProgramOptions::backup_server_url,
     &WithTrailingSlash},
};

// For example, a stray argument x gives "lottery-plan: unexpected argument 'x'" followed by the
// hint line naming --help.
CommandLine Refused(const std::string& message) {
  CommandLine line;
  line.run = false;
  line.exit_code = 2;
  line.error = std::string(kProgramName) + ": " + message + "\n" +
               "Try '" + kProgramName + " --help' for the options.\n";
  return line;
}

}  // namespace

ProgramOptions::ProgramOptions()
    : draw_service_url(DrawServiceBaseUrl()),
      main_server_url(MainServerBaseUrl),
      backup_server_url(BackupServerBaseUrl),
      settings_file("bz.ini") {}

const char* ProgramVersion() { return "1.1.0"; }

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Plan tool for five-digit high-frequency lotteries.\n"
      "Without options it reads the draws from the build's draw service, asks the\n"
      "build's announcement servers and keeps its settings in ./bz.ini."));
  // Single-dash words count as long options, so "-platform offscreen" is read as --platform with
  // the value offscreen rather than as a cluster of one-letter options.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help = parser.addHelpOption();  // also adds --help-all
  const QCommandLineOption version = parser.addVersionOption();
  // A default-built ProgramOptions only supplies the default addresses shown in the help texts.
  const ProgramOptions defaults;
  const QCommandLineOption draw_service(
      QStringLiteral("draw-service"),
      QStringLiteral("Base address of the draw data service, http:// or https:// (default %1).")
          .arg(QString::fromStdString(defaults.draw_service_url)),
      QStringLiteral("URL"));
  const QCommandLineOption main_server(
      QStringLiteral("main-server"),
      QStringLiteral("Base address of the main announcement server, http:// (default %1).")
          .arg(QString::fromStdString(defaults.main_server_url)),
      QStringLiteral("URL"));
  const QCommandLineOption backup_server(
      QStringLiteral("backup-server"),
      QStringLiteral("Base address of the backup announcement server, http:// (default %1).")
          .arg(QString::fromStdString(defaults.backup_server_url)),
      QStringLiteral("URL"));
  const QCommandLineOption settings(
      QStringLiteral("settings"),
      QStringLiteral("The settings file to use instead of ./bz.ini (created when missing)."),
      QStringLiteral("FILE"));
  const QCommandLineOption archive(
      QStringLiteral("archive"),
      QStringLiteral("Keep every draw seen in this local archive (SQLite; created when missing) for\n"
                     "this run, with the tracked formulas and their forward records."),
      QStringLiteral("FILE"));
  parser.addOptions({draw_service, main_server, backup_server, settings, archive});
  // The window toolkit's own options ("-platform offscreen", "-style ...")
  // are left in the arguments for the application object to take.
  for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "style",
                           "stylesheet", "display", "geometry", "qwindowgeometry", "qwindowtitle",
                           "qwindowicon", "session"}) {
    // The toolkit's options are declared but hidden from help. The parser then neither rejects
    // them as unknown nor, for those that take a value, counts the value as a positional argument.
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : {"reverse", "widgetcount"}) {
    QCommandLineOption option(QString::fromLatin1(name), QString());
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }

  // parse, unlike process, does not exit the program, so errors become a Refused result.
  if (!parser.parse(arguments)) return Refused(parser.errorText().toStdString());
  if (!parser.positionalArguments().isEmpty()) {
    return Refused("unexpected argument '" + parser.positionalArguments().first().toStdString() + "'");
  }

  CommandLine line;
  if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
    QString text = parser.helpText();
    // The parser names the program after the application object, which does
    // not exist yet: the usage line is written here.
    const qsizetype first_line_end = text.indexOf(QLatin1Char('\n'));
    text.replace(0, first_line_end, QStringLiteral("Usage: %1 [options]").arg(QLatin1String(kProgramName)));
    line.run = false;
    line.out = text.toStdString();
    return line;
  }
  if (parser.isSet(version)) {
    line.run = false;
    line.out = std::string(kProgramName) + " " + ProgramVersion() + "\n";
    return line;
  }

  for (const AddressOption& option : kAddressOptions) {
    const QString name = QString::fromLatin1(option.name);
    if (!parser.isSet(name)) continue;
    const QStringList values = parser.values(name);
    // A second occurrence is refused rather than letting one value win.
    if (values.size() > 1) return Refused(std::string("--") + option.name + " is given more than once");
    const std::string url = values.first().toStdString();
    const std::string problem = ServerAddressProblem(url, option.schemes);
    if (!problem.empty()) return Refused(std::string("--") + option.name + ": " + problem);
    // Stores the shaped value through the member pointer, only after ServerAddressProblem found
    // nothing wrong with the text as given.
    line.options.*option.field = option.form(url);
  }
  if (parser.isSet(settings)) {
    const QStringList values = parser.values(settings);
    if (values.size() > 1) return Refused("--settings is given more than once");
    if (values.first().isEmpty()) return Refused("--settings needs a file name");
    // The name is kept as bytes of the local file-name encoding.
    line.options.settings_file = QFile::encodeName(values.first()).toStdString();
    // Marks the file as chosen by the user, which is what makes SettingsFileRefusal check it.
    line.options.settings_given = true;
  }
  if (parser.isSet(archive)) {
    const QStringList values = parser.values(archive);
    if (values.size() > 1) return Refused("--archive is given more than once");
    if (values.first().isEmpty()) return Refused("--archive needs a file name");
    line.options.archive_file = QFile::encodeName(values.first()).toStdString();
  }
  return line;
}

std::string SettingsFileRefusal(const ProgramOptions& options) {
  // The default file is not checked here; its problems are left to the window.
  if (!options.settings_given) return {};
  const std::string problem = SettingsStore::UsableProblem(options.settings_file);
  if (problem.empty()) return {};
  // The store's problem text passes through Utf8FromGbk so the whole message is UTF-8.
  return std::string(kProgramName) + ": --settings " + options.settings_file + ": " + Utf8FromGbk(problem) +
         "\n" + "The settings file cannot be used; name another one or leave out --settings for ./bz.ini.\n";
}

}  // namespace lt::ui
