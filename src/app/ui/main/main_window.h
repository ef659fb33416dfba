// The main window, composed of panels that each build, place, name and wire
// their own controls and keep the behaviour and state that go with them:
//   FeedPanel      the draw feed: lottery list and switching, the history
//                  grid, the newest-draw labels, the draw timer and the
//                  items of the verification-start list (feed/)
//   PublishPanel   the report box and the publish settings (publish/)
//   PlanPanel      plan types, the plan settings and the plan run, which
//                  fills the report and the 统计 page (plan/, stats/)
//   SearchPanel    the formula search and its result list (search/)
//   TrackPanel     the 跟踪 page while the draw archive is on (track/)
// and the context menus (draw_import_export, report_export). The window
// itself holds the tab control, the about page and the start and exit
// buttons; it places the panels in its client area, restores and saves the
// settings, runs the welcome window and wires the few links between panels.
//
// At its initial size (993 x 550) every control is where the layout puts
// it. The window can be enlarged: the extra room goes to the history grid,
// the report box, the search list and the 统计 and 跟踪 pages; the other
// controls keep their sizes. Its size is not saved.
#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/core/settings_store.h"
#include "app/ui/feed/feed_panel.h"
#include "app/ui/plan/plan_panel.h"
#include "app/ui/publish/publish_panel.h"
#include "app/ui/search/search_panel.h"
#include "app/ui/welcome/welcome_window.h"

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;

namespace lt {
struct TrackedKey;
}

namespace lt::ui {

class ArchiveBinding;
class StatsPanel;
class TabPage;
class TrackPanel;
class WindowServices;

// Where the program keeps its settings, where it reads its draws and which
// announcement servers the welcome window asks. The program takes them from
// its command line; the defaults are ./bz.ini and the build's servers.
struct StartSetup {
  std::filesystem::path settings_file = "bz.ini";
  // The local draw archive of this run; empty: draws.db beside the settings
  // file when the user turned the archive on, else none.
  std::filesystem::path archive_file;
  WelcomeServers welcome;
  FeedSetup feed;
};

// The panels of the window, for the program's tools and tests.
struct MainPanels {
  FeedPanel* feed = nullptr;
  PublishPanel* publish = nullptr;
  PlanPanel* plan = nullptr;
  SearchPanel* search = nullptr;
  StatsPanel* stats = nullptr;
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // `services` answers message boxes, the colour dialog, modal windows and
  // the end of the program; it must outlive the window.
  explicit MainWindow(WindowServices* services, StartSetup setup = {}, QWidget* parent = nullptr);
  // Shuts the search and then the draw feed down first: no worker result
  // reaches the controls once the window is going.
  ~MainWindow() override;

  const MainPanels& Panels() const { return panels_; }
  // The one source of the history: the feed announces each new history here
  // and every reader (plan, search, figures, export, archive, grid) takes it
  // from here.
  HistorySource& History() const { return *history_; }
  WindowServices* Services() const { return services_; }
  SettingsStore& Settings() { return settings_; }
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

 public slots:
  // Start-up and shutdown.
  void OnMainWindowCreated();
  void OnMainWindowDestroying();
  void OnExitClicked();
  void SaveSettings();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildFrame();
  void MakePanels();
  // Places the panels and the window's own controls in the client area.
  void Relayout();
  bool OpenSettingsFile(std::string* problem);
  void RestoreConfiguration();
  void RunWelcomeWindow();
  void StartArchive();
  void ShowTrackingPage(bool on);

  WindowServices* services_;
  StartSetup start_;
  SettingsStore settings_;
  WelcomeWindow* welcome_ = nullptr;
  // Outlives the panels, which listen to it.
  std::shared_ptr<HistorySource> history_ = std::make_shared<HistorySource>();

  // The window's own controls.
  QTabWidget* tabs_ = nullptr;             // 高级选择夹1
  TabPage* plan_page_ = nullptr;           // 选择方案
  TabPage* stats_page_ = nullptr;          // 统计
  QLabel* version_label_ = nullptr;        // 版本号标签, page 关于软件
  QFrame* run_frame_ = nullptr;            // 外形框1
  QPushButton* run_button_ = nullptr;      // 开始计划
  QFrame* exit_frame_ = nullptr;           // 外形框8
  QPushButton* exit_button_ = nullptr;     // 结束按钮

  // Children of the window, deleted in this order before it goes: the search
  // first (its workers post into it), then the feed.
  std::unique_ptr<SearchPanel> search_;
  std::unique_ptr<FeedPanel> feed_;
  MainPanels panels_;
  ArchiveBinding* archive_ = nullptr;
  TrackPanel* track_panel_ = nullptr;  // on the 跟踪 page while the archive is on
};

}  // namespace lt::ui
