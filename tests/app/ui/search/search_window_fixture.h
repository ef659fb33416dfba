// The formula search's window tests share this set-up: a shown main window
// over a fixed pseudo-random history, candidates the test hands out one at a
// time, and waits for what the search workers do (never a fixed sleep where
// a condition or the queued calls tell when it is done).
#pragma once

#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/ui/main/main_window.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/link_label.h"
#include "base/conversions.h"
#include "base/draw_record.h"
#include "main_window_fixture.h"
#include "search/search_engine.h"
#include "support/draw_histories.h"
#include "support/wait_until.h"
#include "ui_test_support.h"

namespace lt::ui::test {

// How long a wait for the workers may take: generous, the machine may be busy.
inline constexpr int kWaitMs = 30000;

// `draws` records, newest first (the newest issue 20240101-3000), the same
// on every run for a seed.
inline DrawList SearchHistory(int draws, std::uint32_t seed = 4242) { return lt::test::RandomDraws(draws, seed, 3000); }

// Spins the event loop until `done` holds, for at most kWaitMs.
inline bool WaitUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, kWaitMs); }

// For what must not happen: spins the event loop for `ms` and tells whether
// `fault` showed meanwhile. Passing never depends on the time given; it only
// gives a fault the time to show.
inline bool ShowsWithin(const std::function<bool()>& fault, int ms) { return QTest::qWaitFor(fault, ms); }

// Candidates "1+1", "1+2", ... handed out one at a time as the test releases
// them, so the test knows which candidate a worker holds.
class GatedCandidates {
 public:
  std::function<std::string()> Source() {
    return [this] {
      std::unique_lock lock(mutex_);
      const int n = ++entered_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return open_ || released_ >= n; });
      return "1+" + IntToText(n);
    };
  }
  void Release(int n) {
    std::lock_guard lock(mutex_);
    released_ += n;
    changed_.notify_all();
  }
  // Every later candidate passes at once (before the window goes, so its
  // workers can end).
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Candidates asked for so far, the one each waiting worker waits for
  // included.
  int Entered() {
    std::lock_guard lock(mutex_);
    return entered_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int entered_ = 0;
  int released_ = 0;
  bool open_ = false;
};

// The window, its services and working directory, and the gate, made for
// each test function and destroyed after it.
class SearchWindowFixture : protected MainWindowFixture {
 protected:
  // A shown main window over `history` with 最近40期 selected, 十位, periods
  // 3, count 5 and target 90.
  void SetUpWindow(const DrawList& history) {
    MakeServices();
    gate_ = std::make_unique<GatedCandidates>();
    const WindowControls& c = MakeWindow(false);
    LoadHistory(history, 1);            // 最近40期
    SetSelection(c.position_combo, 1);  // 十位
    SetText(c.periods_edit, "3");
    SetText(c.digits_edit, "5");
    SetText(c.accuracy_edit, "90");
  }
  void TearDownWindow() {
    gate_->Open();  // the workers waiting for a candidate can end
    DestroyAll();
    gate_.reset();
  }

  WindowControls C() const { return ControlsOf(window_.get()); }
  void LoadHistory(const DrawList& history, int selection) { test::LoadHistory(*window_, history, selection); }
  QString LinkCaption() const { return FromGbk(Caption(C().search_link)); }
  bool Stopped() const { return LinkCaption() == U(u8"搜索新公式"); }
  void Press() { QTest::mouseClick(C().search_link, Qt::LeftButton); }

  // Waits until the workers have verified `more` candidates past the present.
  bool WaitCandidates(std::uint64_t more) {
    const std::uint64_t until = window_->Panels().search->Search().CandidatesVerified() + more;
    return WaitUntil([&] { return window_->Panels().search->Search().CandidatesVerified() >= until; });
  }

  // Waits until the workers of a stopped or ended run are done and every
  // call they queued for the window has run.
  bool WaitRunDone() {
    const SearchEngine& engine = window_->Panels().search->Search();
    if (!lt::test::WaitUntil([&] { return engine.Idle(); }, std::chrono::milliseconds(kWaitMs))) return false;
    RunQueuedCalls();
    return true;
  }

  // Waits until nothing below the window is timed any more (the display of
  // the candidates stops once the workers are done), the grid's clock aside.
  bool WaitTimersStopped() {
    return WaitUntil([&] {
      for (const QTimer* timer : window_->findChildren<QTimer*>()) {
        if (timer->isActive() && timer != C().draw_timer) return false;
      }
      return true;
    });
  }

  std::unique_ptr<GatedCandidates> gate_;
};

}  // namespace lt::ui::test
