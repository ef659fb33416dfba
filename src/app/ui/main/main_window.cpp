// The main window: composition of the panels, the links between them,
// creation, restoring and saving the settings, and the two ways of ending
// the program.
#include "app/ui/main/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/core/settings_records.h"
#include "app/core/welcome.h"
#include "app/ui/feed/draw_import_export.h"
#include "app/ui/main/file_names.h"
#include "app/ui/main/report_export.h"
#include "app/ui/plan/plan_panel.h"
#include "app/ui/publish/publish_panel.h"
#include "app/ui/search/search_panel.h"
#include "app/ui/stats/stats_panel.h"
#include "app/ui/track/archive_binding.h"
#include "app/ui/track/track_panel.h"
#include "app/ui/welcome/welcome_window.h"
#include "app/ui/widgets/accessible_names.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/history_model.h"
#include "app/ui/widgets/history_status_line.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/ui_build.h"
#include "app/ui/widgets/window_services.h"
#include "archive/archive_file.h"
#include "base/conversions.h"
#include "base/gbk.h"
#include "plan/plan_walk.h"

namespace lt::ui {

namespace {

// The client area that holds the layout's 1001 x 578 window with its frame.
constexpr int kClientWidth = 993;
constexpr int kClientHeight = 550;

// Names both files of a damaged settings file that was kept and repaired.
QString SettingsRepairedText(const QString& file, const QString& copy) {
  return Utf8Text(u8"配置文件已损坏（记录不完整），原文件已原样保存为：\n") + copy +
         Utf8Text(u8"\n并已修复：\n") + file +
         Utf8Text(u8"\n完整的设置都已保留，缺失的设置恢复为初始值，此后的设置照常保存。");
}

}  // namespace

MainWindow::MainWindow(WindowServices* services, StartSetup setup, QWidget* parent)
    : QWidget(parent), services_(services), start_(std::move(setup)) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(Utf8Text(u8"岚栖数字彩计划软件"));
  setFont(WindowFont());
  move(50, 50);
  // The client area of the layout's 1001 x 578 window with its frame is the
  // smallest; the window can be enlarged from there.
  setMinimumSize(kClientWidth, kClientHeight);
  resize(kClientWidth, kClientHeight);
  BuildFrame();
  MakePanels();
  Relayout();
  // The tab key walks the controls in the order the eye reads them, across
  // the panels.
  SetTabOrderByPlace(this);
  connect(exit_button_, &QPushButton::clicked, this, &MainWindow::OnExitClicked);
  // A formula put in use by the start button is tracked while the archive is on.
  connect(run_button_, &QPushButton::clicked, this, [this] { TrackFormula(); });
}

MainWindow::~MainWindow() {
  search_.reset();
  feed_.reset();
  // The plan panel listens to the history source, a member of the window
  // that goes before the window's children do.
  delete panels_.plan;
  panels_.plan = nullptr;
}

void MainWindow::BuildFrame() {
  tabs_ = Place(new QTabWidget(this), u8"高级选择夹1", {720, 8, 264, 456});
  if (QStyle* classic = ClassicStyle()) {
    tabs_->setStyle(classic);
    tabs_->tabBar()->setStyle(classic);
  }
  plan_page_ = new TabPage(tabs_);
  plan_page_->setObjectName(Utf8Text(u8"选择方案"));
  tabs_->addTab(plan_page_, Utf8Text(u8"选择方案"));
  auto* about_page = new TabPage(tabs_);
  about_page->setObjectName(Utf8Text(u8"关于软件"));
  tabs_->addTab(about_page, Utf8Text(u8"关于软件"));
  stats_page_ = new TabPage(tabs_);
  stats_page_->setObjectName(Utf8Text(u8"统计"));
  tabs_->addTab(stats_page_, Utf8Text(u8"统计"));

  MakeLabel(about_page->Canvas(), u8"标签3", u8"岚栖数字彩计划软件", {8, 40, 248, 24});
  // The running version has one source; the welcome window reads it back
  // from this label's caption.
  version_label_ = MakeLabel(about_page->Canvas(), u8"版本号标签", u8"", {144, 72, 88, 24});
  SetCaption(version_label_, CurrentVersionText());

  run_frame_ = MakeFrame(this, u8"外形框1", {728, 480, 128, 56});
  run_button_ = Place(new QPushButton(Utf8Text(u8"开始计划"), run_frame_), u8"开始计划", {8, 8, 112, 40});
  exit_frame_ = MakeFrame(this, u8"外形框8", {864, 480, 128, 56});
  exit_button_ = Place(new QPushButton(Utf8Text(u8"退出程序"), exit_frame_), u8"结束按钮", {8, 8, 112, 40});
}

void MainWindow::MakePanels() {
  auto* publish = new PublishPanel(services_, this);
  auto* stats = Place(new StatsPanel(stats_page_->Canvas()), u8"统计面板", {8, 24, 248, 424});
  PlanPanel::Links links;
  links.complete_input = [this](PlanRunInput& input) {
    input.formula = panels_.publish->Formula();
    input.publish = panels_.publish->Texts();
    input.lottery = feed_->LotteryCaption();
    input.issue_label = feed_->IssueCaption();
  };
  links.show_formulas = [this](const std::vector<std::string>& formulas, const std::string& position) {
    search_->ShowRestoredFormulas(formulas, position);
  };
  auto* plan = new PlanPanel(settings_, history_.get(), {publish->ReportBox(), stats, run_button_}, std::move(links),
                             plan_page_->Canvas());
  plan->setGeometry(8, 24, 248, 96);
  // A new draw runs the plan through the same gate as the start button. The
  // feed's room lies over the report's corner (its lottery list opens over
  // the report), so it comes after the publish panel.
  feed_ = std::make_unique<FeedPanel>(std::move(start_.feed), plan->Boxes().verify_start_combo, history_,
                                      [plan] { plan->RunPlan(); }, this);
  search_ = std::make_unique<SearchPanel>(*plan, history_.get(), services_, plan_page_->Canvas());
  panels_ = {feed_.get(), publish, plan, search_.get(), stats};
  // The status line over the grid says so too, where the user looks at the draws.
  connect(plan, &PlanPanel::figuresStaleChanged, this, [this](bool stale) {
    feed_->StatusLine()->ShowText(HistoryStatusLine::Kind::kFigures, stale ? StatsPanel::StaleNote() : QString());
  });
  // A double-click on a found formula puts it in use and runs the plan.
  connect(search_.get(), &SearchPanel::formulaChosen, this, [this](const std::string& formula) {
    panels_.publish->SetFormula(formula);
    panels_.plan->RunPlan();
    TrackFormula();
  });

  // The draw archive and the context menus that bring draws in and take the
  // history and the results out.
  archive_ = new ArchiveBinding(feed_.get(), services_, this);
  connect(archive_, &ArchiveBinding::switched, this, &MainWindow::ShowTrackingPage);
  new DrawImportExport(feed_.get(), archive_, services_, [this](bool on) { on ? TurnArchiveOn() : TurnArchiveOff(); },
                       this);
  new ReportExport(publish->ReportBox(), search_->ResultList(), services_, archive_,
                   [this](const std::string& formula) { TrackFormula(formula); }, this);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void MainWindow::Relayout() {
  if (!feed_) return;
  // The room beyond the initial client area: the height goes to the grid,
  // the report, the search list and the pages; the width half to the report
  // and half to the tab control, whose pages take it.
  const int extra_width = std::max(0, width() - kClientWidth);
  const int extra_height = std::max(0, height() - kClientHeight);
  const int report_width = extra_width / 2;
  const int tabs_width = extra_width - report_width;
  feed_->setGeometry(8, 8, 704, 536 + extra_height);
  panels_.publish->setGeometry(264, 96, 448 + report_width, 448 + extra_height);
  tabs_->setGeometry(720 + report_width, 8, 264 + tabs_width, 456 + extra_height);
  // Inside the tab control: the plan settings keep their place, the search
  // list and the pages below the tab row take the rest.
  search_->setGeometry(8, 120, 248 + tabs_width, 328 + extra_height);
  const QRect page_room(8, 24, 248 + tabs_width, 424 + extra_height);
  panels_.stats->setGeometry(page_room);
  if (track_panel_ != nullptr) track_panel_->setGeometry(page_room);
  run_frame_->move(728 + extra_width, 480 + extra_height);
  exit_frame_->move(864 + extra_width, 480 + extra_height);
}

void MainWindow::OnMainWindowCreated() {
  feed_->SetUpGridColumns();
  SetWindowCaption(this, Gbk(u8"岚栖数字彩计划软件 ") + Caption(version_label_));
  std::string problem;
  if (!OpenSettingsFile(&problem)) {
    services_->ShowMessageWithDetail(this, FromGbk(SettingsOpenFailedText()),
                                     FileNameText(start_.settings_file) + Utf8Text(u8"：") + FromGbk(problem));
    return;
  }
  if (!settings_.damaged_copy().empty()) {
    services_->ShowMessage(this, SettingsRepairedText(FileNameText(start_.settings_file),
                                                      FileNameText(settings_.damaged_copy())));
  }
  if (!settings_.ReadField(PlanTypeSettingsField(PlanType::kDingwei)).empty()) {
    panels_.plan->OnPlanTypeClicked(PlanType::kDingwei);
  }
  StartArchive();
  RestoreConfiguration();
  RunWelcomeWindow();
}

void MainWindow::StartArchive() {
  // The archive named for this run, else the one beside the settings file
  // once the user turned it on; none otherwise.
  if (!start_.archive_file.empty()) {
    archive_->TurnOn(start_.archive_file, true);
    return;
  }
  const std::filesystem::path beside = ArchivePathBeside(start_.settings_file);
  std::error_code error;
  if (std::filesystem::exists(beside, error)) archive_->TurnOn(beside, false);
}

void MainWindow::TurnArchiveOn() {
  if (archive_->IsOn()) return;
  archive_->TurnOn(ArchivePathBeside(start_.settings_file), false);
  // The draws shown go into the new archive with the next load.
  feed_->OnReloadLinkPressed();
}

void MainWindow::TurnArchiveOff() { archive_->TurnOff(); }

void MainWindow::ShowTrackingPage(bool on) {
  if (on == (track_panel_ != nullptr)) return;
  if (!on) {
    QWidget* page = track_panel_->parentWidget()->parentWidget();
    tabs_->removeTab(tabs_->indexOf(page));
    delete page;
    track_panel_ = nullptr;
    return;
  }
  auto* page = new TabPage(tabs_);
  page->setObjectName(Utf8Text(u8"跟踪"));
  tabs_->addTab(page, Utf8Text(u8"跟踪"));
  // The page's room is the 统计 page's.
  track_panel_ = Place(new TrackPanel(archive_, [this](const TrackedKey& key) { UseTrackedFormula(key); },
                                      page->Canvas()),
                       u8"跟踪面板", panels_.stats->geometry());
}

void MainWindow::TrackFormula(const std::string& formula) {
  if (!archive_->IsOn()) return;
  const HistorySnapshot history = history_->Current();
  if (history->empty()) return;
  const PlanSettings settings = panels_.plan->Settings();
  const std::string tracked = formula.empty() ? panels_.publish->Formula() : formula;
  if (settings.Refused() || tracked.empty()) return;
  // The backtest at this moment: the run just made for the formula in use
  // (a refused run tracks nothing), the same run for a pinned one.
  const bool in_use = formula.empty();
  const std::optional<PlanCounts> backtest =
      in_use ? panels_.plan->LastRunCounts() : panels_.plan->Backtest(formula);
  if (in_use && !backtest) return;
  TrackedKey key;
  key.lottery = feed_->Feed().state().lottery_code;
  key.formula = tracked;
  key.type = settings.type;
  key.position = settings.position;
  key.periods = settings.periods;
  key.count = settings.count;
  archive_->Track(std::move(key), history->front(), backtest);
}

void MainWindow::UseTrackedFormula(const TrackedKey& key) {
  PlanPanel* plan = panels_.plan;
  if (key.type != plan->CheckedType()) plan->OnPlanTypeClicked(key.type);
  const PlanBoxes& boxes = plan->Boxes();
  for (int i = 0; i < ItemCount(boxes.position_combo); ++i) {
    if (ItemText(boxes.position_combo, i) == key.position) SetSelection(boxes.position_combo, i);
  }
  SetText(boxes.periods_edit, std::to_string(key.periods));
  SetText(boxes.digits_edit, std::to_string(key.count));
  panels_.publish->SetFormula(key.formula);
  plan->RunPlan();
}

bool MainWindow::OpenSettingsFile(std::string* problem) {
  const std::filesystem::path& file = start_.settings_file;
  // Creates the file when it is missing and says why one cannot serve.
  *problem = SettingsStore::UsableProblem(file);
  if (!problem->empty()) return false;
  if (settings_.Open(file)) return true;
  *problem = settings_.problem();
  return false;
}

void MainWindow::RestoreConfiguration() {
  const std::string config = settings_.ReadField(kFieldConfig);
  if (config.empty()) return;  // nothing restored, no lottery selected
  if (const std::optional<ConfigRecord> record = ParseConfigRecord(config)) {
    feed_->SelectLottery(record->lottery);
    panels_.publish->Restore(*record);
  }
  feed_->OnLotterySelected();
}

void MainWindow::RunWelcomeWindow() {
  // The version check reads the caption of 版本号标签 when a notice arrives.
  WelcomeWindow welcome(services_, this, start_.welcome, [this] { return Caption(version_label_); });
  welcome_ = &welcome;
  services_->RunModal(&welcome);
  welcome_ = nullptr;
}

void MainWindow::SaveSettings() {
  settings_.GoToFirstRecord();
  settings_.WriteField(PlanTypeSettingsField(panels_.plan->CheckedType()),
                       panels_.plan->PlanTypeRecordText(search_->ListedFormulas()));
  settings_.WriteField(kFieldConfig, FormatConfigRecord(panels_.publish->Record(feed_->LotteryCaption())));
  feed_->StopLiveFetch();
}

void MainWindow::OnMainWindowDestroying() { SaveSettings(); }

void MainWindow::OnExitClicked() {
  SaveSettings();
  services_->EndProgram(0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  OnMainWindowDestroying();
  event->accept();
}

}  // namespace lt::ui
