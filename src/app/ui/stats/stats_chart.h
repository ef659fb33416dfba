// The chart of the 统计 page, painted by hand: the accuracy after each
// finished plan of a run (a line), the chance a random plan is right (a
// dashed line across), and under them a strip with each plan's outcome
// (green right, red wrong; a run of one outcome is one block). Axis labels
// on the left (percent) and below (finished plans), a legend at the bottom.
//
// The widget fills whatever size it is given. However many plans a run has,
// a paint touches each pixel column of the plot once: the accuracy line has
// at most one point per column (the accuracy after the last plan falling in
// it), and where a column holds plans of both outcomes the strip shows both,
// green over red in proportion. The per-plan work (the running count of
// right plans) is done once, when the run is set.
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace lt::ui {

class StatsChart : public QWidget {
  Q_OBJECT

 public:
  explicit StatsChart(QWidget* parent = nullptr);

  // Shows a run: its outcomes, oldest first (true: right), and the chance a
  // plan drawn at random is right (0 to 1). A run with no finished plan
  // shows the chance line alone.
  void SetRun(const std::vector<bool>& outcomes, double chance);
  // Shows no run: the axes and nothing in them.
  void Clear();

  bool HasRun() const { return has_run_; }
  int Plans() const { return static_cast<int>(rights_.size()) - 1; }
  // Right plans among the first `plans` (0 <= plans <= Plans()).
  std::int32_t RightsAfter(int plans) const { return rights_[static_cast<std::size_t>(plans)]; }
  double Chance() const { return chance_; }

  // Where the parts are painted at the present size, for tests and for the
  // accessible description: the plot (its top edge is 100 %, its bottom
  // edge 0 %) and the outcome strip under it.
  QRect PlotArea() const;
  QRect StripArea() const;
  // The y of a percentage and the x of plan p's middle (1 <= p <= Plans();
  // plan p covers p - 0.5 to p + 0.5).
  double YOfPercent(double percent) const;
  double XOfPlan(double plan) const;

  QSize sizeHint() const override { return {248, 240}; }
  QSize minimumSizeHint() const override { return {160, 120}; }

  static const QColor kAccuracyColour;
  static const QColor kChanceColour;
  static const QColor kRightColour;
  static const QColor kWrongColour;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Areas {
    QRect plot;
    QRect strip;
    QRect x_labels;
    QRect x_title;
    QRect legend;
  };
  Areas AreasFor(const QSize& size) const;
  void PaintAxes(QPainter& painter, const Areas& areas) const;
  void PaintAccuracy(QPainter& painter, const QRect& plot) const;
  void PaintStrip(QPainter& painter, const QRect& strip) const;
  void PaintLegend(QPainter& painter, const QRect& legend) const;
  // The plans whose outcome column `column` of `width` columns shows:
  // [first, end), 0-based.
  void ColumnPlans(int column, int width, int* first, int* end) const;

  bool has_run_ = false;
  double chance_ = 0;
  // rights_[k]: right plans among the first k; rights_.size() - 1 plans.
  std::vector<std::int32_t> rights_{0};
};

}  // namespace lt::ui
