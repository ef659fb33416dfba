// The main window, composed of panel bindings that each own their slice of
// the controls and the behaviour and state that go with it:
//   feed_panel      the draw feed: lottery list and switching, the history
//                   grid, the newest-draw labels, the draw timer and the
//                   items of the verification-start list
//   plan_panel      plan types, the plan settings, the plan run, the report
//                   and the 统计 page (stats_panel)
//   search_panel    the formula search and its result list (the figures
//                   beside each result: search_list_figures)
//   publish_panel   the publish settings
// and the context menus (draw_import_export, report_export). The layout of
// the controls is main_layout; the window itself restores and saves the
// settings, runs the welcome window and wires the few links between panels.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/settings_store.h"
#include "app/ui/feed/feed_panel.h"
#include "app/ui/main/main_controls.h"
#include "app/ui/welcome/welcome_window.h"
#include "plan/plan_type.h"

namespace lt {
class SearchEngine;
}

namespace lt {
struct TrackedKey;
}

namespace lt::ui {

class ArchiveBinding;
class PlanPanel;
class TrackPanel;
class PublishPanel;
class SearchPanel;
class WindowServices;

// Where the program keeps its settings and which announcement servers the
// welcome window asks. The program takes them from its command line; the
// defaults are ./bz.ini and the build's servers.
struct StartSetup {
  std::string settings_file = "bz.ini";
  // The local draw archive of this run; empty: draws.db beside the settings
  // file when the user turned the archive on, else none.
  std::string archive_file;
  WelcomeServers welcome;
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // `services` answers message boxes, the colour dialog, modal windows and
  // the end of the program; it must outlive the window.
  explicit MainWindow(WindowServices* services, QWidget* parent = nullptr);
  // Shuts the search and then the draw feed down first: no worker result
  // reaches the controls once the window is going.
  ~MainWindow() override;

  // Replaces the draw feed with one made from `setup`. For use before
  // OnMainWindowCreated: a load or fetch in progress is dropped, and the
  // controls keep what they show until the new feed changes them.
  void SetFeedSetup(FeedSetup setup);
  // The settings file and announcement servers; for use before
  // OnMainWindowCreated.
  void SetStartSetup(StartSetup setup) { start_ = std::move(setup); }
  // The draw feed's state.
  FeedController& Feed() const;
  // The one source of the history: the feed announces each new history here
  // and every reader (plan, search, figures, export, archive, grid) takes it
  // from here.
  HistorySource& History() const { return *history_; }

  const MainControls& Controls() const { return c_; }
  WindowServices* Services() const { return services_; }
  SettingsStore& Settings() { return settings_; }
  PlanType CheckedPlanType() const;
  // The labels of the plan window the last run reported.
  const std::string& WindowStartLabel() const;
  const std::string& WindowEndLabel() const;
  // The local draw archive (IsOn tells whether it is on) and, while it is
  // on, the 跟踪 page.
  ArchiveBinding* Archive() const { return archive_; }
  TrackPanel* Tracking() const { return track_panel_; }
  // Tracks the formula in use with the plan settings shown (or `formula`
  // with them), from the newest draw; nothing while the archive is off or
  // the settings would be refused.
  void TrackFormula(const std::string& formula = std::string());
  // Puts a tracked formula in use: its plan type, position, periods, count
  // and formula, then runs the plan.
  void UseTrackedFormula(const TrackedKey& key);
  // The 开启本地存档 and 关闭本地存档 entries: the archive beside the
  // settings file.
  void TurnArchiveOn();
  void TurnArchiveOff();
  // The welcome window while it is open, else nullptr.
  WelcomeWindow* Welcome() const { return welcome_; }

  // The formula search: its run state, rows and figures. The window is its
  // only driver; readers must not start or stop it.
  SearchEngine& Search() const;
  // For tests and tools, while no search runs: the search takes its
  // candidates from `source` instead of the formula generator (an empty
  // source gives the generator back), on `workers` workers (0: one per
  // hardware thread). Results of an earlier search still on their way to the
  // window are dropped.
  void SetSearchCandidates(std::function<std::string()> source, int workers = 0);

 public slots:
  // Start-up and shutdown.
  void OnMainWindowCreated();
  void OnMainWindowDestroying();
  void OnExitClicked();
  void SaveSettings();

  // Plan types and the plan run.
  void OnPlanTypeClicked(PlanType type);
  void RunPlan();

  // The draw feed and the lottery list.
  void OnLotterySelected();
  void OnReloadLinkPressed();
  void OnDrawTimerTick();
  // The formula search.
  void OnSearchLinkPressed();
  void OnResultDoubleClicked();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void MakePanels();
  bool OpenSettingsFile(std::string* problem);
  void RestoreConfiguration();
  void RunWelcomeWindow();
  void StartArchive();
  void ShowTrackingPage(bool on);

  WindowServices* services_;
  StartSetup start_;
  MainControls c_;
  SettingsStore settings_;
  WelcomeWindow* welcome_ = nullptr;
  // Outlives the panels, which listen to it.
  std::shared_ptr<HistorySource> history_ = std::make_shared<HistorySource>();
  // Children of the window, deleted in this order before it goes: the search
  // first (its workers post into it), then the feed.
  std::unique_ptr<SearchPanel> search_;
  std::unique_ptr<FeedPanel> feed_;
  std::unique_ptr<PlanPanel> plan_;
  std::unique_ptr<PublishPanel> publish_;
  ArchiveBinding* archive_ = nullptr;
  TrackPanel* track_panel_ = nullptr;  // on the 跟踪 page while the archive is on
};

}  // namespace lt::ui
