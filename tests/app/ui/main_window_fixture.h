// Set-up shared by the main window's tests: a history loaded as a load leaves
// it, a feed that reads from a local draw service, and the grid's issues.
#pragma once

#include <QComboBox>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/controls.h"
#include "app/ui/history_grid.h"
#include "app/ui/main_window.h"
#include "base/draw_record.h"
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

}  // namespace lt::ui::test
