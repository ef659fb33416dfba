/*
 * Times the user-interface thread and drives the main window for the benchmarks. TimedApplication
 * times each outermost event dispatch into a busy total, and queued calls to the result receiver
 * into a second total; the Take methods hand out and reset them. StartMainWindow waits for the
 * start-up load, then Flush handles the repaint after it.
 */
#include "window_bench.h"

#include <QDir>
#include <QEvent>

#include <cstdio>
#include <utility>

namespace lt::bench {

void UseOffscreenPlatformUnlessSet() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool TimedApplication::notify(QObject* receiver, QEvent* event) {
  // Nested dispatches pass straight through, since the outermost call's span already includes
  // their time.
  if (depth_ > 0) return QApplication::notify(receiver, event);
  ++depth_;
  const bool posted_result =
      result_receiver_ != nullptr && event->type() == QEvent::MetaCall && receiver == result_receiver_;
  const Clock::time_point start = Clock::now();
  const bool handled = QApplication::notify(receiver, event);
  const Clock::duration took = Clock::now() - start;
  busy_ += took;
  if (posted_result) results_ += took;
  --depth_;
  return handled;
}

// Returns the total since the last take and zeroes it, so each measured stretch starts empty.
Clock::duration TimedApplication::TakeBusy() { return std::exchange(busy_, Clock::duration::zero()); }

Clock::duration TimedApplication::TakeResults() { return std::exchange(results_, Clock::duration::zero()); }

void Flush() {
  // Always spends the full 60 ms, even when no events arrive.
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(60);
  while (Clock::now() < end) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

TemporaryWorkingDirectory::TemporaryWorkingDirectory() : previous_(QDir::currentPath()) {
  // When entering fails, the destructor leaves the working directory alone.
  entered_ = dir_.isValid() && QDir::setCurrent(dir_.path());
  if (!entered_) std::fprintf(stderr, "no temporary working directory\n");
}

TemporaryWorkingDirectory::~TemporaryWorkingDirectory() {
  if (entered_) QDir::setCurrent(previous_);
}

std::unique_ptr<ui::MainWindow> StartMainWindow(ui::WindowServices& services, std::string base_url,
                                                std::chrono::seconds limit) {
  ui::StartSetup setup;
  setup.feed.base_url = std::move(base_url);
  auto window = std::make_unique<ui::MainWindow>(&services, std::move(setup));
  window->show();
  window->OnMainWindowCreated();  // the start-up load of the first lottery
  const FeedState& feed = window->Panels().feed->Feed().state();
  // The lambda reads the feed state again on each pass.
  if (!ProcessEventsUntil([&] { return !feed.loading; }, limit)) {
    std::fprintf(stderr, "the start-up load did not end\n");
    return nullptr;
  }
  Flush();
  return window;
}

std::optional<QString> NoModalServices::ChooseOpenFile(QWidget* parent, const QString& title,
                                                       const QStringList& filters) {
  if (open_file) return open_file;
  return QtWindowServices::ChooseOpenFile(parent, title, filters);
}

}  // namespace lt::bench
