#pragma once

// One data series of a QCustomPlot chart, with a colour for every point.
//
// QCustomPlot styles a plottable as a whole, and styling single points (one plottable
// per point, selection decorators) makes every replot crawl once a chart holds
// thousands of points. A series therefore draws through one plottable per distinct
// point colour, holding the markers of that colour, and one plottable for the line.
//
// A replot must also not grow with the number of points: an air-gap chart collects a
// point per main-loop tick for as long as the user turns the shaft. The series keeps
// every point it is given (count, values and colours are always complete), but hands
// its plottables only the points that change the picture: one per pixel of the plot
// area and colour for the markers, and one per pixel for a line along x (a trace in
// the order added drops only repeats of the pixel it is already on). Whenever the axis
// ranges or the plot area change, the plottables are refilled from all the points for
// the new pixel grid. Adding a point queues a replot only when the picture changes,
// and queued replots of one event-loop pass run once.

#include <qcustomplot.h>

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <optional>
#include <vector>

class TChartSeries : public QObject {
  Q_OBJECT

 public:
  enum class Style {
    Line,         // a plain line in the series colour
    ColoredLine,  // a line in the series colour with a marker in each point's colour
    Points,       // markers only, each in its point's colour
  };
  enum class Order {
    ByX,      // drawn in ascending x, as a line over an axis is expected to run
    AsAdded,  // drawn in the order the points were added (a trace that may turn back)
  };

  // The series is a child of plot, so it never outlives it, and draws on its bottom and
  // left axes. markerShape and markerSize apply to ColoredLine and Points.
  TChartSeries(QCustomPlot *plot, Style style, const QColor &color,
               QCPScatterStyle::ScatterShape markerShape = QCPScatterStyle::ssSquare, double markerSize = 5,
               Order order = Order::ByX);
  ~TChartSeries() override;

  TChartSeries(const TChartSeries &) = delete;
  TChartSeries &operator=(const TChartSeries &) = delete;

  // Adds a point in the series colour, or in the colour given.
  void addPoint(double x, double y);
  void addPoint(double x, double y, const QColor &color);
  // Removes every point.
  void clear();

  int count() const { return static_cast<int>(points_.size()); }
  QPointF point(int index) const { return points_[index].position; }
  QColor pointColor(int index) const;
  // The y values of all points, in the order they were added.
  std::vector<double> yValues() const;

  QColor color() const { return color_; }
  Style style() const { return style_; }
  // The line's width in pixels (1 unless set).
  void setLineWidth(double width);
  // Draws the line of a series in x order as stairs: each point's value holds up to
  // the next point.
  void setStairs();
  // An inactive series keeps its points but is not drawn.
  void setActive(bool active);
  bool isActive() const { return active_; }

  // The plottables drawing the series, for tests and image export: the line (null for
  // Points) and one marker plottable per colour used so far.
  QCPAbstractPlottable *linePlottable() const { return line_; }
  std::vector<QCPGraph *> markerPlottables() const;

 private:
  struct Point {
    QPointF position;
    int markers;  // index into markers_, -1 for a plain line
  };
  struct Markers {
    QRgb color;
    QPointer<QCPGraph> graph;
    QSet<qint64> pixels;  // pixels that already hold a marker of this colour
  };
  // The pixel grid the plottables were filled for.
  struct Grid {
    QCPRange x, y;
    QRect area;
    bool operator==(const Grid &other) const { return x == other.x && y == other.y && area == other.area; }
  };

  // Which plottables a point changes the picture of.
  struct Placement {
    bool line = false;
    bool marker = false;
  };

  int markersFor(const QColor &color);
  std::optional<qint64> pixelOf(const QPointF &position) const;
  Placement place(const Point &point);
  void refill();
  void refillIfGridChanged();
  void clearPlottables();
  void queueReplot();

  // Not a QPointer: a child is deleted while its plot's QWidget base is destroyed, when
  // the plot's own part is already gone; the plottables' pointers tell whether the
  // plot still has them.
  QCustomPlot *const plot_;
  Style style_;
  QColor color_;
  QCPScatterStyle::ScatterShape markerShape_;
  double markerSize_;
  Order order_;
  bool active_ = true;
  QPointer<QCPAbstractPlottable> line_;
  std::vector<Markers> markers_;
  std::vector<Point> points_;
  QSet<qint64> linePixels_;
  std::optional<qint64> lastLinePixel_;
  std::optional<Grid> grid_;  // none until the plot has been laid out
};
