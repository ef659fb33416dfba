// The draw feed panel. The feed's texts are GBK; they become QString only
// here, at the controls.
#include "app/ui/feed/feed_panel.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMetaObject>
#include <QRegion>
#include <QTimer>

#include <chrono>
#include <utility>

#include "app/ui/widgets/accessible_names.h"
#include "app/ui/widgets/accessible_rows.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/history_model.h"
#include "app/ui/widgets/history_status_line.h"
#include "app/ui/widgets/link_label.h"
#include "app/ui/widgets/lottery_list.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/ui_build.h"
#include "base/gbk.h"
#include "feed/lottery_catalogue.h"

namespace lt::ui {

namespace {

// The draw timer's period while the live monitor runs.
constexpr int kDrawTimerPeriodMs = 1000;

// How long the panel waits, when it goes, for the feed's workers it has just
// cancelled. A cancelled read returns within moments; the wait keeps a worker
// from running on while the process tears its libraries down at exit.
constexpr std::chrono::milliseconds kCancelledWorkerWait{2000};

}  // namespace

FeedPanel::FeedPanel(FeedSetup setup, QComboBox* verification_list, std::shared_ptr<HistorySource> history,
                     std::function<void()> run_plan, QWidget* parent)
    : QWidget(parent),
      verification_list_(verification_list),
      history_(std::move(history)),
      run_plan_(std::move(run_plan)) {
  setObjectName(QStringLiteral("FeedPanel"));
  BuildHistoryGroup();
  BuildLiveGroup();
  BuildLotteryList();
  Name();
  resize(704, 536);
  Relayout();

  // The grid is a view of the announced history: a load swaps the new rows
  // in at once, a new draw becomes row 1. The model shares the snapshot;
  // nothing is copied.
  history_listener_ = history_->Listen([this](const HistorySnapshot& snapshot, HistoryChange change) {
    HistoryModel* model = c_.grid->Model();
    if (change == HistoryChange::kNewestAdded) {
      model->InsertNewest(snapshot);
    } else {
      model->SetSnapshot(snapshot);
    }
  });
  connect(c_.reload_link, &LinkLabel::pressed, this, &FeedPanel::OnReloadLinkPressed);
  connect(c_.switch_link, &LinkLabel::pressed, this, &FeedPanel::OnSwitchLinkPressed);
  connect(c_.draw_timer, &QTimer::timeout, this, &FeedPanel::OnDrawTimerTick);
  // A choice of any item, the selected one included, is a choice.
  connect(static_cast<LotteryList*>(c_.lottery_list), &LotteryList::chosen, this,
          &FeedPanel::OnLotterySelected);
  c_.lottery_list->installEventFilter(this);
  BindVerificationList();
  // The live indicator follows the clock second: ticks a second apart, not
  // the few per cent a coarse timer may drift.
  c_.draw_timer->setTimerType(Qt::PreciseTimer);
  MakeFeed(std::move(setup));
  // Screen readers count a list's rows again once rows went.
  AnnounceRowRemovals(c_.grid);
  AnnounceRowRemovals(c_.lottery_list);
}

// The places below are relative to the panel, which stands at (8, 8) in the
// window; the history group's height follows the panel's.
void FeedPanel::BuildHistoryGroup() {
  c_.history_group = MakeGroup(this, u8"分组框2", u8"历史开奖记录", {0, 0, 248, 536});
  c_.grid = Place(new HistoryGrid(c_.history_group), u8"表格", {8, 20, 232, 476});
  // The notice lies over the grid.
  c_.loading_label =
      MakeLabel(c_.history_group, u8"显示正在读入标签", u8"正在读入开奖记录...", {24, 216, 208, 24});
  c_.loading_label->setAlignment(Qt::AlignCenter);
  c_.loading_label->raise();
  // Over the foot of the grid, shown only while there is something to say.
  c_.status_line = Place(new HistoryStatusLine(c_.history_group), u8"开奖记录状态标签", {8, 456, 232, 40});
  c_.status_line->raise();
  c_.grid_footer = MakeFrame(c_.history_group, u8"外形框9", {8, 498, 232, 30});
  c_.record_count_caption = MakeLabel(c_.grid_footer, u8"标签17", u8"当前记录数：", {8, 2, 80, 24});
  c_.record_count_label = MakeLabel(c_.grid_footer, u8"记数标签", u8"0", {80, 2, 40, 24});
  c_.reload_link = Place(new LinkLabel(Utf8Text(u8"重新载入记录"), c_.grid_footer),
                         u8"重新载入记录超级链接框", {136, 4, 84, 20});
}

void FeedPanel::BuildLiveGroup() {
  c_.live_group = MakeGroup(this, u8"分组框1", u8"实时开奖", {256, 0, 448, 88});
  c_.draw_timer = new QTimer(this);
  c_.draw_timer->setObjectName(Utf8Text(u8"开奖时钟"));
  c_.lottery_caption = MakeLabel(c_.live_group, u8"标签19", u8"当前彩种", {6, 18, 122, 20});
  c_.lottery_label = MakeLabel(c_.live_group, u8"彩种标签", u8"", {6, 37, 122, 26});
  c_.lottery_label->setText(FromGbk(InitialLotteryName()));
  c_.switch_link = Place(new LinkLabel(Utf8Text(u8"切换彩种"), c_.live_group),
                         u8"切换彩种超级链接框", {6, 62, 122, 20});

  c_.draw_panel = MakeFrame(c_.live_group, u8"外形框2", {127, 18, 313, 64});
  c_.issue_label = MakeLabel(c_.draw_panel, u8"期号标签", u8"20180407-1256", {6, 8, 83, 16});
  c_.live_caption = MakeLabel(c_.draw_panel, u8"标签2", u8"当前实时检测", {4, 26, 85, 16});
  c_.live_mark_label = MakeLabel(c_.draw_panel, u8"计时标签", u8"---", {12, 42, 77, 16});
  c_.lottery_code_label = MakeLabel(c_.draw_panel, u8"彩种代码标签", u8"标签", {121, 0, 96, 16});
  c_.lottery_code_label->hide();

  static const char8_t* const kFrameNames[5] = {u8"外形框4", u8"外形框5", u8"外形框6", u8"外形框7",
                                                u8"外形框3"};
  static const char8_t* const kDigitNames[5] = {u8"标1", u8"标2", u8"标3", u8"标4", u8"标5"};
  static const char8_t* const kDigits[5] = {u8"1", u8"2", u8"3", u8"4", u8"5"};
  for (int i = 0; i < 5; ++i) {
    c_.digit_frames[i] = MakeFrame(c_.draw_panel, kFrameNames[i], {92 + 44 * i, 12, 40, 40});
    QLabel* digit = MakeLabel(c_.digit_frames[i], kDigitNames[i], kDigits[i], {11, 4, 20, 32});
    digit->setFont(DigitFont());
    digit->setAlignment(Qt::AlignCenter);
    c_.digit_labels[i] = digit;
  }
}

void FeedPanel::BuildLotteryList() {
  // The lottery chooser lies over the live panel and the report while it is
  // shown.
  c_.lottery_list = Place(new LotteryList(this), u8"彩种列表框", {263, 64, 120, 144});
  for (const std::string& name : LotteryListItems()) c_.lottery_list->addItem(FromGbk(name));
  c_.lottery_list->setCursor(Qt::PointingHandCursor);
  c_.lottery_list->viewport()->setCursor(Qt::PointingHandCursor);
  c_.lottery_list->hide();
  c_.lottery_list->raise();
}

void FeedPanel::Name() {
  // The grid after its group's title, the lottery list (opened by 切换彩种)
  // after what it holds.
  NameControl(c_.grid, c_.history_group->title());
  NameControl(c_.lottery_list, Utf8Text(u8"彩种列表"));
}

void FeedPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void FeedPanel::Relayout() {
  // The extra height over the initial 536 pixels goes to the grid; the
  // notice stays in its middle, the status line and the footer at its foot.
  const int extra = height() - 536;
  c_.history_group->setGeometry(0, 0, 248, height());
  c_.grid->setGeometry(8, 20, 232, 476 + extra);
  c_.loading_label->setGeometry(24, 216 + extra / 2, 208, 24);
  c_.status_line->setGeometry(8, 456 + extra, 232, 40);
  c_.grid_footer->setGeometry(8, 498 + extra, 232, 30);
  UpdateMask();
}

void FeedPanel::UpdateMask() {
  QRegion room;
  for (QWidget* part : {static_cast<QWidget*>(c_.history_group), static_cast<QWidget*>(c_.live_group),
                        static_cast<QWidget*>(c_.lottery_list)}) {
    if (!part->isHidden()) room += part->geometry();
  }
  setMask(room);
}

FeedPanel::~FeedPanel() {
  ShutDown();
  history_->StopListening(history_listener_);
}

bool FeedPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == c_.lottery_list) {
    if (event->type() == QEvent::FocusOut) OnLotteryListLostFocus();
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) UpdateMask();
  }
  return QWidget::eventFilter(watched, event);
}

void FeedPanel::BindVerificationList() {
  // The verification-start list holds one item per history row. A model over
  // the feed's own texts lets a load swap tens of thousands of items in with
  // one reset, and converts only the items the list shows.
  QComboBox* combo = verification_list_;
  const int selected = combo->currentIndex();
  const QString edit_text = combo->currentText();
  std::vector<std::string> items;
  for (int i = 0; i < ItemCount(combo); ++i) items.push_back(ItemText(combo, i));
  verification_items_ = new TextListModel(combo);
  verification_items_->SetItems(std::move(items));
  combo->setModel(verification_items_);
  if (selected >= 0) {
    combo->setCurrentIndex(selected);
  } else if (combo->isEditable()) {
    combo->setEditText(edit_text);
  }
  // The popup lays its rows out without measuring every one of them.
  if (auto* popup = qobject_cast<QListView*>(combo->view())) popup->setUniformItemSizes(true);
  AnnounceRowRemovals(combo->view());
  connect(combo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (feed_) feed_->OnVerificationSelectionChanged(index);
  });
}

void FeedPanel::MakeFeed(FeedSetup setup) {
  ShutDown();
  FeedController::Options options;
  // Workers hand their results to the user-interface thread as queued calls
  // on this panel; the feed stops posting before the panel goes.
  options.post = [this](std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
  };
  options.base_url = std::move(setup.base_url);
  options.http = std::move(setup.http);
  options.clock_second = std::move(setup.clock_second);
  // Each new history is announced to the window's one source (the grid
  // follows it); a replaced feed starts from what it holds.
  options.history = history_;
  options.on_changed = [this](unsigned changes) { ShowFeedChanges(changes); };
  // A new draw runs the plan here, on the user-interface thread, through the
  // same gate as the start button.
  options.run_plan = [this] { run_plan_(); };
  feed_ = std::make_unique<FeedController>(std::move(options));
}

void FeedPanel::ShutDown() {
  if (!feed_) return;
  const std::shared_ptr<UiJobs> workers = feed_->workers();
  // Every load and fetch becomes stale and is cancelled; nothing more is
  // posted to the panel.
  feed_.reset();
  workers->WaitIdle(kCancelledWorkerWait);
}

void FeedPanel::ShowFeedChanges(unsigned changes) {
  const FeedState& state = feed_->state();

  if (changes & FeedChange::kLottery) {
    SetCaption(c_.lottery_label, state.lottery_name);
    SetCaption(c_.lottery_code_label, state.lottery_code);
  }
  if (changes & FeedChange::kSwitchText) SetCaption(c_.switch_link, state.switch_text);
  if (changes & FeedChange::kLotteryChoice) {
    QListWidget* list = c_.lottery_list;
    if (state.choosing_lottery) {
      list->show();
      list->raise();
      list->setFocus(Qt::OtherFocusReason);
    } else if (!list->isHidden()) {
      list->hide();
    }
  }

  // The verification-start list mirrors the feed's items and selection: the
  // feed decides where a new draw's issue goes and which item stays selected.
  QComboBox* combo = verification_list_;
  const std::vector<std::string>& items = state.verification_items;
  if (changes & (FeedChange::kVerificationRebuilt | FeedChange::kVerificationInserted)) {
    const int at = state.verification_inserted_at;
    const bool one_more = (changes & FeedChange::kVerificationRebuilt) == 0 && at >= 0 &&
                          static_cast<std::size_t>(at) < items.size() &&
                          items.size() == verification_items_->Items().size() + 1;
    if (one_more) {
      // The list box keeps its current item across the insertion; a text the
      // user is typing into its edit field stays unless the item changes.
      verification_items_->InsertItem(at, items[static_cast<std::size_t>(at)]);
      if (Selection(combo) != state.verification_selected) {
        SetSelection(combo, state.verification_selected);
      }
    } else {
      verification_items_->SetItems(items);
      SetSelection(combo, state.verification_selected);
    }
  }

  if (changes & FeedChange::kNewestDraw) {
    SetCaption(c_.issue_label, state.newest_issue);
    for (std::size_t i = 0; i < c_.digit_labels.size(); ++i) {
      SetCaption(c_.digit_labels[i], state.newest_digits[i]);
    }
    SetCaption(c_.record_count_label, state.history_count);
  }
  if (changes & FeedChange::kIndicator) SetCaption(c_.live_mark_label, state.indicator);
  if (changes & FeedChange::kNotice) c_.status_line->ShowText(HistoryStatusLine::Kind::kFeed, FromGbk(state.notice));

  if (changes & FeedChange::kLoading) {
    c_.grid->setVisible(!state.loading);
    c_.loading_label->setVisible(state.loading);
  }
  if (changes & FeedChange::kTimer) {
    SetPeriod(c_.draw_timer, state.timer_running ? kDrawTimerPeriodMs : 0);
  }
}

void FeedPanel::SetUpGridColumns() {
  HistoryGrid* grid = c_.grid;
  grid->InsertColumn(Gbk(u8"开奖期号"));
  grid->InsertColumn(Gbk(u8"开奖号"));
  grid->InsertColumn(Gbk(u8"时间"));
  grid->SetColumnWidth(0, 0);
  grid->SetColumnWidth(1, 100);
  grid->SetColumnWidth(2, 56);
  grid->SetColumnWidth(3, 56);
  grid->SetAlignment(0, 0, 0, 6, HistoryGrid::kCentred);
}

std::vector<QWidget*> FeedPanel::GridMenuSources() const {
  return {c_.grid, c_.loading_label, c_.grid_footer};
}

std::string FeedPanel::LotteryCaption() const { return Caption(c_.lottery_label); }

std::string FeedPanel::IssueCaption() const { return Caption(c_.issue_label); }

void FeedPanel::SelectLottery(const std::string& name) { SelectByText(c_.lottery_list, name); }

void FeedPanel::OnLotterySelected() {
  if (!feed_) return;
  const int selected = Selection(c_.lottery_list);
  feed_->OnLotterySelected(selected >= 0 ? ItemText(c_.lottery_list, selected) : std::string());
}

void FeedPanel::OnSwitchLinkPressed() {
  if (feed_) feed_->OnSwitchAsked();
}

void FeedPanel::OnLotteryListLostFocus() {
  if (feed_) feed_->OnLotteryChoiceDropped();
}

void FeedPanel::OnReloadLinkPressed() {
  if (feed_) feed_->OnReloadAsked();
}

void FeedPanel::OnDrawTimerTick() {
  if (feed_) feed_->OnDrawTimerTick();
}

void FeedPanel::StopLiveFetch() {
  if (feed_) feed_->StopLiveFetch();
}

}  // namespace lt::ui
