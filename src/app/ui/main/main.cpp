// The program entry: the command line (read before any window exists), the
// main window, its creation handler (which opens the welcome window
// modally), then the event loop.
#include <QApplication>

#include <cstdio>
#include <string>

#include "app/ui/main/bench_steps.h"
#include "app/ui/main/command_line.h"
#include "app/ui/main/main_window.h"
#include "app/ui/main/program_language.h"
#include "app/ui/widgets/window_services.h"

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  const lt::ui::CommandLine line = lt::ui::ParseCommandLine(arguments);
  std::fputs(line.out.c_str(), stdout);
  std::fputs(line.error.c_str(), stderr);
  if (!line.run) return line.exit_code;
  // A settings file that cannot be used is refused as a bad address is.
  const std::string refusal = lt::ui::SettingsFileRefusal(line.options);
  if (!refusal.empty()) {
    std::fputs(refusal.c_str(), stderr);
    return 2;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationVersion(QString::fromLatin1(lt::ui::ProgramVersion()));
  lt::ui::SetUpProgramLanguage(app);
  lt::ui::QtWindowServices services;

  lt::ui::MainWindow window(&services);
  lt::ui::FeedSetup feed;
  feed.base_url = line.options.draw_service_url;
  window.SetFeedSetup(std::move(feed));
  lt::ui::StartSetup start;
  start.settings_file = line.options.settings_file;
  start.archive_file = line.options.archive_file;
  start.welcome.main_base_url = line.options.main_server_url;
  start.welcome.backup_base_url = line.options.backup_server_url;
  window.SetStartSetup(std::move(start));
  window.show();
  lt::ui::StartBenchStepsIfAsked(&window);
  window.OnMainWindowCreated();
  if (services.EndRequested()) return services.ExitCode();
  return app.exec();
}
