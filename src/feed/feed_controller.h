// The draw data feed without a window toolkit: the feed's state (the current
// lottery, the history and its newest draw, the loading state, the
// verification-start list), the history loader and the live draw monitor on
// worker threads, lottery switching and reload.
//
// Every public member function runs on the user-interface thread (History()
// excepted). Its user passes the user's requests to the On... handlers,
// drives the one-second draw timer, and shows FeedState whenever on_changed
// reports what changed. Workers only fetch and
// scan; their results come back through the poster and change the state as
// one unit on the user-interface thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/draw_record.h"
#include "feed/draw_service.h"
#include "feed/feed_archive.h"
#include "feed/history_source.h"
#include "feed/http_file_read.h"
#include "base/ui_jobs.h"

namespace lt {

// Bits of on_changed's argument: which parts of FeedState changed.
struct FeedChange {
  enum : unsigned {
    kLottery = 1u << 0,         // lottery_name and lottery_code
    kSwitchText = 1u << 1,      // switch_text
    kLotteryChoice = 1u << 2,   // choosing_lottery (the choice takes the user's input while open)
    kLoading = 1u << 3,         // loading: a load runs and the history is not shown
    kTimer = 1u << 4,           // timer_running: the draw timer at 1000 ms, or stopped
    kHistoryRebuilt = 1u << 5,  // history replaced as a whole
    kDrawInserted = 1u << 6,    // new draws at the front of history, before row 1 of the old one
    kNewestDraw = 1u << 7,      // newest_issue, newest_digits and history_count
    kIndicator = 1u << 8,       // indicator
    kVerificationRebuilt = 1u << 9,   // verification_items and _selected replaced as a whole
    kVerificationInserted = 1u << 10, // items inserted, the last at verification_inserted_at; new selection
    kNotice = 1u << 11                // notice
  };
};

// The feed's state as the user-interface thread sees it. Texts are GBK.
struct FeedState {
  std::string lottery_name;          // the current lottery; "币安比特币分分彩" at start
  std::string lottery_code;          // its service code (never shown); "标签" at start
  std::string switch_text;           // "切换彩种", or "正在读入..." while a chosen lottery loads
  bool choosing_lottery = false;     // the choice of lottery is open
  bool loading = true;               // a load runs; the history is not shown meanwhile
  bool timer_running = false;        // the draw timer ticks every 1000 ms
  HistorySnapshot history;           // the draws, element 0 = row 1 (newest); never null (announced)
  std::string newest_issue;          // the newest draw's issue
  std::array<std::string, 5> newest_digits;  // the newest draw's five digits, one each
  std::string history_count;         // the draws the history holds, as a number text
  std::string indicator;             // the live monitor's mark, following the clock second
  std::vector<std::string> verification_items;  // the verification-start list
  int verification_selected = -1;    // its selected index, -1 for none
  int verification_inserted_at = -1; // where the last new draw's issue went
  // Why the last load failed and what is shown instead, what a load
  // skipped, live fetches failing; empty when all is well.
  std::string notice;
};

// Reads one URL of the draw data service: the body, the status and why the
// read failed (see HttpFileRead). Runs on the feed's worker threads (several
// at once), so it must be thread safe; once `cancel` is set its result is
// dropped, so it should end soon after.
using DrawFetch = std::function<HttpFileReply(const std::string& url, const std::atomic<bool>* cancel)>;

class FeedController {
 public:
  struct Options {
    // Queues a call onto the user-interface thread; callable from any thread,
    // never runs the call inline. Required.
    UiPoster post;
    // Scheme and host of the draw data service, no trailing "/".
    std::string base_url = std::string(DrawServiceBaseUrl());
    // The limits of the default fetch (HttpFileRead).
    HttpReadOptions http;
    // How the loads and live fetches read the service; HttpFileRead with
    // `http` when empty. Tests put a fetch here that answers without sockets.
    DrawFetch fetch;
    // Where each new history is announced (kHistoryRebuilt: kReplaced,
    // kDrawInserted: kNewestAdded), before on_changed hears of it; the
    // feed starts from its current snapshot. One of its own when empty.
    std::shared_ptr<HistorySource> history;
    // Called on the user-interface thread after the state changed, with the
    // FeedChange bits of what changed.
    std::function<void(unsigned changes)> on_changed;
    // The plan run; called on the user-interface thread after a new draw has
    // been put into the history and the newest-draw state.
    std::function<void()> run_plan;
    // The second (0-59) of the local time; CurrentLocalSecond when empty.
    std::function<int()> clock_second;
    // The local time as "HH:MM:SS" (named when live fetches keep failing);
    // LocalClockText when empty.
    std::function<std::string()> clock_text;
  };

  explicit FeedController(Options options);
  // Shuts the feed down (see Shutdown); workers still running are left to
  // finish on their own and their results are dropped.
  ~FeedController();
  FeedController(const FeedController&) = delete;
  FeedController& operator=(const FeedController&) = delete;

  const FeedState& state() const;
  // The current history (the source's snapshot); callable from any thread.
  HistorySnapshot History() const;

  // The user asks to switch lottery: open the choice of lottery.
  void OnSwitchAsked();
  // The user left the choice of lottery without a pick: close it.
  void OnLotteryChoiceDropped();
  // A lottery of the catalogue's list was picked (its list text; empty when
  // none is): close the choice, set switch_text to "正在读入...", make it the
  // current lottery and load its history. The start-up runs this once too.
  //
  // A load fails when the read fails, the status is not 2xx or the reply
  // holds no draw. The history, the verification-start list and the
  // newest-draw state then stay as they were (with nothing shown before,
  // the history is empty) and `notice` says why. A failed switch puts the
  // lottery back to the one whose draws are shown, so the live monitor asks
  // for that one, and the next reload retries the picked lottery. The draw
  // timer runs after a failed load unless imported draws are shown; the
  // next good live fetch then starts a full load (not after a failed switch,
  // whose shown lottery is monitored as before).
  void OnLotterySelected(std::string_view item_text);
  // The user asks for a reload: load the current lottery's history again,
  // or the picked one after a failed switch.
  void OnReloadAsked();
  // Starts a history load of the current lottery; a load still running and
  // any live fetch become stale.
  void StartLoad();
  // Imports the draws of a file (see draw_import.h) on a worker. When the
  // file is good its draws replace the history as a load's do (newest first,
  // the verification-start list rebuilt, the newest draw updated, a load still
  // running dropped) and the draw timer stops: the live monitor leaves the
  // imported draws alone until the next lottery pick or reload. A refused
  // file changes nothing; `on_refused` gets the importer's message (GBK) on
  // the user-interface thread. A load, a lottery pick or another import
  // started meanwhile drops this import's result, its refusal included.
  // `on_imported`, when given, gets the draws of a good file once they are
  // shown (newest first).
  void StartImport(std::filesystem::path file, std::function<void(const std::string&)> on_refused,
                   std::function<void(const DrawList&)> on_imported = {});
  // A tick of the draw timer: the indicator follows the clock second; every
  // third tick starts a live fetch. Ignored while the timer is stopped.
  //
  // A live fetch inserts every draw of the reply that orders after row 1
  // and is not in the history yet, oldest first (see live_draws.h), and
  // then runs the plan once. A fetch fails as a load does; after
  // kFailedFetchesShown failures in a row `notice` says so, and the next
  // good fetch clears that. A reply that lacks a draw ordering before row 1
  // on two fetches in a row starts a full load (the service renumbered).
  void OnDrawTimerTick();
  // The user picked another item of the verification-start list. Ignored
  // while on_changed runs, so the selection changes reported while the
  // list shown is refilled from the state do not overwrite that state.
  void OnVerificationSelectionChanged(int index);
  // Stops the running live fetch (the settings save at shutdown does this).
  void StopLiveFetch();
  // Turns the local draw archive on (null: off; not owned, it must outlive
  // its use here). While it is on, a load's draws (none for a failed one)
  // go through it and the history it gives back is shown: a failed load
  // that the archive has draws for shows those, says so on the status line
  // and leaves the next good live fetch to load again. Live draws are handed
  // to it once inserted. A load in progress is taken by the archive set when
  // it ends.
  void SetArchive(FeedArchive* archive);
  // Makes every running load and fetch stale, stops posting and ignores all
  // further calls. After it returns no worker calls the poster again.
  void Shutdown();

  // The controller's jobs; stays valid after the controller is gone
  // (WaitIdle lets tests and the exit path wait for stragglers).
  std::shared_ptr<UiJobs> workers() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lt
