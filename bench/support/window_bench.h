// What the main window's benchmarks share: the platform they run on, an
// application that adds up the time the user-interface thread is busy, the
// event loop helpers that wait for the window, and window services that ask
// the user nothing.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/main/main_window.h"
#include "app/ui/widgets/window_services.h"

namespace lt::bench {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

// Qt's offscreen platform unless QT_QPA_PLATFORM names one; before the
// application is made.
void UseOffscreenPlatformUnlessSet();

// Adds up the time the user-interface thread spends handling events (the
// outermost ones; nested event handling is inside them), and apart from that
// the queued calls posted to the result receiver (the feed workers' results
// when the window is the receiver).
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override;

  void SetResultReceiver(QObject* receiver) { result_receiver_ = receiver; }
  Clock::duration TakeBusy();
  Clock::duration TakeResults();

 private:
  int depth_ = 0;
  QObject* result_receiver_ = nullptr;
  Clock::duration busy_{};
  Clock::duration results_{};
};

// Handles events until `done` holds; false when `limit` passed first.
template <typename Done>
bool ProcessEventsUntil(Done done, std::chrono::seconds limit) {
  const Clock::time_point end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  return true;
}

// Handles the events that follow for 60 ms: the repaint comes a few
// milliseconds after the change, when the window asks for its next frame.
void Flush();

// A temporary directory made the working directory while this lives (the
// window creates bz.ini in its working directory); the one before comes back
// at the end.
class TemporaryWorkingDirectory {
 public:
  TemporaryWorkingDirectory();
  ~TemporaryWorkingDirectory();
  TemporaryWorkingDirectory(const TemporaryWorkingDirectory&) = delete;
  TemporaryWorkingDirectory& operator=(const TemporaryWorkingDirectory&) = delete;

  // False, said on stderr, when no directory could be made or entered.
  bool Entered() const { return entered_; }
  QString FilePath(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
  QString previous_;
  bool entered_ = false;
};

// The main window over `services` and the draw service at `base_url`, shown,
// its start-up load ended and the events after it handled. Null, said on
// stderr, when the load has not ended within `limit`.
std::unique_ptr<ui::MainWindow> StartMainWindow(ui::WindowServices& services, std::string base_url,
                                                std::chrono::seconds limit);

// The desktop as the program has it, but modal windows (the welcome window)
// are not run, and with `open_file` set the open-file dialog answers with it.
class NoModalServices : public ui::QtWindowServices {
 public:
  void RunModal(QDialog*) override {}
  std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& title,
                                        const QStringList& filters) override;

  std::optional<QString> open_file;
};

// Nothing asks the user anything: messages, the colour dialog and modal
// windows are passed over, and the program is not ended.
class QuietServices : public ui::WindowServices {
 public:
  void ShowMessage(QWidget*, const QString&) override {}
  std::optional<std::uint32_t> ChooseColour(QWidget*, std::uint32_t) override { return std::nullopt; }
  void RunModal(QDialog*) override {}
  void EndProgram(int) override {}
};

}  // namespace lt::bench
