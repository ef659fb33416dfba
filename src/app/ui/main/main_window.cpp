// The main window: composition of the panels, the links between them,
// creation, restoring and saving the settings, and the two ways of ending
// the program.
#include "app/ui/main/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <system_error>

#include "app/core/settings_records.h"
#include "app/ui/feed/draw_import_export.h"
#include "app/ui/main/main_layout.h"
#include "app/ui/main/report_export.h"
#include "app/ui/plan/plan_panel.h"
#include "app/ui/publish/publish_panel.h"
#include "app/ui/search/search_panel.h"
#include "app/ui/stats/stats_panel.h"
#include "app/ui/track/archive_binding.h"
#include "app/ui/track/track_panel.h"
#include "app/ui/welcome/welcome_window.h"
#include "app/ui/widgets/accessible_rows.h"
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

QString FileNameText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Names both files of a damaged settings file that was kept and repaired.
QString SettingsRepairedText(const QString& file, const QString& copy) {
  return Utf8Text(u8"配置文件已损坏（记录不完整），原文件已原样保存为：\n") + copy +
         Utf8Text(u8"\n并已修复：\n") + file +
         Utf8Text(u8"\n完整的设置都已保留，缺失的设置恢复为初始值，此后的设置照常保存。");
}

}  // namespace

MainWindow::MainWindow(WindowServices* services, QWidget* parent)
    : QWidget(parent), services_(services), c_(BuildMainLayout(this, services)) {
  MakePanels();
  connect(c_.exit_button, &QPushButton::clicked, this, &MainWindow::OnExitClicked);
  // The context menus that bring draws in and take the history and the
  // results out.
  new DrawImportExport(this);
  new ReportExport(this);
  archive_ = new ArchiveBinding(this);
  connect(archive_, &ArchiveBinding::switched, this, &MainWindow::ShowTrackingPage);
  // A formula put in use by the start button is tracked while the archive is on.
  connect(c_.run_button, &QPushButton::clicked, this, [this] { TrackFormula(); });
}

MainWindow::~MainWindow() {
  search_.reset();
  feed_.reset();
}

void MainWindow::MakePanels() {
  publish_ = std::make_unique<PublishPanel>(c_, c_.report_box, this);
  PlanPanel::Links links;
  links.complete_input = [this](PlanRunInput& input) {
    input.formula = publish_->Formula();
    input.publish = publish_->Texts();
    input.lottery = Caption(c_.lottery_label);
    input.issue_label = Caption(c_.issue_label);
  };
  links.show_formulas = [this](const std::vector<std::string>& formulas, const std::string& position) {
    search_->ShowRestoredFormulas(formulas, position);
  };
  plan_ = std::make_unique<PlanPanel>(c_, settings_, history_.get(), std::move(links), this);
  // A new draw runs the plan through the same gate as the start button.
  feed_ = std::make_unique<FeedPanel>(c_, c_.verify_start_combo, history_, [this] { plan_->RunPlan(); }, this);
  search_ = std::make_unique<SearchPanel>(c_, *plan_, history_.get(), services_, this);
  PlanPanel* plan = plan_.get();
  // The status line over the grid says so too, where the user looks at the draws.
  connect(plan, &PlanPanel::figuresStaleChanged, this, [this](bool stale) {
    c_.status_line->ShowText(HistoryStatusLine::Kind::kFigures, stale ? StatsPanel::StaleNote() : QString());
  });
  // A double-click on a found formula puts it in use and runs the plan.
  connect(search_.get(), &SearchPanel::formulaChosen, this, [this](const std::string& formula) {
    publish_->SetFormula(formula);
    plan_->RunPlan();
    TrackFormula();
  });
  // Screen readers count a list's rows again once rows went (the models are
  // all set by now).
  for (QAbstractItemView* list : {static_cast<QAbstractItemView*>(c_.grid), static_cast<QAbstractItemView*>(c_.result_list),
                                  static_cast<QAbstractItemView*>(c_.lottery_list), c_.position_combo->view(),
                                  c_.verify_start_combo->view()}) {
    AnnounceRowRemovals(list);
  }
}

void MainWindow::OnMainWindowCreated() {
  feed_->SetUpGridColumns();
  SetWindowCaption(this, Gbk(u8"岚栖数字彩计划软件 ") + Caption(c_.version_label));
  std::string problem;
  if (!OpenSettingsFile(&problem)) {
    services_->ShowMessageWithDetail(this, FromGbk(SettingsOpenFailedText()),
                                     FileNameText(start_.settings_file) + Utf8Text(u8"：") + FromGbk(problem));
    return;
  }
  if (!settings_.damaged_copy().empty()) {
    services_->ShowMessage(this, SettingsRepairedText(FileNameText(start_.settings_file),
                                                      FileNameText(settings_.damaged_copy().string())));
  }
  if (!settings_.ReadField(PlanTypeSettingsField(PlanType::kDingwei)).empty()) {
    OnPlanTypeClicked(PlanType::kDingwei);
  }
  StartArchive();
  RestoreConfiguration();
  RunWelcomeWindow();
}

void MainWindow::StartArchive() {
  // The archive named for this run, else the one beside the settings file
  // once the user turned it on; none otherwise.
  if (!start_.archive_file.empty()) {
    archive_->TurnOn(std::filesystem::path(start_.archive_file), true);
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
    c_.tabs->removeTab(c_.tabs->indexOf(page));
    delete page;
    track_panel_ = nullptr;
    return;
  }
  auto* page = new TabPage(c_.tabs);
  page->setObjectName(Utf8Text(u8"跟踪"));
  c_.tabs->addTab(page, Utf8Text(u8"跟踪"));
  track_panel_ = Place(new TrackPanel(archive_, [this](const TrackedKey& key) { UseTrackedFormula(key); },
                                      page->Canvas()),
                       u8"跟踪面板", {8, 24, 248, 424});
}

void MainWindow::TrackFormula(const std::string& formula) {
  if (!archive_->IsOn()) return;
  const HistorySnapshot history = history_->Current();
  if (history->empty()) return;
  const PlanSettings settings = plan_->Settings();
  const std::string tracked = formula.empty() ? publish_->Formula() : formula;
  if (settings.Refused() || tracked.empty()) return;
  // The backtest at this moment: the run just made for the formula in use
  // (a refused run tracks nothing), the same run for a pinned one.
  const bool in_use = formula.empty();
  const std::optional<PlanCounts> backtest = in_use ? plan_->LastRunCounts() : plan_->Backtest(formula);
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
  if (key.type != plan_->CheckedType()) OnPlanTypeClicked(key.type);
  for (int i = 0; i < ItemCount(c_.position_combo); ++i) {
    if (ItemText(c_.position_combo, i) == key.position) SetSelection(c_.position_combo, i);
  }
  SetText(c_.periods_edit, std::to_string(key.periods));
  SetText(c_.digits_edit, std::to_string(key.count));
  publish_->SetFormula(key.formula);
  plan_->RunPlan();
}

bool MainWindow::OpenSettingsFile(std::string* problem) {
  const std::string& file = start_.settings_file;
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
    publish_->Restore(*record);
  }
  feed_->OnLotterySelected();
}

void MainWindow::RunWelcomeWindow() {
  // The version check reads the caption of 版本号标签 when a notice arrives.
  WelcomeWindow welcome(services_, this, start_.welcome, [this] { return Caption(c_.version_label); });
  welcome_ = &welcome;
  services_->RunModal(&welcome);
  welcome_ = nullptr;
}

void MainWindow::SaveSettings() {
  settings_.GoToFirstRecord();
  settings_.WriteField(PlanTypeSettingsField(plan_->CheckedType()),
                       plan_->PlanTypeRecordText(search_->ListedFormulas()));
  settings_.WriteField(kFieldConfig, FormatConfigRecord(publish_->Record(Caption(c_.lottery_label))));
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

// What the panels do, reachable from the window for the program's tools and
// tests.
void MainWindow::SetFeedSetup(FeedSetup setup) {
  feed_->SetSetup(std::move(setup));
  if (archive_ && archive_->IsOn()) feed_->Feed().SetArchive(archive_);
}
FeedController& MainWindow::Feed() const { return feed_->Feed(); }
PlanType MainWindow::CheckedPlanType() const { return plan_->CheckedType(); }
const std::string& MainWindow::WindowStartLabel() const { return plan_->WindowStartLabel(); }
const std::string& MainWindow::WindowEndLabel() const { return plan_->WindowEndLabel(); }
SearchEngine& MainWindow::Search() const { return search_->Search(); }
void MainWindow::SetSearchCandidates(std::function<std::string()> source, int workers) {
  search_->SetCandidates(std::move(source), workers);
}
void MainWindow::OnPlanTypeClicked(PlanType type) { plan_->OnPlanTypeClicked(type); }
void MainWindow::RunPlan() { plan_->RunPlan(); }
void MainWindow::OnLotterySelected() { feed_->OnLotterySelected(); }
void MainWindow::OnReloadLinkPressed() { feed_->OnReloadLinkPressed(); }
void MainWindow::OnDrawTimerTick() { feed_->OnDrawTimerTick(); }
void MainWindow::OnSearchLinkPressed() { search_->OnSearchLinkPressed(); }
void MainWindow::OnResultDoubleClicked() { search_->OnResultDoubleClicked(); }

}  // namespace lt::ui
