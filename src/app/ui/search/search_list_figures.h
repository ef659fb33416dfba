// The extra columns of 搜索列表框: beside the formula, its accuracy and its
// position, each row shows its finished plans, the chance baseline, the
// holdout accuracy and the p-value corrected for the candidates the search
// tried. They are display only: the formula list saved to the settings file
// reads column 0 alone.
//
// A found row brings its figures from the search worker that accepted it.
// Restored rows (the formula list of a plan type, filled into the list) get
// theirs from a worker thread of their own, for the settings and history in
// force; a change of either recomputes them, and answers for an older refill,
// setting or history are dropped. A switch of plan type or position makes
// every row listed such a recomputed row (a found row keeps the count of
// candidates tried when it was found, for its corrected p-value). A row
// whose figures are being computed shows "—" in each figure cell, so no
// figure of other settings or of the previous draws ever stands beside it.
#pragma once

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "search/figures_worker.h"
#include "search/search_settings.h"
#include "search/shared_view.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace lt::ui {

// The columns after the three of the layout.
enum SearchListColumn : int {
  kFinishedColumn = 3,
  kChanceColumn = 4,
  kHoldoutColumn = 5,
  kCorrectedPColumn = 6,
  kSearchListColumns = 7,
};

class SearchListFigures : public QObject {
  Q_OBJECT

 public:
  // The settings and history in force, as the search reads them.
  using ReadInputs = std::function<std::pair<SearchSettings, HistorySnapshot>()>;

  // Adds the extra columns (headers, widths, header tooltips) to `list`.
  // The owner may delete it before `parent` goes.
  SearchListFigures(QTreeWidget* list, ReadInputs read, QObject* parent = nullptr);
  // Stops the worker; no answer arrives afterwards.
  ~SearchListFigures() override;

  // The item of a found row with `texts` in its first columns and the
  // figures the search computed, made before it joins the list (so the list
  // hears of it once, when the rows go in).
  static QTreeWidgetItem* MakeFound(const QStringList& texts, const SearchFigures& figures);
  // The list has just been filled with restored formulas (every row it
  // holds): their figures are computed on the worker.
  void RestoredRowsFilled();
  // Called whenever the settings or the history may have changed: restored
  // rows get their figures anew when something they depend on changed.
  void InputsMayHaveChanged();
  // Called at once on every change of a setting or of the history: rows
  // whose figures no longer fit show "—" (the new figures are asked for by
  // the next InputsMayHaveChanged).
  void NoteChange();
  // The list was cleared (a new search): figures on their way are dropped.
  void ListCleared();

 private:
  // Reads the counts of requests made and answers shown.
  friend class SearchListFiguresTestPeer;

  void Request();
  void OnAnswer(std::uint64_t request, const FiguresWorker::Figures& figures);
  // Makes every listed row a row of a new refill (a plan-type or position
  // switch); true when the list has rows.
  bool AdoptAllRows();
  // Whether the latest request was for other settings or history than those
  // in force.
  bool RequestOutdated(const SearchSettings& inputs, const HistorySnapshot& history) const;
  void ShowPending();
  static void ShowFigures(QTreeWidgetItem* item, const SearchFigures& figures);
  static void ShowFigureTexts(QTreeWidgetItem* item, const SearchFigures& figures);
  void ClearFigures(QTreeWidgetItem* item);
  void ShowPending(QTreeWidgetItem* item);

  QTreeWidget* list_;
  ReadInputs read_;
  std::unique_ptr<FiguresWorker> worker_;
  // The latest refill: its rows carry this serial (0: no restored rows).
  std::uint64_t refill_ = 0;
  std::uint64_t next_refill_ = 0;
  // What the latest request was made for.
  std::uint64_t request_ = 0;
  std::uint64_t request_refill_ = 0;
  std::unique_ptr<SearchSettings> request_inputs_;
  HistorySnapshot request_history_;
  // The plan type and position the rows' figures are for.
  std::unique_ptr<SearchSettings> shown_for_;
  // Requests made, and answers shown.
  std::uint64_t requests_ = 0;
  std::uint64_t answers_shown_ = 0;
};

}  // namespace lt::ui
