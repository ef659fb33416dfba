// The search panel: see search_panel.h.
#include "app/ui/search/search_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

#include "app/ui/plan/plan_panel.h"
#include "app/ui/search/search_list_figures.h"
#include "app/ui/widgets/accessible_names.h"
#include "app/ui/widgets/accessible_rows.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/history_model.h"
#include "app/ui/widgets/link_label.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/section_header.h"
#include "app/ui/widgets/ui_build.h"
#include "app/ui/widgets/window_services.h"
#include "base/conversions.h"
#include "base/gbk.h"
#include "plan/plan_run.h"
#include "search/search_engine.h"
#include "search/tried_caption.h"

namespace lt::ui {

namespace {

// How often 找公式编辑框 shows the latest candidate while a search runs: often
// enough to look alive, far less often than candidates are verified.
constexpr int kCandidateDisplayMs = 40;

}  // namespace

SearchPanel::SearchPanel(const PlanPanel& plan, HistorySource* history, WindowServices* services, QWidget* parent)
    : QWidget(parent), plan_(plan), history_(history), services_(services) {
  setObjectName(QStringLiteral("SearchPanel"));
  Build();
  resize(248, 328);
  Relayout();
  connect(c_.search_link, &LinkLabel::pressed, this, &SearchPanel::OnSearchLinkPressed);
  connect(c_.result_list, &QTreeWidget::itemDoubleClicked, this, &SearchPanel::OnResultDoubleClicked);

  candidate_timer_ = new QTimer(this);
  candidate_timer_->setInterval(kCandidateDisplayMs);
  connect(candidate_timer_, &QTimer::timeout, this, &SearchPanel::ShowSearchCandidate);

  // Every edit of a setting the search reads, and whatever changes the grid's
  // rows (a load, a new draw, a grid command), reaches the workers as one
  // publication of the settings and the rows the grid shows, made when
  // control is back in the event loop: a new draw moves the selected
  // verification start and grows the history in one handler, and the
  // workers must never see the one without the other.
  connect(&plan_, &PlanPanel::settingsChanged, this, &SearchPanel::ScheduleSearchPublish);
  connect(c_.holdout_check, &QCheckBox::toggled, this, &SearchPanel::ScheduleSearchPublish);
  history_listener_ =
      history_->Listen([this](const HistorySnapshot&, HistoryChange) { ScheduleSearchPublish(); });

  // The 15-row stop counts the rows 搜索列表框 shows, whoever changed them (a
  // found formula, a plan-type click that refills the list).
  const QAbstractItemModel* list = c_.result_list->model();
  connect(list, &QAbstractItemModel::rowsInserted, this, &SearchPanel::ReportListedRows);
  connect(list, &QAbstractItemModel::rowsRemoved, this, &SearchPanel::ReportListedRows);
  connect(list, &QAbstractItemModel::modelReset, this, &SearchPanel::ReportListedRows);

  // The figures beside each row; restored rows get theirs for the settings
  // and the rows the grid shows. A child (tests find it by name) that the
  // panel deletes first, before its worker could post into a panel going.
  list_figures_ = std::make_unique<SearchListFigures>(
      c_.result_list,
      [this] { return std::pair<SearchSettings, HistorySnapshot>(ReadSearchSettings(), history_->Current()); },
      this);

  MakeSearch(nullptr, 0);
  // Screen readers count the list's rows again once rows went.
  AnnounceRowRemovals(c_.result_list);
}

// The places are relative to the panel, which stands at (8, 120) of the tab
// control.
void SearchPanel::Build() {
  c_.result_list = Place(new QTreeWidget(this), u8"搜索列表框", {0, 0, 248, 280});
  SectionHeader::InstallOn(c_.result_list);
  c_.result_list->setColumnCount(3);
  c_.result_list->setHeaderLabels(
      {Utf8Text(u8"当前公式[双击使用]"), Utf8Text(u8"准确率"), Utf8Text(u8"类型")});
  c_.result_list->setColumnWidth(0, 126);
  c_.result_list->setColumnWidth(1, 48);
  c_.result_list->setColumnWidth(2, 48);
  c_.result_list->header()->setStretchLastSection(false);
  c_.result_list->setRootIsDecorated(false);
  c_.result_list->setUniformRowHeights(true);
  c_.result_list->setItemsExpandable(false);
  c_.result_list->setSelectionMode(QAbstractItemView::SingleSelection);
  c_.result_list->setEditTriggers(QAbstractItemView::NoEditTriggers);

  // Between the list and the candidate box: the holdout option (off, so the
  // search accepts as it always has) and the count of tried candidates.
  c_.holdout_check = Place(new QCheckBox(Utf8Text(u8"检验窗口也须达到准确率"), this), u8"检验窗口复选框",
                           {0, 281, 160, 16});
  c_.holdout_check->setToolTip(
      Utf8Text(u8"勾选后，公式在验证窗口之前同样多期开奖上的准确率也须达到目标才列出；记录不足时不列出。"));
  c_.tried_label = MakeLabel(this, u8"已试公式标签", u8"", {160, 281, 88, 16});
  c_.tried_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  c_.tried_label->setToolTip(
      Utf8Text(u8"本次搜索已验证的候选公式数和每秒验证的个数；校正概率按找到公式时的这个数计算。"));

  c_.search_formula_edit = MakeEdit(this, u8"找公式编辑框", u8"", {0, 296, 160, 28});
  c_.search_formula_edit->setReadOnly(true);
  c_.search_formula_edit->setAlignment(Qt::AlignCenter);
  c_.search_link = Place(new LinkLabel(Utf8Text(u8"搜索新公式"), this), u8"搜索新公式超级链接框", {168, 296, 80, 32});

  NameControl(c_.search_formula_edit, Utf8Text(u8"找公式"));
  NameControl(c_.result_list, Utf8Text(u8"搜索结果"));
  NameControl(c_.holdout_check, c_.holdout_check->text());
}

void SearchPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void SearchPanel::Relayout() {
  const int w = width();
  const int h = height();
  c_.result_list->setGeometry(0, 0, w, h - 48);
  c_.holdout_check->setGeometry(0, h - 47, 160, 16);
  c_.tried_label->setGeometry(w - 88, h - 47, 88, 16);
  c_.search_formula_edit->setGeometry(0, h - 32, 160, 28);
  c_.search_link->setGeometry(w - 80, h - 32, 80, 32);
  // Beyond the initial width the formula column takes the width the other
  // columns leave (a vertical scroll bar's width kept free), so the formula
  // and all its figures are read side by side; it never gets narrower than
  // its initial 126 pixels.
  QTreeWidget* list = c_.result_list;
  if (w <= 248) {
    list->setColumnWidth(0, 126);
    return;
  }
  int others = 0;
  for (int column = 1; column < list->columnCount(); ++column) others += list->columnWidth(column);
  const int frame = 2 * list->frameWidth();
  const int free = w - frame - list->verticalScrollBar()->sizeHint().width() - others;
  list->setColumnWidth(0, std::max(126, free));
}

void SearchPanel::MakeSearch(std::function<std::string()> source, int workers) {
  ShutDown();
  // Calls of an engine replaced here may still be queued; the engine's job
  // runner drops them once the engine has gone (ShutDown).
  SearchEvents events;
  events.rows_found = [this](const std::vector<SearchRow>& rows) { OnSearchRowsFound(rows); };
  events.run_ended = [this](const SearchOutcome& outcome) { OnSearchRunEnded(outcome); };
  // Queued to this panel's thread. The engine goes before the panel does
  // (ShutDown), and Qt drops calls queued for an object being destroyed.
  SearchEngine::Poster post = [this](SearchEngine::Task task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
  };
  if (source) {
    search_ = std::make_unique<SearchEngine>(std::move(post), std::move(events),
                                             SearchEngine::CandidateSource(std::move(source)), workers);
  } else {
    search_ = std::make_unique<SearchEngine>(std::move(post), std::move(events), nullptr, workers);
  }
  // Rows found within half a display period of the previous delivery go
  // with the next: the window shows them at its tick anyway.
  search_->SetRowBatchPeriod(std::chrono::milliseconds(kCandidateDisplayMs / 2));
  published_settings_.reset();
  published_history_.reset();
  PublishSearchSettings();
  ReportListedRows();
  ShowSearchRunState();
}

void SearchPanel::SetCandidates(std::function<std::string()> source, int workers) {
  if (search_ && search_->Running()) return;
  MakeSearch(std::move(source), workers);
}

SearchPanel::~SearchPanel() {
  history_->StopListening(history_listener_);
  list_figures_.reset();
  ShutDown();
}

void SearchPanel::ShutDown() {
  if (candidate_timer_ != nullptr) candidate_timer_->stop();
  // No tick comes to show what the controls hold. Rows are held only while
  // a run goes on, and this engine is going with its run.
  held_rows_.clear();
  ReleasePaint();
  // Stops the workers, which give up their candidates in hand at the next
  // tested row, and waits for them; afterwards nothing is posted here, and
  // what they posted before is dropped.
  search_.reset();
}

SearchSettings SearchPanel::ReadSearchSettings() const {
  return SearchSettings{plan_.Settings(), c_.holdout_check->isChecked()};
}

void SearchPanel::PublishSearchSettings() {
  search_publish_pending_ = false;
  if (list_figures_) list_figures_->InputsMayHaveChanged();
  if (!search_) return;  // the controls are still being set up
  SearchSettings settings = ReadSearchSettings();
  // The feed's current snapshot: shared, never copied, never changed.
  HistorySnapshot history = history_->Current();
  if (published_settings_ && *published_settings_ == settings && published_history_ == history) return;
  published_settings_ = std::make_unique<SearchSettings>(settings);
  published_history_ = history;
  search_->Publish(std::move(settings), std::move(history));
}

void SearchPanel::ScheduleSearchPublish() {
  // Rows held for the display tick join the list first: a change of the
  // settings or the history treats them as every other listed row.
  InsertHeldRows();
  // Figures beside the list that no longer fit say so at once.
  if (list_figures_) list_figures_->NoteChange();
  // A burst of changes (a grid filled cell by cell, a new draw with its
  // verification start) is published once, when control is back in the
  // event loop.
  if (search_publish_pending_) return;
  search_publish_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (search_publish_pending_) PublishSearchSettings();
  });
}

void SearchPanel::ReportListedRows() {
  if (adding_found_row_) return;
  if (search_) search_->SetListedRows(ItemCount(c_.result_list) + static_cast<int>(held_rows_.size()));
}

void SearchPanel::ShowTriedCount() {
  // The rate of a run that has stopped stays as it was when it stopped.
  const auto now = clock_();
  if (!search_->Running() && !run_end_) run_end_ = now;
  const std::uint64_t tried = search_->CandidatesTried();
  const std::optional<double> rate = TriedPerSecond(tried, run_end_.value_or(now) - run_start_);
  // The label shows the rate beside the count where it has the room (a wider
  // window); at the initial size the rate is in its tooltip and its name.
  const QString full = FromGbk(TriedCaption(tried, rate));
  QLabel* label = c_.tried_label;
  // Without a rate (the first half second of a run) the full text is the
  // short one: nothing to measure, at every start of a run.
  const bool fits = !rate || label->fontMetrics().horizontalAdvance(full) <= label->contentsRect().width();
  label->setText(fits ? full : FromGbk(TriedCaption(tried, std::nullopt)));
  label->setToolTip(full + QLatin1Char('\n') + TriedExplanation());
  label->setAccessibleName(FromGbk(TriedAccessibleName(tried, rate)));
}

QString SearchPanel::TriedExplanation() {
  return Utf8Text(u8"本次搜索已验证的候选公式数和每秒验证的个数；校正概率按找到公式时的这个数计算。");
}

void SearchPanel::HoldPaint() {
  if (paint_held_) return;
  paint_held_ = true;
  for (QWidget* w : {static_cast<QWidget*>(c_.result_list), static_cast<QWidget*>(c_.search_formula_edit),
                     static_cast<QWidget*>(c_.search_link), static_cast<QWidget*>(c_.tried_label)}) {
    w->setUpdatesEnabled(false);
  }
}

void SearchPanel::ReleasePaint() {
  if (!paint_held_) return;
  paint_held_ = false;
  InsertHeldRows();
  // Each repaints what changed meanwhile.
  for (QWidget* w : {static_cast<QWidget*>(c_.result_list), static_cast<QWidget*>(c_.search_formula_edit),
                     static_cast<QWidget*>(c_.search_link), static_cast<QWidget*>(c_.tried_label)}) {
    w->setUpdatesEnabled(true);
  }
}

void SearchPanel::ShowLatestCandidate() {
  std::string candidate;
  if (search_->TakeCandidate(&candidate)) SetText(c_.search_formula_edit, candidate);
  ShowTriedCount();
}

void SearchPanel::ShowSearchCandidate() {
  search_->DeliverWaitingRows();
  ReleasePaint();
  ShowLatestCandidate();
  if (!search_->Running()) {
    // The candidates in hand after a stop still count as tried.
    if (search_->Idle()) candidate_timer_->stop();
    return;
  }
  // A setting changed without telling (a selection set with its signals
  // blocked) still reaches the worker within one display period.
  PublishSearchSettings();
}

void SearchPanel::ShowSearchRunState() {
  SetCaption(c_.search_link, search_->Running() ? Gbk(u8"停止搜索") : Gbk(u8"搜索新公式"));
}

void SearchPanel::ShowSearchStatus(const SearchOutcome& outcome) {
  // A run that ended by itself says why where its candidates showed, without
  // a message box popping up over whatever the user does meanwhile. The box
  // is narrow; the whole text shows when the pointer rests on it.
  const std::string text = SearchStatusText(outcome);
  if (text.empty()) return;
  SetText(c_.search_formula_edit, text);
  c_.search_formula_edit->setToolTip(FromGbk(text));
}

void SearchPanel::OnSearchLinkPressed() {
  // A running search can always be stopped; the rows found so far stay.
  if (search_->Running()) {
    search_->Stop();
    ReleasePaint();
    ShowSearchRunState();
    return;
  }
  if (plan_.StartListEmpty()) {
    services_->ShowMessage(window(), FromGbk(NoHistoryRefusal()));
    return;
  }
  // The settings and the history exactly as the controls hold them now.
  PublishSearchSettings();

  const SearchOutcome outcome = search_->Start();
  switch (outcome.status) {
    case SearchStatus::kRunning:
      HoldPaint();
      run_start_ = clock_();
      run_end_.reset();
      held_rows_.clear();
      DeleteAllItems(c_.result_list);
      list_figures_->ListCleared();
      ShowTriedCount();
      c_.search_formula_edit->setToolTip(QString());
      // A timer still running for the previous run keeps its period.
      if (!candidate_timer_->isActive()) candidate_timer_->start();
      // The run may already have ended on its workers (a low target fills
      // the list within microseconds); the caption says so once its end
      // and its rows have reached the window.
      SetCaption(c_.search_link, Gbk(u8"停止搜索"));
      return;
    case SearchStatus::kNoHistory:
      services_->ShowMessage(window(), FromGbk(NoHistoryRefusal()));
      break;
    default:
      // Too short a history, nothing after the verification start, or
      // periods or a count the plan run refuses: the user just pressed the
      // link, so the answer comes at once and whole (找公式编辑框 is too
      // narrow for it); nothing was started.
      if (const std::string text = SearchStatusText(outcome); !text.empty()) {
        services_->ShowMessage(window(), FromGbk(text));
      }
      break;
  }
  ShowSearchRunState();
}

void SearchPanel::OnSearchRowsFound(const std::vector<SearchRow>& rows) {
  // While the list keeps what it shows on screen, the rows wait for the
  // moment it shows them (the display tick or the end of the run) and go in
  // then, all at once: the list lays its rows out once, not once for every
  // few rows a fast run delivers.
  held_rows_.insert(held_rows_.end(), rows.begin(), rows.end());
  if (!paint_held_) InsertHeldRows();
  // The tried count follows at the next display tick: a search that finds
  // many formulas would otherwise lay the label out again for each.
}

void SearchPanel::InsertHeldRows() {
  if (held_rows_.empty()) return;
  // Each item is filled before the list holds it, and the rows go in
  // together: the list and its view hear of them once, not of every cell.
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(held_rows_.size()));
  for (auto row = held_rows_.rbegin(); row != held_rows_.rend(); ++row) {  // newest on top
    items.append(SearchListFigures::MakeFound(
        QStringList{FromGbk(row->formula), FromGbk(row->accuracy_text), FromGbk(row->position)}, row->figures));
  }
  held_rows_.clear();
  // The engine counted these rows as shown when it handed them over;
  // reporting the list's count in between would tell it fewer.
  adding_found_row_ = true;
  c_.result_list->insertTopLevelItems(0, items);
  adding_found_row_ = false;
}

void SearchPanel::OnSearchRunEnded(const SearchOutcome& outcome) {
  // A run that ended within its first display period is shown at the next
  // tick, like everything else it changed: runs started one after another
  // (a low target) repaint once a period, not once a run.
  const bool held = paint_held_;
  InsertHeldRows();  // the run's rows are all there: they go in together
  ShowLatestCandidate();  // the last candidate verified
  // Workers still finishing may yet count a candidate as tried; the timer
  // stops itself once they are done and the end is on screen.
  if (!held && search_->Idle()) candidate_timer_->stop();
  ShowSearchRunState();
  ShowSearchStatus(outcome);
}

void SearchPanel::OnResultDoubleClicked() {
  const int row = SelectedItem(c_.result_list);
  if (row >= 0) emit formulaChosen(ItemText(c_.result_list, row, 0));
}

void SearchPanel::ShowRestoredFormulas(const std::vector<std::string>& formulas, const std::string& position) {
  held_rows_.clear();
  DeleteAllItems(c_.result_list);
  for (const std::string& formula : formulas) {
    SetItemText(c_.result_list, InsertItem(c_.result_list, formula), 2, position);
  }
  // Their figures follow from a worker; the panel does not wait.
  list_figures_->RestoredRowsFilled();
}

std::vector<std::string> SearchPanel::ListedFormulas() const {
  std::vector<std::string> formulas;
  // Rows still held for the display tick are listed all the same.
  for (auto row = held_rows_.rbegin(); row != held_rows_.rend(); ++row) formulas.push_back(row->formula);
  for (int i = 0; i < ItemCount(c_.result_list); ++i) formulas.push_back(ItemText(c_.result_list, i, 0));
  return formulas;
}

}  // namespace lt::ui
