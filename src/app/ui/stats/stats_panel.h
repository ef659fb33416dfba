// The page 统计: what the latest plan run's accuracy is worth. Labels with
// the figures (each a text a screen reader reads), the lines that name what
// they stand on (lottery, formula, settings, the issues tested and those of
// the holdout window), and the chart of the accuracy over the run's finished
// plans against the chance baseline with the strip of right and wrong plans
// (stats_chart).
//
// When the history changes after the run, a note at the top says that the
// report and the figures belong to the previous draws, until the next run.
//
// The main window creates the panel and hands it the statistics after every
// plan run; the panel only lays the figures out. It fills whatever size it
// is given: the labels take the width, the chart the rest of the height.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class QLabel;

namespace lt {
struct PlanStats;
struct PlanStatsTexts;
struct StatsBasisTexts;
}  // namespace lt

namespace lt::ui {

class StatsChart;

class StatsPanel : public QWidget {
  Q_OBJECT

 public:
  explicit StatsPanel(QWidget* parent = nullptr);

  // Shows the statistics of a run, its outcomes, oldest first (true:
  // right), and what it stood on. The stale note goes.
  void ShowRun(const PlanStats& stats, const std::vector<bool>& outcomes, const StatsBasisTexts& basis);
  // No run to show (the run was refused): every figure reads "—" and the
  // chart is empty. The stale note goes.
  void ShowNone();
  // Shows or hides the note that the history changed since the run shown.
  void ShowStale(bool stale);
  bool Stale() const { return stale_; }

  StatsChart* Chart() const { return chart_; }

  // The note's text.
  static QString StaleNote();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowTexts(const PlanStatsTexts& texts);
  void ShowBasis(const StatsBasisTexts& basis);
  void Relayout();

  QLabel* stale_note_ = nullptr;
  QLabel* finished_ = nullptr;
  QLabel* accuracy_label_ = nullptr;
  QLabel* chance_ = nullptr;
  QLabel* p_value_ = nullptr;
  QLabel* longest_right_ = nullptr;
  QLabel* longest_wrong_ = nullptr;
  QLabel* current_ = nullptr;
  QLabel* holdout_ = nullptr;
  // 彩种, 公式, 方案, 验证期号, 检验期号: elided to the width, whole in
  // their tooltips and accessible names.
  std::array<QLabel*, 5> basis_{};
  std::array<QString, 5> basis_texts_;
  StatsChart* chart_ = nullptr;
  bool stale_ = false;
};

}  // namespace lt::ui
