// The draw feed panel. The feed's texts are GBK; they become QString only
// here, at the controls.
#include "app/ui/feed/feed_panel.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <utility>

#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/history_model.h"
#include "app/ui/widgets/history_status_line.h"
#include "app/ui/widgets/link_label.h"
#include "app/ui/widgets/lottery_list.h"
#include "app/ui/widgets/qt_text.h"
#include "base/gbk.h"

namespace lt::ui {

namespace {

// The draw timer's period while the live monitor runs.
constexpr int kDrawTimerPeriodMs = 1000;

// How long the panel waits, when it goes, for the feed's workers it has just
// cancelled. A cancelled read returns within moments; the wait keeps a worker
// from running on while the process tears its libraries down at exit.
constexpr std::chrono::milliseconds kCancelledWorkerWait{2000};

}  // namespace

FeedPanel::FeedPanel(const FeedControls& controls, QComboBox* verification_list,
                     std::function<void()> run_plan, QWidget* window)
    : QObject(window), c_(controls), verification_list_(verification_list), run_plan_(std::move(run_plan)) {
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
  MakeFeed(FeedSetup{});
}

FeedPanel::~FeedPanel() { ShutDown(); }

bool FeedPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == c_.lottery_list && event->type() == QEvent::FocusOut) OnLotteryListLostFocus();
  return QObject::eventFilter(watched, event);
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
  connect(combo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (feed_) feed_->OnVerificationSelectionChanged(index);
  });
}

void FeedPanel::SetSetup(FeedSetup setup) { MakeFeed(std::move(setup)); }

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
  options.on_changed = [this](unsigned changes) { ShowFeedChanges(changes); };
  // A new draw runs the plan here, on the user-interface thread, through the
  // same gate as the start button.
  options.run_plan = [this] { run_plan_(); };
  feed_ = std::make_unique<FeedController>(std::move(options));
}

void FeedPanel::ShutDown() {
  if (!feed_) return;
  const std::shared_ptr<WorkerGroup> workers = feed_->workers();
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
  if (changes & FeedChange::kSwitchLink) SetCaption(c_.switch_link, state.switch_link_caption);
  if (changes & FeedChange::kLotteryList) {
    QListWidget* list = c_.lottery_list;
    if (state.lottery_list_visible) {
      list->show();
      list->raise();
      list->setFocus(Qt::OtherFocusReason);
    } else if (!list->isHidden()) {
      list->hide();
    }
  }

  // The history: a load swaps the new rows in at once, a new draw becomes
  // row 1. The model shares the feed's snapshot; nothing is copied.
  HistoryModel* history = c_.grid->Model();
  if (changes & FeedChange::kHistoryRebuilt) {
    history->SetSnapshot(state.history);
  } else if (changes & FeedChange::kDrawInserted) {
    history->InsertNewest(state.history);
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
    SetCaption(c_.issue_label, state.issue_label);
    for (std::size_t i = 0; i < c_.digit_labels.size(); ++i) {
      SetCaption(c_.digit_labels[i], state.digit_labels[i]);
    }
    SetCaption(c_.record_count_label, state.count_label);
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

void FeedPanel::SelectLottery(const std::string& name) { SelectByText(c_.lottery_list, name); }

void FeedPanel::OnLotterySelected() {
  if (!feed_) return;
  const int selected = Selection(c_.lottery_list);
  feed_->OnLotterySelected(selected >= 0 ? ItemText(c_.lottery_list, selected) : std::string());
}

void FeedPanel::OnSwitchLinkPressed() {
  if (feed_) feed_->OnSwitchLinkPressed();
}

void FeedPanel::OnLotteryListLostFocus() {
  if (feed_) feed_->OnLotteryListLostFocus();
}

void FeedPanel::OnReloadLinkPressed() {
  if (feed_) feed_->OnReloadLinkPressed();
}

void FeedPanel::OnDrawTimerTick() {
  if (feed_) feed_->OnDrawTimerTick();
}

void FeedPanel::StopLiveFetch() {
  if (feed_) feed_->StopLiveFetch();
}

}  // namespace lt::ui
