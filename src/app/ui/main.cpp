// The program entry: the main window, its creation handler (which opens the
// welcome window modally), then the event loop.
#include <QApplication>

#include "app/ui/main_window.h"
#include "app/ui/window_services.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  lt::ui::QtWindowServices services;

  lt::ui::MainWindow window(&services);
  window.show();
  window.OnMainWindowCreated();
  if (services.EndRequested()) return services.ExitCode();
  return app.exec();
}
