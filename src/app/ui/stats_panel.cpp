/*
 * Fills the statistics page: eight labels carry a run's figures as text, and one chart shows the
 * running accuracy, the chance line, and two strips of right and wrong blocks below the 0 to 100 %
 * scale. The constructor builds every series and both axes once and attaches each series to both
 * axes. After that, ShowRun and ShowNone only replace or clear points and label texts, and both
 * end in SetPlanRange, which fits the plan axis to the number of plans. The constructor itself
 * ends in ShowNone, so the panel starts with the texts of NoStatsTexts and an empty chart.
 */
#include "app/ui/stats_panel.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QList>
#include <QPointF>
#include <QValueAxis>

#include <algorithm>
#include <initializer_list>

#include "app/ui/qt_text.h"
#include "app/ui/ui_build.h"
#include "plan/plan_stats.h"
#include "plan/plan_stats_text.h"

namespace lt::ui {
namespace {

// The strip of outcome blocks lies under the accuracy scale (0 to 100 %).
constexpr double kStripBottom = -14;
constexpr double kStripTop = -5;
// The percent axis starts two units below the strip's bottom, so the strip sits inside the plot
// with a margin. Between -5 and 0 the strip also keeps a gap from the accuracy scale.
constexpr double kPercentFloor = -16;

// The window font at 10 pixels, used for the legend and all axis text.
QFont SmallFont() {
  QFont font = WindowFont();
  font.setPixelSize(10);
  return font;
}

// An area series whose upper line is a skyline over the flat lower line.
QAreaSeries* MakeStrip(QChart* chart, std::u8string_view name, const QColor& colour) {
  // Both boundary lines and the area are children of the chart, so the chart deletes them. The
  // area is not on the chart until the constructor adds it.
  auto* strip = new QAreaSeries(new QLineSeries(chart), new QLineSeries(chart));
  strip->setParent(chart);
  strip->setName(Utf8Text(name));
  strip->setBrush(colour);
  strip->setPen(Qt::NoPen);
  return strip;
}

// The upper line of a strip: one block from a - 0.5 to b + 0.5 for every run
// a..b of plans (1-based) whose outcome is `right`.
QList<QPointF> StripLine(const std::vector<bool>& outcomes, bool right) {
  // Each run adds four points that rise and fall on vertical edges, so between runs the upper line
  // lies on the bottom and the area is empty there. Example: {right, right, wrong, right} with
  // right = true gives 0.5 to 2.5 and 3.5 to 4.5. An empty vector gives an empty line.
  QList<QPointF> line;
  const std::size_t n = outcomes.size();
  for (std::size_t i = 0; i < n;) {
    if (outcomes[i] != right) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < n && outcomes[end] == right) ++end;
    const double from = static_cast<double>(i) + 0.5;  // plan i + 1 starts at i + 0.5
    const double to = static_cast<double>(end) + 0.5;
    line << QPointF(from, kStripBottom) << QPointF(from, kStripTop) << QPointF(to, kStripTop)
         << QPointF(to, kStripBottom);
    i = end;
  }
  return line;
}

}  // namespace

StatsPanel::StatsPanel(QWidget* parent) : QWidget(parent) {
  // The labels sit in 20-pixel rows, 248 pixels wide. Accuracy and chance share the second row,
  // and the two longest runs and the current one share the fourth.
  finished_ = MakeLabel(this, u8"统计计划数标签", u8"", {0, 0, 248, 18});
  accuracy_label_ = MakeLabel(this, u8"统计准确率标签", u8"", {0, 20, 120, 18});
  chance_ = MakeLabel(this, u8"统计随机基准标签", u8"", {124, 20, 124, 18});
  p_value_ = MakeLabel(this, u8"统计概率标签", u8"", {0, 40, 248, 18});
  longest_right_ = MakeLabel(this, u8"统计最长连对标签", u8"", {0, 60, 82, 18});
  longest_wrong_ = MakeLabel(this, u8"统计最长连错标签", u8"", {84, 60, 82, 18});
  current_ = MakeLabel(this, u8"统计当前标签", u8"", {168, 60, 80, 18});
  holdout_ = MakeLabel(this, u8"统计检验窗口标签", u8"", {0, 80, 248, 18});

  chart_ = new QChart();
  // Every run replaces all points at once, so nothing is animated.
  chart_->setAnimationOptions(QChart::NoAnimation);
  chart_->setMargins(QMargins(2, 2, 2, 2));
  chart_->setBackgroundRoundness(0);
  chart_->legend()->setFont(SmallFont());
  chart_->legend()->setAlignment(Qt::AlignBottom);

  accuracy_ = new QLineSeries(chart_);
  accuracy_->setName(Utf8Text(u8"准确率"));
  accuracy_->setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 2));
  baseline_ = new QLineSeries(chart_);
  baseline_->setName(Utf8Text(u8"随机基准"));
  baseline_->setPen(QPen(QColor(0x80, 0x80, 0x80), 1.5, Qt::DashLine));
  right_strip_ = MakeStrip(chart_, u8"对", QColor(0x2e, 0x9e, 0x3e));
  wrong_strip_ = MakeStrip(chart_, u8"错", QColor(0xd0, 0x30, 0x30));
  // Series must be on the chart before the loop below, which attaches both axes to everything in
  // chart_->series().
  for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{baseline_, accuracy_, right_strip_, wrong_strip_}) {
    chart_->addSeries(series);
  }

  plan_axis_ = new QValueAxis(chart_);
  plan_axis_->setLabelFormat(QStringLiteral("%d"));
  plan_axis_->setTickType(QValueAxis::TicksDynamic);
  // Ticks are anchored at 0, so with the interval that SetPlanRange sets they fall on whole
  // multiples of the step.
  plan_axis_->setTickAnchor(0);
  plan_axis_->setLabelsFont(SmallFont());
  plan_axis_->setTitleFont(SmallFont());
  plan_axis_->setTitleText(Utf8Text(u8"已完成计划"));
  percent_axis_ = new QValueAxis(chart_);
  percent_axis_->setRange(kPercentFloor, 100);
  percent_axis_->setTickType(QValueAxis::TicksDynamic);
  percent_axis_->setTickAnchor(0);
  // Anchored at 0 every 25, the ticks land on 0, 25, 50, 75 and 100; the next one down, -25, is
  // below the floor, so the strip area has no tick.
  percent_axis_->setTickInterval(25);
  percent_axis_->setLabelFormat(QStringLiteral("%d%%"));
  percent_axis_->setLabelsFont(SmallFont());
  chart_->addAxis(plan_axis_, Qt::AlignBottom);
  chart_->addAxis(percent_axis_, Qt::AlignLeft);
  for (QAbstractSeries* series : chart_->series()) {
    series->attachAxis(plan_axis_);
    series->attachAxis(percent_axis_);
  }

  // The chart starts just below the last label row, which ends at y = 98.
  view_ = Place(new QChartView(chart_, this), u8"统计图表", {0, 102, 248, 322});
  view_->setRenderHint(QPainter::Antialiasing);
  view_->setAccessibleName(Utf8Text(u8"准确率与随机基准"));
  ShowNone();
}

// Each label is paired with its string in the texts. GBK becomes QString here, and the accessible
// name copies the shown text so a screen reader announces the figure itself.
void StatsPanel::ShowTexts(const PlanStatsTexts& texts) {
  const std::pair<QLabel*, const std::string*> labels[] = {
      {finished_, &texts.finished},           {accuracy_label_, &texts.accuracy},
      {chance_, &texts.chance},               {p_value_, &texts.p_value},
      {longest_right_, &texts.longest_right}, {longest_wrong_, &texts.longest_wrong},
      {current_, &texts.current},             {holdout_, &texts.holdout}};
  for (const auto& [label, text] : labels) {
    label->setText(FromGbk(*text));
    label->setAccessibleName(label->text());
  }
}

void StatsPanel::SetPlanRange(int plans) {
  // Ticks on whole plan numbers, 1, 2 or 5 times a power of ten apart, at
  // most about five of them.
  double step = 1;
  // Multiplying in turn by 2, 2.5 and 2 walks 1, 2, 5, 10, 20, 50, 100 and so on. Example: 37
  // plans goes 1, 2, 5, then 10 (3.7 ticks), so the step is 10. 4000 plans ends at 1000. For 0
  // plans the step stays 1.
  while (plans / step > 5) {
    for (const double factor : {2.0, 2.5, 2.0}) {
      step *= factor;
      if (plans / step <= 5) break;
    }
  }
  // The axis lays out its ticks at every change: a wide range must never
  // meet a narrow interval, even for a moment (thousands of tick labels).
  plan_axis_->setTickInterval(std::max(step, plan_axis_->tickInterval()));
  // An empty run still gets the range 0.5 to 1.5. Example: widening from 3 plans to 4000, the
  // interval becomes 1000 before the range grows, and only then is it set exactly.
  plan_axis_->setRange(0.5, std::max(plans, 1) + 0.5);
  plan_axis_->setTickInterval(step);
}

void StatsPanel::ShowRun(const PlanStats& stats, const std::vector<bool>& outcomes) {
  ShowTexts(StatsTexts(stats));
  const int plans = static_cast<int>(outcomes.size());
  // The accuracy after plan i; beyond kMostAccuracyPoints plans an even
  // selection of them (the plot is a few hundred pixels wide).
  const int step = plans <= kMostAccuracyPoints ? 1 : (plans + kMostAccuracyPoints - 1) / kMostAccuracyPoints;
  QList<QPointF> accuracy;
  accuracy.reserve(plans / step + 1);
  int rights = 0;
  // The running count of right plans gives the percentage after each plan: 3 right of 4 plots (4,
  // 75).
  for (int i = 1; i <= plans; ++i) {
    if (outcomes[static_cast<std::size_t>(i - 1)]) ++rights;
    if (i % step == 0 || i == plans) accuracy.append(QPointF(i, 100.0 * rights / i));
  }
  accuracy_->replace(accuracy);
  // The chance is a fraction, so it is scaled to the percent axis. The baseline spans exactly the
  // plan axis's range.
  const double chance = stats.chance * 100;
  baseline_->replace(QList<QPointF>{QPointF(0.5, chance), QPointF(std::max(plans, 1) + 0.5, chance)});
  for (const auto& [strip, right] : {std::pair{right_strip_, true}, std::pair{wrong_strip_, false}}) {
    // The upper line takes the runs of this outcome, and the lower line lies flat at the strip's
    // bottom across the whole range, so only the blocks are filled.
    strip->upperSeries()->replace(StripLine(outcomes, right));
    strip->lowerSeries()->replace(
        QList<QPointF>{QPointF(0.5, kStripBottom), QPointF(std::max(plans, 1) + 0.5, kStripBottom)});
  }
  SetPlanRange(plans);
}

// All six line series are cleared, including both boundaries of each strip, and the axis falls
// back to 0.5 to 1.5 with step 1.
void StatsPanel::ShowNone() {
  ShowTexts(NoStatsTexts());
  for (QLineSeries* series : {accuracy_, baseline_, right_strip_->upperSeries(), right_strip_->lowerSeries(),
                              wrong_strip_->upperSeries(), wrong_strip_->lowerSeries()}) {
    series->clear();
  }
  SetPlanRange(0);
}

}  // namespace lt::ui
