// The window's side of the local draw archive: turning it on and off, the
// archive's thread (ArchiveService), the draws the feed hands it, the
// formulas the user puts in use or pins, and what the history status line and
// the grid's tooltips say about gaps and conflicts. While the archive is off
// none of it is there: no file, no thread, no 跟踪 page.
#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_service.h"
#include "archive/tracked_formulas.h"
#include "feed/feed_archive.h"
#include "plan/plan_stats.h"

namespace lt::ui {

class MainWindow;

// One row of the 跟踪 page, read on the archive's thread.
struct TrackedRow {
  TrackedFormula tracked;
  PlanStats forward;  // the forward plans' statistics
  GapReport gaps;     // the gaps since the tracking issue
};

class ArchiveBinding : public QObject, public FeedArchive {
  Q_OBJECT

 public:
  // A child of `window`; off until TurnOn.
  explicit ArchiveBinding(MainWindow* window);
  // Results still on their way are dropped; jobs queued still run (nothing
  // asked to be stored is given up), then the file is closed.
  ~ArchiveBinding() override;

  // Opens `file` (created when missing) on the archive's thread and hands
  // the feed's draws to it from now on. `for_this_run`: named on the command
  // line, so the menu does not offer to turn it off.
  void TurnOn(std::filesystem::path file, bool for_this_run);
  // Closes the archive (after its queued jobs) and renames the file so it is
  // no longer picked up. Not for an archive named for this run.
  void TurnOff();
  bool IsOn() const { return service_ != nullptr; }
  bool ForThisRun() const { return for_this_run_; }
  const std::filesystem::path& Path() const { return path_; }

  // FeedArchive: a load's draws (stored, then the history to show comes
  // back) and live draws.
  void TakeLoad(const std::string& lottery_code, HistorySnapshot draws,
                std::function<void(DrawList history)> done) override;
  void TakeLive(const std::string& lottery_code, const DrawList& draws) override;
  // Draws imported from a file, stored under the lottery the user named.
  void TakeImport(const std::string& lottery_code, const DrawList& draws);

  // Tracks `key` from `since` (the newest draw); a formula tracked already
  // keeps its record.
  void Track(TrackedKey key, DrawRecord since, std::optional<PlanCounts> backtest);
  void Untrack(std::int64_t id);
  // Reads every tracked formula with its forward figures; `done` runs on
  // the user-interface thread.
  void ReadTracked(std::function<void(std::vector<TrackedRow>)> done);

  // Waits until every archive job asked for so far has run (their results
  // are then queued to this thread). For tests and the exit path.
  bool WaitIdle(std::chrono::milliseconds timeout);

 signals:
  // The archive was turned on or off.
  void switched(bool on);
  // A tracked formula was added or removed, or forward records changed.
  void trackedChanged();

 private:
  void ShowView(const std::string& lottery, const ArchiveView& view);
  void ShowArchiveText(const QString& text);

  MainWindow* window_;
  std::unique_ptr<ArchiveService> service_;
  std::filesystem::path path_;
  bool for_this_run_ = false;
  QString open_problem_;  // why the archive could not be used; empty when it is
};

}  // namespace lt::ui
