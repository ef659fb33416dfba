// The draw data feed without a window toolkit: the state of the feed's
// controls, the history loader and the live draw monitor on worker threads,
// lottery switching and reload.
//
// Every public member function runs on the user-interface thread (History()
// excepted). The window binding forwards the controls' events to the On...
// handlers, drives the one-second draw timer, and mirrors FeedState into the
// controls whenever on_changed reports what changed. Workers only fetch and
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
#include "feed/http_file_read.h"
#include "feed/worker_group.h"

namespace lt {

// Bits of on_changed's argument: which parts of FeedState changed.
struct FeedChange {
  enum : unsigned {
    kLottery = 1u << 0,       // lottery_name (彩种标签) and lottery_code (彩种代码标签)
    kSwitchLink = 1u << 1,    // switch_link_caption (切换彩种超级链接框)
    kLotteryList = 1u << 2,   // lottery_list_visible (彩种列表框; give it the focus when shown)
    kLoading = 1u << 3,       // loading: 显示正在读入标签 shown and 表格 hidden while true
    kTimer = 1u << 4,         // timer_running: 开奖时钟 at 1000 ms, or stopped
    kHistoryRebuilt = 1u << 5,  // history replaced as a whole: rebuild the grid from it
    kDrawInserted = 1u << 6,    // history->front() is a new draw: insert it as grid row 1
    kNewestDraw = 1u << 7,      // issue_label, digit_labels and count_label
    kIndicator = 1u << 8,       // indicator (计时标签)
    kVerificationRebuilt = 1u << 9,   // verification_items and _selected replaced as a whole
    kVerificationInserted = 1u << 10  // one item inserted at verification_inserted_at; new selection
  };
};

// The feed's controls as the user-interface thread sees them. Texts are GBK.
struct FeedState {
  std::string lottery_name;          // 彩种标签; "币安比特币分分彩" at start
  std::string lottery_code;          // 彩种代码标签 (never shown); "标签" at start
  std::string switch_link_caption;   // "切换彩种", or "正在读入..." while a chosen lottery loads
  bool lottery_list_visible = false; // 彩种列表框
  bool loading = true;               // the loading label is shown and the grid hidden
  bool timer_running = false;        // the draw timer ticks every 1000 ms
  HistorySnapshot history;           // the grid's rows, element 0 = row 1; never null
  std::string issue_label;           // 期号标签
  std::array<std::string, 5> digit_labels;  // 标1 .. 标5
  std::string count_label;           // 记数标签
  std::string indicator;             // 计时标签
  std::vector<std::string> verification_items;  // 找验证开始组合框
  int verification_selected = -1;    // its selected index, -1 for none
  int verification_inserted_at = -1; // where the last new draw's issue went
};

// Reads one URL of the draw data service and returns the body, the empty
// text when nothing could be read. Runs on the feed's worker threads (several
// at once), so it must be thread safe; once `cancel` is set its result is
// dropped, so it should end soon after.
using DrawFetch = std::function<std::string(const std::string& url, const std::atomic<bool>* cancel)>;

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
    // Called on the user-interface thread after the state changed, with the
    // FeedChange bits of what changed.
    std::function<void(unsigned changes)> on_changed;
    // The plan run; called on the user-interface thread after a new draw has
    // been put into the history and the labels.
    std::function<void()> run_plan;
    // The second (0-59) of the local time; CurrentLocalSecond when empty.
    std::function<int()> clock_second;
  };

  explicit FeedController(Options options);
  // Shuts the feed down (see Shutdown); workers still running are left to
  // finish on their own and their results are dropped.
  ~FeedController();
  FeedController(const FeedController&) = delete;
  FeedController& operator=(const FeedController&) = delete;

  const FeedState& state() const;
  // The current history; callable from any thread (the formula search).
  HistorySnapshot History() const;

  // 切换彩种超级链接框 pressed: show the lottery list.
  void OnSwitchLinkPressed();
  // 彩种列表框 lost the focus: hide it.
  void OnLotteryListLostFocus();
  // An item of 彩种列表框 was selected (its text; empty when none is): hide
  // the list, show "正在读入..." on the switch link, make it the current
  // lottery and load its history. The start-up runs this once too.
  void OnLotterySelected(std::string_view item_text);
  // 重新载入记录超级链接框 pressed: load the current lottery's history again.
  void OnReloadLinkPressed();
  // Starts a history load of the current lottery; a load still running and
  // any live fetch become stale.
  void StartLoad();
  // Imports the draws of a file (see draw_import.h) on a worker. When the
  // file is good its draws replace the history as a load's do (newest first,
  // the verification-start list rebuilt, the labels updated, a load still
  // running dropped) and the draw timer stops: the live monitor leaves the
  // imported draws alone until the next lottery pick or reload. A refused
  // file changes nothing; `on_refused` gets the importer's message (GBK) on
  // the user-interface thread. A load, a lottery pick or another import
  // started meanwhile drops this import's result, its refusal included.
  void StartImport(std::filesystem::path file, std::function<void(const std::string&)> on_refused);
  // A tick of the draw timer: the indicator follows the clock second; every
  // third tick starts a live fetch. Ignored while the timer is stopped.
  void OnDrawTimerTick();
  // The user picked another item of the verification-start list. Ignored
  // while on_changed runs, so the selection changes a list box reports while
  // the binding refills it do not overwrite the state being mirrored.
  void OnVerificationSelectionChanged(int index);
  // Stops the running live fetch (the settings save at shutdown does this).
  void StopLiveFetch();
  // Makes every running load and fetch stale, stops posting and ignores all
  // further calls. After it returns no worker calls the poster again.
  void Shutdown();

  // The controller's worker threads; stays valid after the controller is
  // gone (WaitIdle lets tests and the exit path wait for stragglers).
  std::shared_ptr<WorkerGroup> workers() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lt
