#include "feed/feed_controller.h"

#include <atomic>
#include <cassert>
#include <mutex>
#include <optional>
#include <utility>

#include "base/conversions.h"
#include "base/gbk.h"
#include "feed/draw_import.h"
#include "feed/feed_notice.h"
#include "feed/history_scan.h"
#include "feed/live_draws.h"
#include "feed/live_monitor.h"
#include "feed/lottery_catalogue.h"

namespace lt {
namespace {

// A load's result, prepared on the worker so that the user-interface thread
// only swaps it in. `problem` is empty for a good load.
struct LoadResult {
  HistorySnapshot history;
  std::vector<std::string> verification_items;
  std::string problem;
  std::string skipped;  // what a good load left out (SkippedRecordsText)
};

// A live fetch's result: its draws placed against the history it started
// from.
struct FetchResult {
  std::string problem;  // empty for a good fetch
  DrawList draws;
  HistorySnapshot placed_on;
  LivePlacement placement;
};

// Joins the parts of the status line that are not empty.
std::string JoinNotice(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return a + b;
  return a + Gbk(u8"；") + b;
}

}  // namespace

struct FeedController::Impl : std::enable_shared_from_this<FeedController::Impl> {
  explicit Impl(Options opts) : options(std::move(opts)) {
    assert(options.post);
    if (!options.clock_second) options.clock_second = &CurrentLocalSecond;
    if (!options.clock_text) options.clock_text = &LocalClockText;
    if (!options.fetch) {
      options.fetch = [http = options.http](const std::string& url, const std::atomic<bool>* cancel) {
        return HttpFileRead(url, http, cancel);
      };
    }
    jobs = UiJobs::Create(options.post);
    source = options.history ? options.history : std::make_shared<HistorySource>();
    state.lottery_name = InitialLotteryName();
    state.lottery_code = Gbk(u8"标签");
    state.switch_text = Gbk(u8"切换彩种");
    state.history = source->Current();
    state.newest_issue = "20180407-1256";
    state.newest_digits = {"1", "2", "3", "4", "5"};
    state.history_count = "0";
    state.indicator = InitialLiveIndicatorText();
    shown_name = state.lottery_name;
    shown_code = state.lottery_code;
  }

  void Notify(unsigned changes) {
    if (changes == 0) return;
    // Everyone takes the new history from the source; the controls follow.
    if (changes & FeedChange::kHistoryRebuilt) {
      source->Announce(state.history, HistoryChange::kReplaced);
    } else if (changes & FeedChange::kDrawInserted) {
      source->Announce(state.history, HistoryChange::kNewestAdded);
    }
    if (!options.on_changed) return;
    // While the binding mirrors the state into the controls, the selection
    // signals a list box raises as it is refilled are not the user's.
    const bool outer = !notifying;
    notifying = true;
    options.on_changed(changes);
    if (outer) notifying = false;
  }

  // Announced with the change bit the caller reports (Notify).
  void SetHistory(HistorySnapshot history) { state.history = std::move(history); }

  // The status line from its parts; the change bit when it changed.
  unsigned ShowNotice() {
    std::string notice = JoinNotice(load_notice, live_notice);
    if (notice == state.notice) return 0;
    state.notice = std::move(notice);
    return FeedChange::kNotice;
  }

  // The newest-draw labels and the record count from the history's row 1.
  void ShowNewestDraw() {
    const DrawList& rows = *state.history;
    if (rows.empty()) {
      state.newest_issue.clear();
      for (std::string& digit : state.newest_digits) digit.clear();
    } else {
      const DrawRecord& newest = rows.front();
      state.newest_issue = newest.issue;
      for (std::size_t i = 0; i < state.newest_digits.size(); ++i) {
        state.newest_digits[i] = i < newest.code.size() ? newest.code.substr(i, 1) : std::string();
      }
    }
    state.history_count = DoubleToText(static_cast<double>(rows.size()));
  }

  unsigned StartLoad() {
    load_lane.DropAll();
    import_lane.DropAll();  // an import still being read is dropped
    // Fetches started before this load must not write into the history it
    // rebuilds, nor into the next lottery's.
    fetch_lane.DropAll();
    state.timer_running = false;
    state.loading = true;
    state.lottery_code = LookupLotteryCode(state.lottery_name);

    const JobTicket ticket = load_lane.Start();
    const std::uint64_t generation = ticket.generation;
    std::weak_ptr<Impl> weak = weak_from_this();
    const bool started = jobs->Run(
        load_lane, ticket,
        [url = DrawRequestUrl(options.base_url, state.lottery_code), fetch = options.fetch, ticket, weak,
         generation]() -> std::function<void()> {
          HttpFileReply reply = fetch(url, ticket.CancelFlag());
          if (ticket.Cancelled()) return {};
          auto result = std::make_shared<LoadResult>();
          HistoryScan scan = ScanHistory(reply.body);
          reply.body = std::string();
          result->problem = ReadProblem(reply, scan);
          if (result->problem.empty()) {
            result->skipped = SkippedRecordsText(scan);
            result->verification_items = VerificationStartItems(scan.draws);
            result->history = std::make_shared<const DrawList>(std::move(scan.draws));
          }
          return [weak, generation, result] {
            if (auto self = weak.lock()) self->ApplyLoad(generation, std::move(*result));
          };
        });
    unsigned changes = FeedChange::kTimer | FeedChange::kLoading | FeedChange::kLottery;
    if (!started) changes |= Fail(Gbk(u8"无法启动读取"));
    return changes;
  }

  // Runs only while the load is current (the job runner judges it).
  void ApplyLoad(std::uint64_t generation, LoadResult result) {
    if (shut_down) return;
    if (archive) {
      // The archive stores the reply's draws and gives the history to show;
      // the grid stays hidden behind the loading label meanwhile.
      HistorySnapshot draws =
          result.problem.empty() ? result.history : std::make_shared<const DrawList>();
      std::weak_ptr<Impl> weak = weak_from_this();
      archive->TakeLoad(state.lottery_code, std::move(draws),
                        [weak, generation, result = std::make_shared<LoadResult>(std::move(result))](
                            DrawList archived) {
                          if (auto self = weak.lock()) {
                            self->ApplyArchivedLoad(generation, std::move(*result), std::move(archived));
                          }
                        });
      return;
    }
    ApplyReply(std::move(result));
  }

  // A load as the archive gives it back: its history (the archived draws and
  // the reply's) replaces the reply's.
  void ApplyArchivedLoad(std::uint64_t generation, LoadResult result, DrawList archived) {
    // The archive answers later, by a way of its own: the load's lane judges
    // it again.
    if (shut_down || !load_lane.Current(generation)) return;
    if (archived.empty()) {
      ApplyReply(std::move(result));
      return;
    }
    const bool failed = !result.problem.empty();
    const std::size_t count = archived.size();
    result.verification_items = VerificationStartItems(archived);
    result.history = std::make_shared<const DrawList>(std::move(archived));
    load_notice = failed ? ArchiveShownText(result.problem, count) : std::move(result.skipped);
    live_notice.clear();
    const unsigned changes = Finish(std::move(result));
    // The service did not answer: the next good live fetch loads again.
    load_failed = failed;
    Notify(changes | ShowNotice());
  }

  void ApplyReply(LoadResult result) {
    if (!result.problem.empty()) {
      Notify(Fail(result.problem));
      return;
    }
    load_notice = std::move(result.skipped);
    live_notice.clear();
    Notify(Finish(std::move(result)) | ShowNotice());
  }

  // The user-interface share of a good load or import: the history, the
  // list and the labels change together.
  unsigned Finish(LoadResult result) {
    SetHistory(std::move(result.history));
    state.verification_items = std::move(result.verification_items);
    state.verification_selected = kDefaultVerificationSelection;
    state.verification_inserted_at = -1;
    ShowNewestDraw();
    state.switch_text = Gbk(u8"切换彩种");
    state.loading = false;
    state.timer_running = true;
    have_rows = true;
    rows_imported = false;
    shown_name = state.lottery_name;
    shown_code = state.lottery_code;
    pick_pending = false;
    load_failed = false;
    failed_fetches = 0;
    missing_streak = 0;
    last_good_time = options.clock_text();
    return FeedChange::kHistoryRebuilt | FeedChange::kVerificationRebuilt | FeedChange::kNewestDraw |
           FeedChange::kSwitchText | FeedChange::kLoading | FeedChange::kTimer;
  }

  // A failed load: what is shown stays (with nothing shown before, the
  // empty history goes in), the lottery goes back to the shown one after a
  // failed switch, and the status line says why.
  unsigned Fail(const std::string& problem) {
    unsigned changes = FeedChange::kSwitchText | FeedChange::kLoading | FeedChange::kTimer;
    state.switch_text = Gbk(u8"切换彩种");
    state.loading = false;
    if (!have_rows) {
      SetHistory(std::make_shared<const DrawList>());
      state.verification_items = VerificationStartItems({});
      state.verification_selected = kDefaultVerificationSelection;
      state.verification_inserted_at = -1;
      ShowNewestDraw();
      changes |= FeedChange::kHistoryRebuilt | FeedChange::kVerificationRebuilt | FeedChange::kNewestDraw;
      load_failed = true;
      load_notice = NothingLoadedText(problem);
    } else if (state.lottery_name != shown_name) {
      pick_pending = true;
      picked_name = state.lottery_name;
      load_failed = false;
      load_notice = SwitchFailedText(picked_name, problem, shown_name, rows_imported);
      state.lottery_name = shown_name;
      state.lottery_code = shown_code;
      changes |= FeedChange::kLottery;
    } else {
      pick_pending = false;
      load_failed = true;
      load_notice = LoadFailedText(problem);
    }
    // Imported draws stay out of the monitor's reach.
    state.timer_running = !rows_imported;
    missing_streak = 0;
    return changes | ShowNotice();
  }

  void StartImport(std::filesystem::path file, std::function<void(const std::string&)> on_refused,
                   std::function<void(const DrawList&)> on_imported) {
    import_lane.DropAll();
    std::weak_ptr<Impl> weak = weak_from_this();
    jobs->Run(import_lane, import_lane.Start(),
              [file = std::move(file), on_refused = std::move(on_refused), on_imported = std::move(on_imported),
               weak]() mutable -> std::function<void()> {
      auto imported = std::make_shared<DrawImport>(ImportDrawFile(file));
      std::optional<LoadResult> result;
      if (imported->ok) {
        result.emplace();
        result->verification_items = VerificationStartItems(imported->draws);
        result->history = std::make_shared<const DrawList>(std::move(imported->draws));
      }
      return [weak, imported, result = std::move(result), on_refused = std::move(on_refused),
              on_imported = std::move(on_imported)]() mutable {
        auto self = weak.lock();
        if (!self || self->shut_down) return;
        if (!result) {
          if (on_refused) on_refused(imported->message);
          return;
        }
        const HistorySnapshot draws = result->history;
        self->ApplyImport(std::move(*result));
        if (on_imported && !self->shut_down) on_imported(*draws);
      };
    });
  }

  // The imported draws go in as a load's do; the load still running (if
  // any) and the live fetches become stale, and the monitor stays off.
  void ApplyImport(LoadResult result) {
    load_lane.DropAll();
    StopLiveFetch();
    unsigned changes = Finish(std::move(result));
    rows_imported = true;
    state.timer_running = false;
    load_notice.clear();
    live_notice.clear();
    Notify(changes | ShowNotice());
  }

  void StartLiveFetch() {
    // A fetch still waiting is cancelled by this one; one whose result is on
    // its way is still taken unless this one's comes first.
    const JobTicket ticket = fetch_lane.Start();
    std::weak_ptr<Impl> weak = weak_from_this();
    jobs->Run(fetch_lane, ticket,
              [url = DrawRequestUrl(options.base_url, state.lottery_code), fetch = options.fetch, ticket, weak,
               history = state.history]() -> std::function<void()> {
      HttpFileReply reply = fetch(url, ticket.CancelFlag());
      if (ticket.Cancelled()) return {};
      auto result = std::make_shared<FetchResult>();
      HistoryScan scan = ScanHistory(reply.body);
      reply.body = std::string();
      result->problem = ReadProblem(reply, scan);
      if (result->problem.empty()) {
        // Placed here against the history the fetch started from; the
        // user-interface thread places them again only if it changed since.
        result->placement = PlaceLiveDraws(*history, scan.draws);
        result->placed_on = history;
        result->draws = std::move(scan.draws);
      }
      return [weak, ticket, result] {
        if (auto self = weak.lock()) self->ApplyFetch(ticket, std::move(*result));
      };
    });
  }

  // Fetch results are taken in the order the fetches were started: one that
  // was started before the last load, switch or stop, or before a fetch whose
  // result has already been taken, is dropped. Which draws are new is
  // decided against the history at this moment.
  void ApplyFetch(const JobTicket& ticket, FetchResult result) {
    if (shut_down || state.loading) return;
    if (!fetch_lane.Take(ticket)) return;

    if (!result.problem.empty()) {
      if (++failed_fetches >= kFailedFetchesShown) {
        live_notice = LiveFailingText(failed_fetches, result.problem, last_good_time);
        Notify(ShowNotice());
      }
      return;
    }
    failed_fetches = 0;
    last_good_time = options.clock_text();
    live_notice.clear();
    if (load_failed) {
      // The service answers again: the history the failed load could not
      // bring comes now.
      Notify(StartLoad() | ShowNotice());
      return;
    }
    const LivePlacement placement = result.placed_on == state.history
                                        ? std::move(result.placement)
                                        : PlaceLiveDraws(*state.history, result.draws);
    if (placement.missing_older && ++missing_streak >= 2) {
      Notify(StartLoad() | ShowNotice());
      return;
    }
    if (!placement.missing_older) missing_streak = 0;
    if (placement.newer.empty()) {
      Notify(ShowNotice());
      return;
    }

    const DrawList& rows = *state.history;
    auto updated = std::make_shared<DrawList>();
    updated->reserve(rows.size() + placement.newer.size());
    updated->insert(updated->end(), placement.newer.rbegin(), placement.newer.rend());
    updated->insert(updated->end(), rows.begin(), rows.end());
    SetHistory(std::move(updated));
    for (const DrawRecord& draw : placement.newer) {
      const VerificationInsert insert = InsertNewIssue(state.verification_items, draw.issue, state.verification_selected);
      state.verification_inserted_at = insert.index;
      state.verification_selected = insert.selected;
    }
    ShowNewestDraw();
    Notify(FeedChange::kDrawInserted | FeedChange::kVerificationInserted | FeedChange::kNewestDraw | ShowNotice());
    if (archive && !shut_down) archive->TakeLive(state.lottery_code, placement.newer);
    if (options.run_plan && !shut_down) options.run_plan();
  }

  void StopLiveFetch() { fetch_lane.DropAll(); }

  Options options;
  FeedArchive* archive = nullptr;  // the local draw archive while it is on
  FeedState state;
  std::shared_ptr<HistorySource> source;  // where each new history is announced
  std::shared_ptr<UiJobs> jobs;
  TickCounter ticks;
  // The feed's kinds of work: a job's result is taken only while its lane
  // holds it current (see ui_jobs.h).
  JobLane load_lane;
  JobLane import_lane;
  JobLane fetch_lane;  // results taken in the order the fetches began
  bool shut_down = false;
  bool notifying = false;

  // What the shown rows are: whether any came from a good load or an
  // import, whether imported, and the lottery (name and code) they belong
  // to.
  bool have_rows = false;
  bool rows_imported = false;
  std::string shown_name;
  std::string shown_code;
  // A failed switch: the lottery the next reload retries.
  bool pick_pending = false;
  std::string picked_name;
  // The last load failed: the next good live fetch starts a full load.
  bool load_failed = false;
  // The status line's parts: the last load's, and the live fetches'.
  std::string load_notice;
  std::string live_notice;
  int failed_fetches = 0;      // live fetches failed in a row
  std::string last_good_time;  // clock time of the last good fetch or load
  int missing_streak = 0;      // fetches in a row lacking an older draw
};

FeedController::FeedController(Options options) : impl_(std::make_shared<Impl>(std::move(options))) {}

FeedController::~FeedController() { Shutdown(); }

const FeedState& FeedController::state() const { return impl_->state; }

HistorySnapshot FeedController::History() const { return impl_->source->Current(); }


void FeedController::OnSwitchAsked() {
  if (impl_->shut_down) return;
  impl_->state.choosing_lottery = true;
  impl_->Notify(FeedChange::kLotteryChoice);
}

void FeedController::OnLotteryChoiceDropped() {
  if (impl_->shut_down) return;
  impl_->state.choosing_lottery = false;
  impl_->Notify(FeedChange::kLotteryChoice);
}

void FeedController::OnLotterySelected(std::string_view item_text) {
  if (impl_->shut_down) return;
  FeedState& state = impl_->state;
  state.choosing_lottery = false;
  state.switch_text = Gbk(u8"正在读入...");
  state.lottery_name = std::string(item_text);
  impl_->Notify(FeedChange::kLotteryChoice | FeedChange::kSwitchText | FeedChange::kLottery |
                impl_->StartLoad());
}

void FeedController::OnReloadAsked() {
  if (impl_->shut_down) return;
  if (impl_->pick_pending) {
    OnLotterySelected(impl_->picked_name);
    return;
  }
  StartLoad();
}

void FeedController::StartLoad() {
  if (impl_->shut_down) return;
  impl_->Notify(impl_->StartLoad());
}

void FeedController::StartImport(std::filesystem::path file,
                                 std::function<void(const std::string&)> on_refused,
                                 std::function<void(const DrawList&)> on_imported) {
  if (impl_->shut_down) return;
  impl_->StartImport(std::move(file), std::move(on_refused), std::move(on_imported));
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

void FeedController::SetArchive(FeedArchive* archive) { impl_->archive = archive; }

void FeedController::Shutdown() {
  Impl& impl = *impl_;
  if (impl.shut_down) return;
  impl.shut_down = true;
  impl.load_lane.DropAll();
  impl.import_lane.DropAll();
  impl.StopLiveFetch();
  impl.jobs->Close();
}

std::shared_ptr<UiJobs> FeedController::workers() const { return impl_->jobs; }

}  // namespace lt
