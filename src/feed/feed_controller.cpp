#include "feed/feed_controller.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

#include "base/conversions.h"
#include "base/gbk.h"
#include "feed/draw_import.h"
#include "feed/history_scan.h"
#include "feed/live_monitor.h"
#include "feed/lottery_catalogue.h"

namespace lt {
namespace {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

CancelFlag NewCancelFlag() { return std::make_shared<std::atomic<bool>>(false); }

void Cancel(const CancelFlag& flag) {
  if (flag) flag->store(true, std::memory_order_relaxed);
}

bool Cancelled(const CancelFlag& flag) { return flag->load(std::memory_order_relaxed); }

// A load's result, prepared on the worker so that the user-interface thread
// only swaps it in.
struct LoadResult {
  HistorySnapshot history;
  std::vector<std::string> verification_items;
};

}  // namespace

struct FeedController::Impl : std::enable_shared_from_this<FeedController::Impl> {
  explicit Impl(Options opts) : options(std::move(opts)) {
    if (!options.clock_second) options.clock_second = &CurrentLocalSecond;
    if (!options.fetch) {
      options.fetch = [http = options.http](const std::string& url, const std::atomic<bool>* cancel) {
        return HttpFileRead(url, http, cancel);
      };
    }
    workers = WorkerGroup::Create(options.post);
    state.lottery_name = InitialLotteryName();
    state.lottery_code = Gbk(u8"标签");
    state.switch_link_caption = Gbk(u8"切换彩种");
    state.history = std::make_shared<const DrawList>();
    state.issue_label = "20180407-1256";
    state.digit_labels = {"1", "2", "3", "4", "5"};
    state.count_label = "0";
    state.indicator = InitialLiveIndicatorText();
  }

  void Notify(unsigned changes) {
    if (changes == 0 || !options.on_changed) return;
    // While the binding mirrors the state into the controls, the selection
    // signals a list box raises as it is refilled are not the user's.
    const bool outer = !notifying;
    notifying = true;
    options.on_changed(changes);
    if (outer) notifying = false;
  }

  void SetHistory(HistorySnapshot history) {
    std::lock_guard lock(history_mutex);
    state.history = std::move(history);
  }

  // The newest-draw labels and the record count from the history's row 1.
  void ShowNewestDraw() {
    const DrawList& rows = *state.history;
    if (rows.empty()) {
      state.issue_label.clear();
      for (std::string& digit : state.digit_labels) digit.clear();
    } else {
      const DrawRecord& newest = rows.front();
      state.issue_label = newest.issue;
      for (std::size_t i = 0; i < state.digit_labels.size(); ++i) {
        state.digit_labels[i] = i < newest.code.size() ? newest.code.substr(i, 1) : std::string();
      }
    }
    state.count_label = DoubleToText(static_cast<double>(rows.size()));
  }

  unsigned StartLoad() {
    ++load_generation;
    ++import_generation;  // an import still being read is dropped
    // Fetches started before this load must not write into the history it
    // rebuilds, nor into the next lottery's.
    fetch_floor = fetch_counter;
    Cancel(load_cancel);
    Cancel(fetch_cancel);
    state.timer_running = false;
    state.loading = true;
    state.lottery_code = LookupLotteryCode(state.lottery_name);

    load_cancel = NewCancelFlag();
    const std::uint64_t generation = load_generation;
    std::weak_ptr<Impl> weak = weak_from_this();
    const bool started = workers->Start(
        [url = DrawRequestUrl(options.base_url, state.lottery_code), fetch = options.fetch,
         cancel = load_cancel, weak, generation]() -> std::function<void()> {
          std::string body = fetch(url, cancel.get());
          if (Cancelled(cancel)) return {};
          auto result = std::make_shared<LoadResult>();
          DrawList rows = ParseHistory(body);
          body = std::string();
          result->verification_items = VerificationStartItems(rows);
          result->history = std::make_shared<const DrawList>(std::move(rows));
          return [weak, generation, result] {
            if (auto self = weak.lock()) self->ApplyLoad(generation, std::move(*result));
          };
        });
    unsigned changes = FeedChange::kTimer | FeedChange::kLoading | FeedChange::kLottery;
    if (!started) {
      // No thread: the load ends as a failed read does, with an empty history.
      changes |= Finish(LoadResult{std::make_shared<const DrawList>(), VerificationStartItems({})});
    }
    return changes;
  }

  void ApplyLoad(std::uint64_t generation, LoadResult result) {
    if (shut_down || generation != load_generation) return;
    Notify(Finish(std::move(result)));
  }

  // The user-interface share of a load: the history, the list and the labels
  // change together.
  unsigned Finish(LoadResult result) {
    SetHistory(std::move(result.history));
    state.verification_items = std::move(result.verification_items);
    state.verification_selected = kDefaultVerificationSelection;
    state.verification_inserted_at = -1;
    ShowNewestDraw();
    state.switch_link_caption = Gbk(u8"切换彩种");
    state.loading = false;
    state.timer_running = true;
    return FeedChange::kHistoryRebuilt | FeedChange::kVerificationRebuilt | FeedChange::kNewestDraw |
           FeedChange::kSwitchLink | FeedChange::kLoading | FeedChange::kTimer;
  }

  void StartImport(std::filesystem::path file, std::function<void(const std::string&)> on_refused) {
    const std::uint64_t generation = ++import_generation;
    std::weak_ptr<Impl> weak = weak_from_this();
    workers->Start([file = std::move(file), on_refused = std::move(on_refused), weak,
                    generation]() mutable -> std::function<void()> {
      auto imported = std::make_shared<DrawImport>(ImportDrawFile(file));
      std::optional<LoadResult> result;
      if (imported->ok) {
        result.emplace();
        result->verification_items = VerificationStartItems(imported->draws);
        result->history = std::make_shared<const DrawList>(std::move(imported->draws));
      }
      return [weak, generation, imported, result = std::move(result),
              on_refused = std::move(on_refused)]() mutable {
        auto self = weak.lock();
        if (!self || self->shut_down || generation != self->import_generation) return;
        if (!result) {
          if (on_refused) on_refused(imported->message);
          return;
        }
        self->ApplyImport(std::move(*result));
      };
    });
  }

  // The imported draws go in as a load's do; the load still running (if
  // any) and the live fetches become stale, and the monitor stays off.
  void ApplyImport(LoadResult result) {
    ++load_generation;
    Cancel(load_cancel);
    StopLiveFetch();
    unsigned changes = Finish(std::move(result));
    state.timer_running = false;
    Notify(changes);
  }

  void StartLiveFetch() {
    Cancel(fetch_cancel);  // a fetch still waiting is replaced by this one
    fetch_cancel = NewCancelFlag();
    const std::uint64_t generation = ++fetch_counter;
    std::weak_ptr<Impl> weak = weak_from_this();
    workers->Start([url = DrawRequestUrl(options.base_url, state.lottery_code), fetch = options.fetch,
                    cancel = fetch_cancel, weak, generation]() -> std::function<void()> {
      const std::string body = fetch(url, cancel.get());
      if (Cancelled(cancel)) return {};
      std::optional<DrawRecord> first = ParseFirstRecord(body);
      return [weak, generation, first = std::move(first)]() mutable {
        if (auto self = weak.lock()) self->ApplyFetch(generation, std::move(first));
      };
    });
  }

  // Fetch results are taken in the order the fetches were started: one that
  // was started before the last load, switch or stop, or before a fetch whose
  // result has already been taken, is dropped. Whether the draw is new is
  // decided here, against the newest issue at this moment.
  void ApplyFetch(std::uint64_t generation, std::optional<DrawRecord> first) {
    if (shut_down || state.loading) return;
    if (generation <= fetch_floor || generation <= last_fetch_taken) return;
    last_fetch_taken = generation;
    if (!first) return;
    const DrawList& rows = *state.history;
    const std::string newest = rows.empty() ? std::string() : rows.front().issue;
    if (first->issue == newest) return;

    auto updated = std::make_shared<DrawList>();
    updated->reserve(rows.size() + 1);
    updated->push_back(*first);
    updated->insert(updated->end(), rows.begin(), rows.end());
    SetHistory(std::move(updated));
    const VerificationInsert insert =
        InsertNewIssue(state.verification_items, first->issue, state.verification_selected);
    state.verification_inserted_at = insert.index;
    state.verification_selected = insert.selected;
    ShowNewestDraw();
    Notify(FeedChange::kDrawInserted | FeedChange::kVerificationInserted | FeedChange::kNewestDraw);
    if (options.run_plan && !shut_down) options.run_plan();
  }

  void StopLiveFetch() {
    Cancel(fetch_cancel);
    fetch_floor = fetch_counter;
  }

  Options options;
  FeedState state;
  mutable std::mutex history_mutex;  // guards state.history against readers on other threads
  std::shared_ptr<WorkerGroup> workers;
  TickCounter ticks;
  std::uint64_t load_generation = 0;
  std::uint64_t import_generation = 0;  // imports before this one are dropped
  std::uint64_t fetch_counter = 0;     // generation of the newest fetch started
  std::uint64_t fetch_floor = 0;       // fetches up to this one are stale
  std::uint64_t last_fetch_taken = 0;  // the newest fetch whose result was taken
  CancelFlag load_cancel;
  CancelFlag fetch_cancel;
  bool shut_down = false;
  bool notifying = false;
};

FeedController::FeedController(Options options) : impl_(std::make_shared<Impl>(std::move(options))) {}

FeedController::~FeedController() { Shutdown(); }

const FeedState& FeedController::state() const { return impl_->state; }

HistorySnapshot FeedController::History() const {
  std::lock_guard lock(impl_->history_mutex);
  return impl_->state.history;
}

void FeedController::OnSwitchLinkPressed() {
  if (impl_->shut_down) return;
  impl_->state.lottery_list_visible = true;
  impl_->Notify(FeedChange::kLotteryList);
}

void FeedController::OnLotteryListLostFocus() {
  if (impl_->shut_down) return;
  impl_->state.lottery_list_visible = false;
  impl_->Notify(FeedChange::kLotteryList);
}

void FeedController::OnLotterySelected(std::string_view item_text) {
  if (impl_->shut_down) return;
  FeedState& state = impl_->state;
  state.lottery_list_visible = false;
  state.switch_link_caption = Gbk(u8"正在读入...");
  state.lottery_name = std::string(item_text);
  impl_->Notify(FeedChange::kLotteryList | FeedChange::kSwitchLink | FeedChange::kLottery |
                impl_->StartLoad());
}

void FeedController::OnReloadLinkPressed() { StartLoad(); }

void FeedController::StartLoad() {
  if (impl_->shut_down) return;
  impl_->Notify(impl_->StartLoad());
}

void FeedController::StartImport(std::filesystem::path file,
                                 std::function<void(const std::string&)> on_refused) {
  if (impl_->shut_down) return;
  impl_->StartImport(std::move(file), std::move(on_refused));
}

void FeedController::OnDrawTimerTick() {
  Impl& impl = *impl_;
  if (impl.shut_down || !impl.state.timer_running) return;
  const bool fetch_due = impl.ticks.Tick();
  impl.state.indicator = LiveIndicatorText(impl.options.clock_second());
  if (fetch_due) impl.StartLiveFetch();
  impl.Notify(FeedChange::kIndicator);
}

void FeedController::OnVerificationSelectionChanged(int index) {
  if (impl_->shut_down || impl_->notifying) return;
  impl_->state.verification_selected = index;
}

void FeedController::StopLiveFetch() {
  if (impl_->shut_down) return;
  impl_->StopLiveFetch();
}

void FeedController::Shutdown() {
  Impl& impl = *impl_;
  if (impl.shut_down) return;
  impl.shut_down = true;
  ++impl.load_generation;
  ++impl.import_generation;
  Cancel(impl.load_cancel);
  impl.StopLiveFetch();
  impl.workers->Close();
}

std::shared_ptr<WorkerGroup> FeedController::workers() const { return impl_->workers; }

}  // namespace lt
