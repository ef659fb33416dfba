// The chart of the 统计 page: see stats_chart.h.
#include "app/ui/stats/stats_chart.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "app/ui/widgets/qt_text.h"

namespace lt::ui {

// The four colours the chart paints its accuracy line, chance line and right and wrong strip
// blocks with; the legend uses the same constants, so each sample matches what it names.
const QColor StatsChart::kAccuracyColour(0x1f, 0x5f, 0xbf);
const QColor StatsChart::kChanceColour(0x70, 0x70, 0x70);
const QColor StatsChart::kRightColour(0x2e, 0x9e, 0x3e);
const QColor StatsChart::kWrongColour(0xd0, 0x30, 0x30);

namespace {

// Colours of the chart's own furniture (background, plot frame, grid lines, text), not shown in
// the legend.
const QColor kBackground(0xff, 0xff, 0xff);
const QColor kFrame(0xa0, 0xa0, 0xa0);
const QColor kGrid(0xe4, 0xe4, 0xe4);
const QColor kText(0x30, 0x30, 0x30);

// The plan axis' step between labels: 1, 2 or 5 times a power of ten, so
// that at most `most` labels fit.
std::int64_t PlanStep(std::int64_t plans, std::int64_t most) {
  // Tries steps 1, 2, 5, 10, 20, 50, … and returns the first for which plans / step labels (step,
  // 2·step, … up to plans) is at most `most`. For example, with 137 plans and room for 6 labels,
  // the counts are 137, 68, 27, 13 and then 6, so the step is 20 and the labels are 20 to 120; 0
  // plans gives 1 at once.
  std::int64_t step = 1;
  while (true) {
    for (const std::int64_t factor : {1, 2, 5}) {
      if (plans / (step * factor) <= most) return step * factor;
    }
    step *= 10;
  }
}

}  // namespace

// The widget can be opaque because every paint first fills its whole rect with the background.
StatsChart::StatsChart(QWidget* parent) : QWidget(parent) {
  QFont small = WindowFont();
  small.setPixelSize(10);
  setFont(small);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Turns the outcomes into a running count, so any RightsAfter is one lookup; outcomes {true,
// false, true} give rights_ {0, 1, 1, 2}, so Plans() is 3. Clamping keeps the dashed chance line
// inside the plot.
void StatsChart::SetRun(const std::vector<bool>& outcomes, double chance) {
  has_run_ = true;
  chance_ = std::clamp(chance, 0.0, 1.0);
  rights_.assign(outcomes.size() + 1, 0);
  for (std::size_t i = 0; i < outcomes.size(); ++i) rights_[i + 1] = rights_[i] + (outcomes[i] ? 1 : 0);
  update();
}

// One zero left in rights_ makes Plans() 0 while RightsAfter(0) stays a valid lookup.
void StatsChart::Clear() {
  has_run_ = false;
  chance_ = 0;
  rights_.assign(1, 0);
  update();
}

// Stacks the parts from the bottom up (legend, axis title, plan labels, 2 px gap, strip), and the
// plot takes what is left down to 4 px above the strip; the left margin fits "100%". The strip is
// h / 18 pixels, kept to 8 to 18 (13 at 240 px high), and the label row spans the full width so
// edge labels may reach into the margins.
StatsChart::Areas StatsChart::AreasFor(const QSize& size) const {
  const QFontMetrics metrics(font());
  const int line = metrics.height();
  const int left = metrics.horizontalAdvance(QStringLiteral("100%")) + 8;
  // Room for half of the widest plan label under the right end of the axis.
  const int right = std::max(10, metrics.horizontalAdvance(QString::number(std::max(Plans(), 1))) / 2 + 3);
  const int top = line / 2 + 1;
  const int h = size.height();
  const int w = std::max(1, size.width() - left - right);
  const int strip_height = std::clamp(h / 18, 8, 18);

  Areas areas;
  areas.legend = QRect(0, h - line - 2, size.width(), line + 2);
  areas.x_title = QRect(left, areas.legend.top() - line, w, line);
  areas.x_labels = QRect(0, areas.x_title.top() - line, size.width(), line);
  areas.strip = QRect(left, areas.x_labels.top() - 2 - strip_height, w, strip_height);
  // The plot is at least 1 pixel high so the y mapping stays defined, though on a tiny widget the
  // parts then overlap.
  areas.plot = QRect(left, top, w, std::max(1, areas.strip.top() - 4 - top));
  return areas;
}

// Recomputed from the present size on every call, so these always match what the next paint uses.
QRect StatsChart::PlotArea() const { return AreasFor(size()).plot; }
QRect StatsChart::StripArea() const { return AreasFor(size()).strip; }

// 100 % maps to the plot's top row and 0 % to its last row inside (top + height − 1); with a
// height of 101, 50 % is top + 50.
double StatsChart::YOfPercent(double percent) const {
  const QRect plot = PlotArea();
  return plot.top() + (100.0 - percent) / 100.0 * (plot.height() - 1);
}

// Plan p spans width / plans pixels, centred at p − 0.5 of them; with 4 plans over 200 px, plan 1
// is at left + 25 and XOfPlan(4.5) is the right edge. With no plans the divisor is 1, so the
// mapping stays defined.
double StatsChart::XOfPlan(double plan) const {
  const QRect plot = PlotArea();
  const double plans = std::max(Plans(), 1);
  return plot.left() + (plan - 0.5) / plans * plot.width();
}

// Splits the plans evenly over the columns in 64-bit arithmetic so column · plans cannot overflow;
// with 1000 plans over 300 columns, column 0 gets [0, 3), column 2 [6, 10), and the last column
// ends at 1000. Every column gets at least one plan.
void StatsChart::ColumnPlans(int column, int width, int* first, int* end) const {
  const std::int64_t plans = Plans();
  *first = static_cast<int>(column * plans / width);
  *end = std::max(*first + 1, static_cast<int>((column + 1) * plans / width));
}

// Grid and chance line first, data over them, legend last; the chance line is painted even when
// the run has no finished plan.
void StatsChart::paintEvent(QPaintEvent* event) {
  Q_UNUSED(event);
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  const Areas areas = AreasFor(size());
  PaintAxes(painter, areas);
  if (has_run_ && Plans() > 0) {
    PaintStrip(painter, areas.strip);
    PaintAccuracy(painter, areas.plot);
  }
  PaintLegend(painter, areas.legend);
}

void StatsChart::PaintAxes(QPainter& painter, const Areas& areas) const {
  const QRect& plot = areas.plot;
  const QFontMetrics metrics(font());
  // Antialiasing off so the 1-pixel grid, frame and ticks fall on whole pixels.
  painter.setRenderHint(QPainter::Antialiasing, false);

  // The percent axis: a label and a faint line every 25 % (every 50 % when
  // the plot is low).
  const int percent_step = plot.height() >= 90 ? 25 : 50;
  for (int percent = 0; percent <= 100; percent += percent_step) {
    const int y = static_cast<int>(std::lround(YOfPercent(percent)));
    // 0 % and 100 % get only a label, their lines being the frame's top and bottom edges.
    if (percent > 0 && percent < 100) {
      painter.setPen(QPen(kGrid, 1));
      painter.drawLine(plot.left() + 1, y, plot.right() - 1, y);
    }
    painter.setPen(kText);
    const QRect label(0, y - metrics.height() / 2, plot.left() - 4, metrics.height());
    painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QString::number(percent) + u'%');
  }

  // The chance a random plan is right, across the whole plan axis.
  if (has_run_) {
    const int y = static_cast<int>(std::lround(YOfPercent(chance_ * 100)));
    QPen dashed(kChanceColour, 2, Qt::DashLine);
    dashed.setCapStyle(Qt::FlatCap);
    painter.setPen(dashed);
    painter.drawLine(plot.left() + 1, y, plot.right() - 1, y);
  }

  // The frame goes over the ends of the grid and chance lines; shrinking by one pixel keeps a
  // 1-pixel-pen rectangle within the plot.
  painter.setPen(QPen(kFrame, 1));
  painter.drawRect(plot.adjusted(0, 0, -1, -1));

  // The plan axis: finished plans 1 to N, labels on round numbers.
  const int plans = Plans();
  if (has_run_ && plans > 0) {
    // Each label gets its number's width plus 14 px of gap, and at least one label always fits; a
    // 2-pixel tick under the strip marks each labelled plan's middle.
    const int label_width = metrics.horizontalAdvance(QString::number(plans)) + 14;
    const std::int64_t step = PlanStep(plans, std::max(1, plot.width() / label_width));
    painter.setPen(kText);
    for (std::int64_t plan = step; plan <= plans; plan += step) {
      const int x = static_cast<int>(std::lround(XOfPlan(static_cast<double>(plan))));
      painter.drawLine(x, areas.strip.bottom() + 1, x, areas.strip.bottom() + 2);
      const QRect label(x - label_width / 2, areas.x_labels.top(), label_width, areas.x_labels.height());
      painter.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter, QString::number(plan));
    }
  }
  painter.setPen(kText);
  painter.drawText(areas.x_title, Qt::AlignHCenter | Qt::AlignVCenter, Utf8Text(u8"已完成计划"));
}

void StatsChart::PaintAccuracy(QPainter& painter, const QRect& plot) const {
  const int plans = Plans();
  const int width = plot.width();
  QPolygonF line;
  auto percent_after = [this](int plan) { return 100.0 * RightsAfter(plan) / plan; };
  // At most one plan per pixel column: one point per plan, at its middle. Otherwise one point per
  // column, at the accuracy after the column's last plan (end, being exclusive and 0-based, counts
  // the plans through that column), so 2 right of the first 3 gives 66.7 %.
  if (plans <= width) {
    line.reserve(plans);
    for (int plan = 1; plan <= plans; ++plan) line.append(QPointF(XOfPlan(plan), YOfPercent(percent_after(plan))));
  } else {
    // One point per pixel column: the accuracy after its last plan.
    line.reserve(width);
    for (int column = 0; column < width; ++column) {
      int first = 0;
      int end = 0;
      ColumnPlans(column, width, &first, &end);
      line.append(QPointF(plot.left() + column + 0.5, YOfPercent(percent_after(end))));
    }
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(kAccuracyColour, 2);
  pen.setJoinStyle(Qt::BevelJoin);
  pen.setCapStyle(Qt::SquareCap);
  painter.setPen(pen);
  // With a single point the piece loop below draws nothing, so one plan is shown as a dot.
  if (line.size() == 1) {
    painter.drawPoint(line.front());
    painter.restore();
    return;
  }
  // In short pieces: a smooth wide line of a thousand points in one piece
  // costs the raster engine several times as much.
  constexpr qsizetype kPiece = 16;
  // Pieces advance by kPiece − 1 points, so each starts on the point where the previous one ended
  // and the line stays unbroken; 40 points are drawn as 0–15, 15–30 and 30–39.
  for (qsizetype from = 0; from + 1 < line.size(); from += kPiece - 1) {
    painter.drawPolyline(line.constData() + from, static_cast<int>(std::min(kPiece, line.size() - from)));
  }
  painter.restore();
}

void StatsChart::PaintStrip(QPainter& painter, const QRect& strip) const {
  painter.setRenderHint(QPainter::Antialiasing, false);
  const int plans = Plans();
  const int width = strip.width();
  // The 0-based plan i is right when the running count rises from i to i + 1.
  auto right = [this](int plan) { return RightsAfter(plan + 1) > RightsAfter(plan); };  // 0-based plan
  if (plans <= width) {
    // A block per run of one outcome, from the left edge of its first plan
    // to the right edge of its last.
    for (int first = 0; first < plans;) {
      int end = first + 1;
      while (end < plans && right(end) == right(first)) ++end;
      // 0-based plan i is plan i + 1 on the axis, so its left edge is XOfPlan(i + 0.5), and a run
      // ending before `end` stops at XOfPlan(end + 0.5). Neighbouring blocks round the same x, so
      // they meet with no gap. With 4 plans over 200 px, right right wrong right gives 0–100,
      // 100–150 and 150–200.
      const int x0 = static_cast<int>(std::lround(XOfPlan(first + 0.5)));
      const int x1 = static_cast<int>(std::lround(XOfPlan(end + 0.5)));
      painter.fillRect(QRect(x0, strip.top(), x1 - x0, strip.height()), right(first) ? kRightColour : kWrongColour);
      first = end;
    }
    return;
  }
  // A pixel column per group of plans: one colour when they agree, green
  // over red in proportion when they do not; columns of one colour side by
  // side are one block.
  int block_start = 0;
  // Consecutive columns of one kind add up to one fillRect; a mixed column closes any open block
  // and is painted alone.
  int block_kind = -1;  // 1 all right, 0 all wrong, -1 none open
  auto close_block = [&](int column) {
    if (block_kind < 0) return;
    painter.fillRect(QRect(strip.left() + block_start, strip.top(), column - block_start, strip.height()),
                     block_kind == 1 ? kRightColour : kWrongColour);
    block_kind = -1;
  };
  for (int column = 0; column < width; ++column) {
    int first = 0;
    int end = 0;
    ColumnPlans(column, width, &first, &end);
    const int count = end - first;
    const int rights = RightsAfter(end) - RightsAfter(first);
    const int kind = rights == count ? 1 : rights == 0 ? 0 : -1;
    if (kind != block_kind) {
      close_block(column);
      if (kind >= 0) {
        block_kind = kind;
        block_start = column;
      }
    }
    if (kind < 0) {
      // A mixed column is green on top in proportion to its right plans: 2 right of 3 in a
      // 13-pixel strip gives 9 green pixels and 4 red.
      const int green = static_cast<int>(std::lround(static_cast<double>(strip.height()) * rights / count));
      const int x = strip.left() + column;
      painter.fillRect(QRect(x, strip.top(), 1, green), kRightColour);
      painter.fillRect(QRect(x, strip.top() + green, 1, strip.height() - green), kWrongColour);
    }
  }
  // Closes a block still open at the right edge.
  close_block(width);
}

void StatsChart::PaintLegend(QPainter& painter, const QRect& legend) const {
  const QFontMetrics metrics(font());
  struct Entry {
    const char8_t* name;
    int kind;  // 0 line, 1 dashed line, 2 block
    QColor colour;
  };
  const Entry entries[] = {{u8"准确率", 0, kAccuracyColour},
                           {u8"随机基准", 1, kChanceColour},
                           {u8"对", 2, kRightColour},
                           {u8"错", 2, kWrongColour}};
  constexpr int kSample = 16;
  constexpr int kGap = 3;
  constexpr int kSpacing = 10;
  // A first pass measures the whole legend (9-pixel blocks, 16-pixel line samples, a gap, the
  // name, spacing between entries) so it can be centred. When it is wider than the area it starts
  // at the left edge and runs off the right.
  int total = 0;
  for (const Entry& entry : entries) {
    total += (entry.kind == 2 ? 9 : kSample) + kGap + metrics.horizontalAdvance(Utf8Text(entry.name)) + kSpacing;
  }
  total -= kSpacing;
  int x = legend.left() + std::max(0, (legend.width() - total) / 2);
  const int middle = legend.center().y();
  for (const Entry& entry : entries) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    int sample = kSample;
    if (entry.kind == 2) {
      sample = 9;
      // The 9-pixel block from middle − 4 is centred on the text line, as the line samples are.
      painter.fillRect(QRect(x, middle - 4, sample, 9), entry.colour);
    } else {
      QPen pen(entry.colour, 2, entry.kind == 1 ? Qt::DashLine : Qt::SolidLine);
      pen.setCapStyle(Qt::FlatCap);
      painter.setPen(pen);
      painter.drawLine(x, middle, x + sample, middle);
    }
    x += sample + kGap;
    const QString name = Utf8Text(entry.name);
    const int text_width = metrics.horizontalAdvance(name);
    painter.setPen(kText);
    painter.drawText(QRect(x, legend.top(), text_width, legend.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    x += text_width + kSpacing;
  }
}

}  // namespace lt::ui
