// The search panel: the formula search's link, its candidate box, its result
// list with the figures beside each row, the holdout option and the count of
// tried candidates. The search runs on its own workers (SearchEngine); the
// panel keeps the workers' view of the plan settings and of the history
// current, shows the candidate being verified at display rate and mirrors
// the found formulas and the run state in its controls. No worker ever
// touches a control: found rows and the end of a run come back as queued
// calls, only for formulas that were accepted, never per candidate.
//
// The panel builds, places and names its controls, under the plan settings
// on page 选择方案; the result list takes the room the page has beyond its
// initial size, and its formula column the width beyond the figures.
#pragma once

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/plan/plan_panel.h"
#include "base/draw_record.h"
#include "feed/history_source.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QTreeWidget;

namespace lt {
class SearchEngine;
struct SearchSettings;
struct SearchOutcome;
struct SearchRow;
}  // namespace lt

namespace lt::ui {

class HistoryGrid;
class LinkLabel;
class PlanPanel;
class SearchListFigures;
class WindowServices;

class SearchPanel : public QWidget {
  Q_OBJECT

 public:
  // The search reads the plan settings `plan` announces and the history
  // `history` holds (it must outlive the panel); its refusals are message
  // boxes over the panel's window. Its room is 248 x 328 pixels at (8, 120)
  // of page 选择方案.
  SearchPanel(const PlanPanel& plan, HistorySource* history, WindowServices* services, QWidget* parent);
  // Stops the search and waits for its workers: nothing is posted afterwards.
  ~SearchPanel() override;

  SearchEngine& Search() const { return *search_; }
  // While no search runs: candidates from `source` instead of the formula
  // generator (an empty source gives the generator back), on `workers`
  // workers (0: one per hardware thread).
  void SetCandidates(std::function<std::string()> source, int workers = 0);

  // The clock the rate on the 已试 label is measured with (the steady clock
  // unless a test gives its own).
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // Fills the list with restored formulas, each with `position`.
  void ShowRestoredFormulas(const std::vector<std::string>& formulas, const std::string& position);
  // The formulas the list shows, top to bottom.
  std::vector<std::string> ListedFormulas() const;

  void OnSearchLinkPressed();
  void OnResultDoubleClicked();

  // The result list 搜索列表框, for its context menu.
  QTreeWidget* ResultList() const { return c_.result_list; }

 signals:
  // A double-click chose the formula of a listed row.
  void formulaChosen(const std::string& formula);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The controls, each with its name (its object name).
  struct Controls {
    QTreeWidget* result_list = nullptr;       // 搜索列表框
    QLineEdit* search_formula_edit = nullptr; // 找公式编辑框 (read-only)
    LinkLabel* search_link = nullptr;         // 搜索新公式超级链接框
    QCheckBox* holdout_check = nullptr;       // 检验窗口复选框 "检验窗口也须达到准确率" (off)
    QLabel* tried_label = nullptr;            // 已试公式标签: candidates the search has tried
  };

  void Build();
  // The list takes the size beyond the initial one, its formula column the
  // width the figure columns leave; the controls under it keep their sizes.
  void Relayout();
  void MakeSearch(std::function<std::string()> source, int workers);
  void ShutDown();
  // The plan panel's settings with the search's own option.
  SearchSettings ReadSearchSettings() const;
  // Publishes the search settings together with the current history.
  void PublishSearchSettings();
  void ScheduleSearchPublish();
  void ReportListedRows();
  // The display tick: what the run changed goes on screen, with the latest
  // candidate and the tried count.
  void ShowSearchCandidate();
  void ShowLatestCandidate();
  void ShowSearchRunState();
  void ShowSearchStatus(const SearchOutcome& outcome);
  void ShowTriedCount();
  static QString TriedExplanation();
  // The rows that reached the window together, oldest first: each goes on
  // top, all in one insertion.
  void OnSearchRowsFound(const std::vector<SearchRow>& rows);
  void InsertHeldRows();
  // The search's controls keep what they show on screen until the next
  // display tick: a run at the initial settings often ends within a
  // millisecond, and painting its start and its end would cost more than
  // the run.
  void HoldPaint();
  void ReleasePaint();
  void OnSearchRunEnded(const SearchOutcome& outcome);

  Controls c_;
  const PlanPanel& plan_;
  HistorySource* history_;
  int history_listener_ = 0;
  WindowServices* services_;

  std::unique_ptr<SearchEngine> search_;
  // While found rows go into the list (their count is the engine's already).
  bool adding_found_row_ = false;
  QTimer* candidate_timer_ = nullptr;   // shows the latest candidate while running
  bool search_publish_pending_ = false; // a change not yet published
  std::unique_ptr<SearchSettings> published_settings_;  // the settings the workers have
  HistorySnapshot published_history_;                   // and the history with them
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
  // When the latest run started and, once the label has seen it stopped,
  // ended: the rate is its tried candidates over that time.
  std::chrono::steady_clock::time_point run_start_{};
  std::optional<std::chrono::steady_clock::time_point> run_end_;
  // The extra columns of 搜索列表框 (search_list_figures.cpp).
  std::unique_ptr<SearchListFigures> list_figures_;
  bool paint_held_ = false;
  // Found rows that reached the window while the list kept its picture,
  // oldest first; they go into the list when it shows them.
  std::vector<SearchRow> held_rows_;
};

}  // namespace lt::ui
