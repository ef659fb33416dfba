// The page 统计: what the latest plan run's accuracy is worth. Labels with
// the figures (each a text a screen reader reads) and a chart of the
// accuracy over the run's finished plans against the chance baseline, with
// each plan's outcome as a strip of right and wrong marks under it (one
// block per plan, green right, red wrong; runs of one outcome are drawn as
// one block, so a long run stays cheap to draw).
//
// The main window creates the panel and hands it the statistics after every
// plan run; the panel only lays the figures out.
#pragma once

#include <QWidget>

#include <vector>

class QLabel;

class QAreaSeries;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace lt {
struct PlanStats;
struct PlanStatsTexts;
}  // namespace lt

namespace lt::ui {

class StatsPanel : public QWidget {
  Q_OBJECT

 public:
  explicit StatsPanel(QWidget* parent = nullptr);

  // Shows the statistics of a run and its outcomes, oldest first (true:
  // right).
  void ShowRun(const PlanStats& stats, const std::vector<bool>& outcomes);
  // No run to show (the run was refused): every figure reads "—" and the
  // chart is empty.
  void ShowNone();

  // The parts, for tests.
  QChart* Chart() const { return chart_; }
  // The accuracy after each finished plan (x = 1, 2, ...; at most
  // kMostAccuracyPoints evenly spread points, the last plan always among
  // them) and the baseline (two points at the chance in percent).
  QLineSeries* AccuracySeries() const { return accuracy_; }
  QLineSeries* BaselineSeries() const { return baseline_; }
  // The strip: plan i covers x from i - 0.5 to i + 0.5.
  QAreaSeries* RightStrip() const { return right_strip_; }
  QAreaSeries* WrongStrip() const { return wrong_strip_; }

  static constexpr int kMostAccuracyPoints = 1000;

 private:
  void ShowTexts(const PlanStatsTexts& texts);
  void SetPlanRange(int plans);

  QLabel* finished_ = nullptr;
  QLabel* accuracy_label_ = nullptr;
  QLabel* chance_ = nullptr;
  QLabel* p_value_ = nullptr;
  QLabel* longest_right_ = nullptr;
  QLabel* longest_wrong_ = nullptr;
  QLabel* current_ = nullptr;
  QLabel* holdout_ = nullptr;
  QChartView* view_ = nullptr;
  QChart* chart_ = nullptr;
  QLineSeries* accuracy_ = nullptr;
  QLineSeries* baseline_ = nullptr;
  QAreaSeries* right_strip_ = nullptr;
  QAreaSeries* wrong_strip_ = nullptr;
  QValueAxis* plan_axis_ = nullptr;
  QValueAxis* percent_axis_ = nullptr;
};

}  // namespace lt::ui
