// Set-up shared by the main window's tests: the window with its services and
// working directory, a history loaded as a load leaves it, a feed that reads
// from a local draw service, and the grid's issues.
#pragma once

#include <QComboBox>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/main/main_window.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "base/draw_record.h"
#include "support/feed_fakes.h"
#include "ui_test_support.h"

namespace lt::ui::test {

// The history and the verification-start list as a load leaves them:
// "最近20期", "最近40期", "最近60期", then one issue per draw; `selection`
// is the selected item.
inline void LoadHistory(const MainControls& c, const DrawList& history, int selection) {
  c.grid->Model()->SetRows(history);
  ClearItems(c.verify_start_combo);
  for (const char8_t* fixed : {u8"最近20期", u8"最近40期", u8"最近60期"}) AddItem(c.verify_start_combo, G(fixed));
  for (const DrawRecord& draw : history) AddItem(c.verify_start_combo, draw.issue);
  SetSelection(c.verify_start_combo, selection);
}

// Points the feed of a window just made at `base_url` (short time-outs, the
// second of the minute from `clock_second`), shows the window and runs its
// creation handler: the initial bz.ini's lottery starts loading.
inline const MainControls& StartFeedWindow(MainWindow& window, std::string base_url,
                                           std::function<int()> clock_second) {
  using namespace std::chrono_literals;
  FeedSetup setup;
  setup.base_url = std::move(base_url);
  setup.http.connect_timeout = 2s;
  setup.http.stall_time = 10s;
  setup.clock_second = std::move(clock_second);
  window.SetFeedSetup(std::move(setup));
  window.show();
  window.OnMainWindowCreated();
  return window.Controls();
}

// The issues the grid shows, top to bottom (row 0 is the header row).
inline std::vector<std::string> GridIssues(const HistoryGrid* grid) {
  std::vector<std::string> issues;
  for (int row = 1; row < grid->RowCount(); ++row) issues.push_back(grid->Cell(row, 1).value_or("?"));
  return issues;
}

// The main window a test function works with, its services and its working
// directory: made by the test's init, destroyed by its cleanup.
class MainWindowFixture {
 protected:
  // A fresh working directory and services that answer instead of the user.
  void MakeServices() {
    dir_ = std::make_unique<TempWorkDir>();
    services_ = std::make_unique<FakeServices>();
  }
  // A shown main window on the services; with `created`, after its creation
  // handler as well (the initial bz.ini's settings).
  const MainControls& MakeWindow(bool created) {
    window_ = std::make_unique<MainWindow>(services_.get());
    window_->show();
    if (created) window_->OnMainWindowCreated();
    return window_->Controls();
  }
  // The window goes first (its workers end), then what it used.
  void DestroyAll() {
    window_.reset();
    services_.reset();
    dir_.reset();
  }

  std::unique_ptr<TempWorkDir> dir_;
  std::unique_ptr<FakeServices> services_;
  std::unique_ptr<MainWindow> window_;
};

// The same with a draw service on 127.0.0.1 for the window's feed; each test
// makes its window when it has set the service's replies.
class FeedWindowFixture : protected MainWindowFixture {
 protected:
  void MakeFeedServices() {
    MakeServices();
    service_ = std::make_unique<lt::test::FakeDrawService>();
  }
  // The window goes first (the feed's workers are cancelled), then the
  // service and the rest.
  void DestroyFeed() {
    window_.reset();
    service_.reset();
    DestroyAll();
  }

  std::unique_ptr<lt::test::FakeDrawService> service_;
};

}  // namespace lt::ui::test
