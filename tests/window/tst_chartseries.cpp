// A chart series keeps every point with its colour, in the order added, while drawing
// them through one plottable per colour.

#include <QtTest>
#include <memory>

#include "window/shell/ChartSeries.h"

namespace {

QList<double> Keys(const QCPGraph *graph) {
  QList<double> keys;
  for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) keys << it->key;
  return keys;
}

}  // namespace

class TestChartSeries : public QObject {
  Q_OBJECT

 private slots:
  void pointsKeepTheirColours() {
    QCustomPlot plot;
    TChartSeries series(&plot, TChartSeries::Style::ColoredLine, Qt::blue);
    series.addPoint(30, 1);
    series.addPoint(10, 2, Qt::red);
    series.addPoint(20, 3);
    series.addPoint(5, 4, Qt::red);

    QCOMPARE(series.count(), 4);
    QCOMPARE(series.yValues(), (std::vector<double>{1, 2, 3, 4}));  // as added
    QCOMPARE(series.point(1), QPointF(10, 2));
    QCOMPARE(series.pointColor(1), QColor(Qt::red));
    QCOMPARE(series.pointColor(2), QColor(Qt::blue));

    const auto markers = series.markerPlottables();
    QCOMPARE(markers.size(), std::size_t(2));
    for (QCPGraph *graph : markers) {
      const QColor color = graph->scatterStyle().brush().color();
      QCOMPARE(graph->lineStyle(), QCPGraph::lsNone);
      QCOMPARE(Keys(graph), color == QColor(Qt::red) ? (QList<double>{5, 10}) : (QList<double>{20, 30}));
    }
    // One line through all points, along the axis.
    auto *line = qobject_cast<QCPGraph *>(series.linePlottable());
    QVERIFY(line);
    QCOMPARE(Keys(line), (QList<double>{5, 10, 20, 30}));
    QCOMPARE(line->pen().color(), QColor(Qt::blue));
  }

  void clearEmptiesEveryPlottableAndReusesThem() {
    QCustomPlot plot;
    TChartSeries series(&plot, TChartSeries::Style::ColoredLine, Qt::blue);
    series.addPoint(1, 1);
    series.addPoint(2, 2, Qt::red);
    const int plottables = plot.plottableCount();

    series.clear();
    QCOMPARE(series.count(), 0);
    QVERIFY(series.yValues().empty());
    QVERIFY(qobject_cast<QCPGraph *>(series.linePlottable())->data()->isEmpty());
    for (QCPGraph *graph : series.markerPlottables()) QVERIFY(graph->data()->isEmpty());

    series.addPoint(3, 3, Qt::red);
    QCOMPARE(series.count(), 1);
    QCOMPARE(plot.plottableCount(), plottables);
  }

  void stylesDrawWhatTheyPromise() {
    QCustomPlot plot;
    TChartSeries line(&plot, TChartSeries::Style::Line, Qt::red);
    line.addPoint(0, 5);
    line.addPoint(360, 5);
    QVERIFY(line.markerPlottables().empty());
    QCOMPARE(qobject_cast<QCPGraph *>(line.linePlottable())->data()->size(), 2);

    TChartSeries points(&plot, TChartSeries::Style::Points, Qt::magenta, QCPScatterStyle::ssDiamond, 7);
    points.addPoint(10, 530);
    QVERIFY(!points.linePlottable());
    QCOMPARE(points.markerPlottables().size(), std::size_t(1));
    QCOMPARE(points.markerPlottables().front()->scatterStyle().shape(), QCPScatterStyle::ssDiamond);
  }

  // A trace that turns back must be drawn in the order of its points, not sorted by x.
  void traceAsAddedKeepsItsOrder() {
    QCustomPlot plot;
    TChartSeries trace(&plot, TChartSeries::Style::Line, Qt::black, QCPScatterStyle::ssNone, 0,
                       TChartSeries::Order::AsAdded);
    for (const double x : {3.0, 1.0, 2.0}) trace.addPoint(x, x * 10);
    auto *curve = qobject_cast<QCPCurve *>(trace.linePlottable());
    QVERIFY(curve);
    QList<double> keys;
    for (auto it = curve->data()->constBegin(); it != curve->data()->constEnd(); ++it) keys << it->key;
    QCOMPARE(keys, (QList<double>{3, 1, 2}));
  }

  void inactiveSeriesKeepsPointsButIsHidden() {
    QCustomPlot plot;
    TChartSeries series(&plot, TChartSeries::Style::ColoredLine, Qt::blue);
    series.setActive(false);
    series.addPoint(1, 1, Qt::green);  // a colour first used while inactive stays hidden too
    QCOMPARE(series.count(), 1);
    QVERIFY(!series.linePlottable()->visible());
    QVERIFY(!series.markerPlottables().front()->visible());
  }

  // Points on pixels already drawn leave the plottables alone, so a replot costs the
  // same however many points the series holds; the series itself keeps them all, and
  // a new pixel grid (another range) draws from all of them again.
  void plottablesHoldOnePointPerPixel() {
    QCustomPlot plot;
    plot.resize(400, 300);
    plot.xAxis->setRange(0, 360);
    plot.yAxis->setRange(0, 550);
    TChartSeries series(&plot, TChartSeries::Style::ColoredLine, Qt::blue);
    auto *line = qobject_cast<QCPGraph *>(series.linePlottable());
    plot.replot();

    for (int i = 0; i < 10000; ++i)
      series.addPoint(100 + (i % 100) * 1e-4, 300 + (i % 7) * 1e-4, i % 2 ? Qt::red : Qt::blue);
    QCOMPARE(series.count(), 10000);
    QCOMPARE(series.yValues().size(), std::size_t(10000));
    // All points lie within a pixel or two.
    QVERIFY(line->data()->size() <= 2);
    for (QCPGraph *markers : series.markerPlottables()) QVERIFY(markers->data()->size() <= 2);

    plot.xAxis->setRange(100, 100.01);  // every 1e-4 step is now pixels apart
    plot.yAxis->setRange(300, 300.001);
    plot.replot();
    // 700 distinct positions (i mod 700), each with one colour, now pixels apart.
    QCOMPARE(line->data()->size(), 700);
    int markers = 0;
    for (QCPGraph *graph : series.markerPlottables()) markers += graph->data()->size();
    QCOMPARE(markers, 700);
  }

  void lifetimeWithThePlot() {
    // A series deleted first takes its plottables off the chart ...
    QCustomPlot plot;
    auto series = std::make_unique<TChartSeries>(&plot, TChartSeries::Style::ColoredLine, Qt::blue);
    series->addPoint(1, 1, Qt::red);
    QCOMPARE(plot.plottableCount(), 2);
    series.reset();
    QCOMPARE(plot.plottableCount(), 0);

    // ... and one still owned by the chart goes with it without touching freed plottables.
    auto *owned = new QCustomPlot;
    new TChartSeries(owned, TChartSeries::Style::ColoredLine, Qt::blue);
    delete owned;
  }
};

QTEST_MAIN(TestChartSeries)
#include "tst_chartseries.moc"
