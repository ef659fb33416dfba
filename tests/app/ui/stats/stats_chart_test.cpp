// The 统计 page's chart, painted into an image and read back: the chance line
// at its height, green and red strip blocks where the outcomes are, the
// accuracy line through each plan's accuracy, nothing in the plot for a run
// without finished plans, and a plot that grows with the widget.
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <vector>

#include "app/ui/stats/stats_chart.h"

using lt::ui::StatsChart;

namespace {

QImage Paint(StatsChart& chart) {
  QImage image(chart.size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  chart.render(&image);
  return image;
}

bool Is(QRgb pixel, const QColor& colour) { return pixel == colour.rgb(); }

// The accuracy line is drawn smoothly: a pixel on it is mostly its blue.
bool Bluish(QRgb pixel) { return qBlue(pixel) > 150 && qRed(pixel) < 150 && qBlue(pixel) - qRed(pixel) > 60; }
bool Greenish(QRgb pixel) { return qGreen(pixel) > 120 && qGreen(pixel) - qRed(pixel) > 60; }
bool Reddish(QRgb pixel) { return qRed(pixel) > 150 && qRed(pixel) - qGreen(pixel) > 80; }

// The outcomes as a text: 'R' right, 'W' wrong.
std::vector<bool> Outcomes(const QString& pattern, int repeat = 1) {
  std::vector<bool> outcomes;
  for (int r = 0; r < repeat; ++r) {
    for (const QChar c : pattern) outcomes.push_back(c == u'R');
  }
  return outcomes;
}

// The colour segments of one row of the strip, left to right: 'G', 'R' or
// '?' for anything else, with the x where each ends (exclusive).
struct Segment {
  char colour;
  int end;
};
std::vector<Segment> Segments(const QImage& image, const QRect& strip, int y) {
  std::vector<Segment> segments;
  for (int x = strip.left(); x <= strip.right(); ++x) {
    const QRgb pixel = image.pixel(x, y);
    const char colour = Is(pixel, StatsChart::kRightColour) ? 'G' : Is(pixel, StatsChart::kWrongColour) ? 'R' : '?';
    if (segments.empty() || segments.back().colour != colour) segments.push_back({colour, x});
    segments.back().end = x + 1;
  }
  return segments;
}

}  // namespace

class StatsChartTest : public QObject {
  Q_OBJECT

 private slots:
  // The dashed line lies where the chance is on the percent axis: the plot's
  // top edge is 100 %, its bottom edge 0 %.
  void theChanceLineIsAtItsHeight_data() {
    QTest::addColumn<double>("chance");
    QTest::addColumn<QSize>("size");
    QTest::newRow("50%, the page's size") << 0.5 << QSize(248, 242);
    QTest::newRow("78.4%, the page's size") << 0.784 << QSize(248, 242);
    QTest::newRow("18%, the page's size") << 0.18 << QSize(248, 242);
    QTest::newRow("6.25%, grown") << 0.0625 << QSize(700, 520);
    QTest::newRow("87.5%, grown") << 0.875 << QSize(700, 520);
  }
  void theChanceLineIsAtItsHeight() {
    QFETCH(double, chance);
    QFETCH(QSize, size);
    StatsChart chart;
    chart.resize(size);
    chart.SetRun(Outcomes(QStringLiteral("W"), 30), chance);  // the accuracy line lies on 0 %
    const QImage image = Paint(chart);
    const QRect plot = chart.PlotArea();
    // The frame is where the plot says.
    QVERIFY(!Is(image.pixel(plot.center().x(), plot.top()), Qt::white));
    QVERIFY(!Is(image.pixel(plot.center().x(), plot.bottom()), Qt::white));
    // The rows where the chance colour runs across most of the plot, dashed.
    QList<int> rows;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
      int dashes = 0;
      for (int x = plot.left(); x <= plot.right(); ++x) dashes += Is(image.pixel(x, y), StatsChart::kChanceColour);
      if (dashes > plot.width() / 2) {
        QVERIFY2(dashes < plot.width() - 4, "the line is dashed");
        rows << y;
      }
    }
    QVERIFY2(!rows.isEmpty() && rows.size() <= 2, qPrintable(QString::number(rows.size())));
    const double want = plot.top() + (1 - chance) * (plot.bottom() - plot.top());
    for (const int y : rows) QVERIFY2(std::abs(y - want) <= 1.5, qPrintable(QStringLiteral("%1 %2").arg(y).arg(want)));
  }

  // Each run of one outcome is one block, green right and red wrong, from
  // the left edge of its first plan to the right edge of its last; where a
  // pixel column holds plans of both outcomes it shows green over red.
  void theStripShowsTheOutcomes_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QString>("blocks");   // the colours of the blocks, left to right
    QTest::addColumn<QList<double>>("ends");  // where each block but the last ends, in plans
    QTest::newRow("right, wrong, right, right") << QStringLiteral("RWRR") << 1 << QStringLiteral("GRG")
                                                << QList<double>{1.5, 2.5};
    QTest::newRow("one wrong plan") << QStringLiteral("W") << 1 << QStringLiteral("R") << QList<double>{};
    QTest::newRow("wrong, then right") << QStringLiteral("WWWWWWWWWWWWWRRR") << 1 << QStringLiteral("RG")
                                       << QList<double>{13.5};
    // 1200 plans on about 200 columns: 720 right, then 480 wrong.
    QTest::newRow("more plans than columns") << QString(720, u'R') + QString(480, u'W') << 1
                                             << QStringLiteral("GR") << QList<double>{720.5};
  }
  void theStripShowsTheOutcomes() {
    QFETCH(QString, pattern);
    QFETCH(int, repeat);
    QFETCH(QString, blocks);
    QFETCH(QList<double>, ends);
    StatsChart chart;
    chart.resize(248, 242);
    chart.SetRun(Outcomes(pattern, repeat), 0.5);
    const QImage image = Paint(chart);
    const QRect strip = chart.StripArea();
    QVERIFY(strip.height() >= 8);
    QVERIFY(strip.top() > chart.PlotArea().bottom());
    for (const int y : {strip.top(), strip.center().y(), strip.bottom()}) {
      const std::vector<Segment> segments = Segments(image, strip, y);
      QString colours;
      for (const Segment& s : segments) colours += QLatin1Char(s.colour);
      QCOMPARE(colours, blocks);
      QCOMPARE(segments.front().end > strip.left(), true);
      QVERIFY(segments.back().end >= strip.right());  // the strip is filled to its end
      for (int i = 0; i < ends.size(); ++i) {
        QVERIFY2(std::abs(segments[static_cast<std::size_t>(i)].end - chart.XOfPlan(ends[i])) <= 1.5,
                 qPrintable(QStringLiteral("%1 %2").arg(segments[static_cast<std::size_t>(i)].end)
                                .arg(chart.XOfPlan(ends[i]))));
      }
    }
    // Nothing of the strip's colours outside it and the legend.
    const QRect plot = chart.PlotArea();
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
      for (int x = plot.left(); x <= plot.right(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        QVERIFY(!Is(pixel, StatsChart::kRightColour) && !Is(pixel, StatsChart::kWrongColour));
      }
    }
  }

  void mixedColumnsShowBothOutcomes() {
    // 100,000 plans alternating: every column holds right and wrong plans
    // half and half.
    StatsChart chart;
    chart.resize(248, 242);
    chart.SetRun(Outcomes(QStringLiteral("RW"), 50'000), 0.5);
    const QImage image = Paint(chart);
    const QRect strip = chart.StripArea();
    for (int x = strip.left(); x <= strip.right(); ++x) {
      QVERIFY(Is(image.pixel(x, strip.top()), StatsChart::kRightColour));
      QVERIFY(Is(image.pixel(x, strip.bottom()), StatsChart::kWrongColour));
    }
    // The accuracy line ends at 50 %.
    const int y = static_cast<int>(std::lround(chart.YOfPercent(50)));
    bool found = false;
    for (int dy = -1; dy <= 1; ++dy) found = found || Bluish(image.pixel(chart.PlotArea().right() - 2, y + dy));
    QVERIFY(found);
  }

  // The line passes through the accuracy after each plan: 100, 50, 66.7, 75.
  void theAccuracyLinePassesEveryPlan() {
    StatsChart chart;
    chart.resize(248, 242);
    chart.SetRun(Outcomes(QStringLiteral("RWRR")), 0.5);
    const QImage image = Paint(chart);
    const double accuracy[] = {100, 50, 200.0 / 3, 75};
    for (int plan = 1; plan <= 4; ++plan) {
      const int x = static_cast<int>(std::lround(chart.XOfPlan(plan)));
      const int y = static_cast<int>(std::lround(chart.YOfPercent(accuracy[plan - 1])));
      bool found = false;
      for (int dy = -1; dy <= 1; ++dy) found = found || Bluish(image.pixel(x, y + dy));
      QVERIFY2(found, qPrintable(QString::number(plan)));
      // Well away from the line there is no blue.
      const int away = y + (accuracy[plan - 1] > 60 ? 30 : -30);
      QVERIFY(!Bluish(image.pixel(x, away)));
    }
  }

  // A run with no finished plan shows the chance line and nothing else in
  // the plot and the strip; no run shows nothing at all there.
  void nothingIsDrawnForAnEmptyRun_data() {
    QTest::addColumn<bool>("run");
    QTest::newRow("a run without finished plans") << true;
    QTest::newRow("no run") << false;
  }
  void nothingIsDrawnForAnEmptyRun() {
    QFETCH(bool, run);
    StatsChart chart;
    chart.resize(248, 242);
    chart.SetRun(Outcomes(QStringLiteral("RWRR")), 0.3);  // something shown before
    if (run) {
      chart.SetRun({}, 0.5);
    } else {
      chart.Clear();
    }
    const QImage image = Paint(chart);
    int chance_pixels = 0;
    for (const QRect& area : {chart.PlotArea(), chart.StripArea()}) {
      for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
          const QRgb pixel = image.pixel(x, y);
          QVERIFY2(!Bluish(pixel) && !Greenish(pixel) && !Reddish(pixel), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
          chance_pixels += Is(pixel, StatsChart::kChanceColour);
        }
      }
    }
    QCOMPARE(chance_pixels > 0, run);
  }

  // The plot takes most of the widget at the page's size and grows with it.
  void thePlotGrowsWithTheWidget() {
    StatsChart chart;
    chart.SetRun(Outcomes(QStringLiteral("RWRR")), 0.5);
    for (const QSize size : {QSize(248, 242), QSize(248, 204), QSize(900, 700)}) {
      chart.resize(size);
      const QRect plot = chart.PlotArea();
      const QRect strip = chart.StripArea();
      QVERIFY(QRect(QPoint(0, 0), size).contains(plot));
      QVERIFY(QRect(QPoint(0, 0), size).contains(strip));
      QVERIFY2(plot.width() >= size.width() * 3 / 4, qPrintable(QString::number(plot.width())));
      QVERIFY2(plot.height() >= size.height() / 2, qPrintable(QString::number(plot.height())));
      // Below the strip: the plan labels, the axis title and the legend.
      QVERIFY(size.height() - strip.bottom() >= 36);
    }
  }
};

QTEST_MAIN(StatsChartTest)
#include "stats_chart_test.moc"
