// The main window: every control of the layout, reachable by its object name
// (the control's name) and through Controls(), and the handlers of its events.
//
// The handlers are split by concern:
//   main_window.cpp          construction, event wiring, destruction
//   main_window_feed.cpp     the draw feed: the lottery list and switching,
//                            the history grid, the newest-draw labels, the
//                            draw timer and the verification-start list
//   main_window_layout.cpp   the controls, their places, texts and looks
//   main_window_access.cpp   their accessible names and tab order
//   main_window_startup.cpp  creation, settings restore and save, shutdown
//   main_window_plan.cpp     plan types and the plan run (its statistics
//                            go to the 统计 page, stats_panel.cpp)
//   main_window_search.cpp   the formula search: the link, the settings and
//                            history it reads, its candidate and result list
//                            (the figures beside each result:
//                            search_list_figures.cpp)
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/settings_store.h"
#include "app/ui/welcome_window.h"
#include "feed/draw_service.h"
#include "feed/feed_controller.h"
#include "feed/http_file_read.h"
#include "plan/plan_run.h"
#include "plan/plan_type.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace lt {
class SearchEngine;
struct SearchInputs;
struct SearchOutcome;
struct SearchRow;
}  // namespace lt

namespace lt::ui {

class ColourPicker;
class HistoryGrid;
class RecordInputGuard;
class LinkLabel;
class SearchListFigures;
class StatsPanel;
class TextListModel;
class WelcomeWindow;
class WindowServices;

// The controls of the main window. The comment gives each control's name.
struct MainControls {
  // Group 分组框2 "历史开奖记录".
  QGroupBox* history_group = nullptr;       // 分组框2
  QLabel* loading_label = nullptr;          // 显示正在读入标签
  HistoryGrid* grid = nullptr;              // 表格
  QFrame* grid_footer = nullptr;            // 外形框9
  LinkLabel* reload_link = nullptr;         // 重新载入记录超级链接框
  QLabel* record_count_label = nullptr;     // 记数标签
  QLabel* record_count_caption = nullptr;   // 标签17

  // Group 分组框1 "实时开奖".
  QGroupBox* live_group = nullptr;          // 分组框1
  QTimer* draw_timer = nullptr;             // 开奖时钟 (period 0 = stopped)
  LinkLabel* switch_link = nullptr;         // 切换彩种超级链接框
  QLabel* lottery_label = nullptr;          // 彩种标签
  QLabel* lottery_caption = nullptr;        // 标签19
  QFrame* draw_panel = nullptr;             // 外形框2
  QLabel* lottery_code_label = nullptr;     // 彩种代码标签 (hidden)
  QLabel* live_mark_label = nullptr;        // 计时标签
  QLabel* live_caption = nullptr;           // 标签2
  QLabel* issue_label = nullptr;            // 期号标签
  std::array<QFrame*, 5> digit_frames{};    // 外形框4, 外形框5, 外形框6, 外形框7, 外形框3
  std::array<QLabel*, 5> digit_labels{};    // 标1 .. 标5

  // Group 分组框3 with the report and 分组框7 "发布设置".
  QGroupBox* report_group = nullptr;        // 分组框3
  QPlainTextEdit* report_box = nullptr;     // 编辑框
  QGroupBox* publish_group = nullptr;       // 分组框7
  QLabel* formula_caption = nullptr;        // 标签4
  QLineEdit* formula_edit = nullptr;        // 计划公式编辑框
  QLabel* signature_caption = nullptr;      // 标签9
  QLineEdit* signature_edit = nullptr;      // 发布前缀编辑框
  QPlainTextEdit* remark_edit = nullptr;    // 备注编辑框
  QLabel* colour_caption = nullptr;         // 标签7
  ColourPicker* colour_picker = nullptr;    // 颜色选择器1
  QLabel* lines_caption = nullptr;          // 标签8
  QLineEdit* lines_edit = nullptr;          // 显示计划条数编辑框
  QLabel* right_caption = nullptr;          // 标签6
  QLineEdit* right_edit = nullptr;          // 对编辑框
  QLabel* wrong_caption = nullptr;          // 标签10
  QLineEdit* wrong_edit = nullptr;          // 错编辑框
  QLabel* pending_caption = nullptr;        // 标签11
  QLineEdit* pending_edit = nullptr;        // 未编辑框

  // Tab control 高级选择夹1, page "选择方案".
  QTabWidget* tabs = nullptr;               // 高级选择夹1
  std::array<QRadioButton*, 5> plan_type_buttons{};  // 定位单选框 .. 五码单选框, in PlanType order
  QLabel* position_caption = nullptr;       // 标签93
  QComboBox* position_combo = nullptr;      // 计划位置组合框1
  QLabel* verify_caption = nullptr;         // 标签15
  QComboBox* verify_start_combo = nullptr;  // 找验证开始组合框 (editable)
  QLabel* accuracy_caption = nullptr;       // 标签1
  QLineEdit* accuracy_edit = nullptr;       // 准确率编辑框
  QLabel* periods_caption = nullptr;        // 标签13
  QLineEdit* periods_edit = nullptr;        // 方案期数编辑框
  QLabel* digits_caption = nullptr;         // 标签14
  QLineEdit* digits_edit = nullptr;         // 方案胆数编辑框
  QTreeWidget* result_list = nullptr;       // 搜索列表框
  QLineEdit* search_formula_edit = nullptr; // 找公式编辑框 (read-only)
  LinkLabel* search_link = nullptr;         // 搜索新公式超级链接框
  QCheckBox* holdout_check = nullptr;       // 检验窗口复选框 "检验窗口也须达到准确率" (off)
  QLabel* tried_label = nullptr;            // 已试公式标签: candidates the search has tried
  // Page "关于软件".
  QLabel* program_name_label = nullptr;     // 标签3
  QLabel* version_label = nullptr;          // 版本号标签
  // Page "统计": the statistics of the latest plan run.
  StatsPanel* stats_panel = nullptr;        // 统计面板

  // Directly in the window.
  QListWidget* lottery_list = nullptr;      // 彩种列表框 (hidden; a LotteryList)
  QFrame* run_frame = nullptr;              // 外形框1
  QPushButton* run_button = nullptr;        // 开始计划
  QFrame* exit_frame = nullptr;             // 外形框8
  QPushButton* exit_button = nullptr;       // 结束按钮
};

// Where the draw feed reads its draws from. The program keeps the defaults
// (the build's draw service address); tests point the feed at a service of
// their own.
struct FeedSetup {
  std::string base_url = std::string(DrawServiceBaseUrl());
  HttpReadOptions http;
  // The second (0-59) of the local time; the clock when empty.
  std::function<int()> clock_second;
};

// Where the program keeps its settings and which announcement servers the
// welcome window asks. The program takes them from its command line; the
// defaults are ./bz.ini and the build's servers.
struct StartSetup {
  std::string settings_file = "bz.ini";
  WelcomeServers welcome;
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // `services` answers message boxes, the colour dialog, modal windows and
  // the end of the program; it must outlive the window.
  explicit MainWindow(WindowServices* services, QWidget* parent = nullptr);
  // Shuts the draw feed down first: no worker result reaches the controls
  // once the window is going.
  ~MainWindow() override;

  // Replaces the draw feed with one made from `setup`. For use before
  // OnMainWindowCreated: a load or fetch in progress is dropped, and the
  // controls keep what they show until the new feed changes them.
  void SetFeedSetup(FeedSetup setup);
  // The settings file and announcement servers; for use before
  // OnMainWindowCreated.
  void SetStartSetup(StartSetup setup) { start_ = std::move(setup); }
  // The draw feed: its state, and the history for readers on other threads.
  FeedController& Feed() const { return *feed_; }

  const MainControls& Controls() const { return c_; }
  WindowServices* Services() const { return services_; }
  SettingsStore& Settings() { return settings_; }
  PlanType CheckedPlanType() const;
  // The parts of the plan-type record read last (split at "|").
  const std::vector<std::string>& PlanTypeParts() const { return plan_type_parts_; }
  // The labels of the plan window the last run reported.
  const std::string& WindowStartLabel() const { return window_start_label_; }
  const std::string& WindowEndLabel() const { return window_end_label_; }
  // The welcome window while it is open, else nullptr.
  WelcomeWindow* Welcome() const { return welcome_; }

  // The formula search: its run state, rows and figures. The window is its
  // only driver; readers must not start or stop it.
  SearchEngine& Search() const { return *search_; }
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
  void OnColourChanged();
  void SaveSettings();

  // Plan types and the plan run.
  void OnPlanTypeClicked(PlanType type);
  void RestorePlanTypeRecord();
  void RunPlan();

  // The draw feed and the lottery list (main_window_feed.cpp).
  void OnLotterySelected();
  void OnSwitchLinkPressed();
  void OnLotteryListLostFocus();
  void OnReloadLinkPressed();
  void OnDrawTimerTick();
  // The formula search (main_window_search.cpp).
  void OnSearchLinkPressed();
  void OnResultDoubleClicked();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLayout();
  void BuildHistoryGroup();
  void BuildLiveGroup();
  void BuildReportGroup();
  void BuildPublishGroup();
  void BuildTabs();
  void BuildPlanPage(QWidget* page);
  void BuildAboutPage(QWidget* page);
  void BuildWindowControls();
  // Accessible names and tab order (main_window_access.cpp).
  void NameControls();
  void ConnectEvents();

  // Keeps the boxes saved into the settings records to what they can hold.
  void GuardSettingsInputs();
  void SetUpGridColumns();
  bool OpenSettingsFile();
  void RestoreConfiguration();
  void RunWelcomeWindow();
  void RunPlanOnce();
  PlanRunInput ReadPlanRunInput() const;
  std::string PlanTypeRecordText() const;
  std::string ConfigRecordText() const;
  // Stops the live fetch worker so it makes no further change to the
  // controls.
  void StopLiveFetch();
  // The draw feed's binding: makes the controller and connects the controls
  // only the feed uses; then mirrors the changes the feed reports.
  void BindFeed();
  void MakeFeed(FeedSetup setup);
  void ShowFeedChanges(unsigned changes);
  void ShutDownFeed();

  // The formula search's binding (main_window_search.cpp).
  void BindSearch();
  void MakeSearch(std::function<std::string()> source, int workers);
  // Stops the search and waits for its workers: nothing is posted to the
  // window afterwards.
  void ShutDownSearch();
  SearchInputs ReadSearchInputs() const;
  // Publishes the search settings together with the grid's history.
  void PublishSearchSettings();
  void ScheduleSearchPublish();
  void ReportListedRows();
  void ShowSearchCandidate();
  void ShowSearchRunState();
  void ShowSearchStatus(const SearchOutcome& outcome);
  void ShowTriedCount();
  void OnSearchRowFound(const SearchRow& row);
  void OnSearchRunEnded(const SearchOutcome& outcome);

  WindowServices* services_;
  StartSetup start_;
  MainControls c_;
  SettingsStore settings_;
  std::vector<std::string> plan_type_parts_;
  std::string window_start_label_;
  std::string window_end_label_;
  WelcomeWindow* welcome_ = nullptr;
  RecordInputGuard* config_inputs_ = nullptr;     // the boxes of the configuration record
  RecordInputGuard* plan_type_inputs_ = nullptr;  // the boxes of the plan-type record
  PlanRunGate plan_gate_;
  TextListModel* verification_items_ = nullptr;  // the items of 找验证开始组合框
  std::unique_ptr<FeedController> feed_;

  std::unique_ptr<SearchEngine> search_;
  std::uint64_t search_serial_ = 0;     // events of an older engine are dropped
  QTimer* candidate_timer_ = nullptr;   // shows the latest candidate while running
  bool search_publish_pending_ = false; // a change not yet published
  std::unique_ptr<SearchInputs> published_inputs_;  // the settings the workers have
  HistorySnapshot published_history_;                // and the history with them
  // The extra columns of 搜索列表框 (search_list_figures.cpp).
  std::unique_ptr<SearchListFigures> list_figures_;
};

}  // namespace lt::ui
