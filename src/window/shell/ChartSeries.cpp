/*
 * Keeps every point of a series in points_ and feeds the plottables only through place(), which
 * tracks which pixels already hold something. The constructor hooks afterLayout so that
 * refillIfGridChanged runs on each replot. When the axis ranges or the plot rectangle differ from
 * grid_, refill clears the plottables and their pixel sets and re-places all points. Additions
 * between refills go through the same place() test, so the pixel sets always describe what the
 * plottables hold.
 */
#include "window/shell/ChartSeries.h"

#include <cmath>

namespace {

QCPGraph *NewGraph(QCustomPlot *plot) {
  // The graph is kept out of the legend and uses adaptive sampling for dense data.
  auto *graph = new QCPGraph(plot->xAxis, plot->yAxis);
  graph->removeFromLegend();
  graph->setAdaptiveSampling(true);
  return graph;
}

// Inserts pixel; true when it was not there yet.
bool InsertNew(QSet<qint64> &pixels, qint64 pixel) {
  // QSet::insert gives no flag for a new element, so the sizes before and after are compared.
  const auto size = pixels.size();
  pixels.insert(pixel);
  return pixels.size() != size;
}

}  // namespace

TChartSeries::TChartSeries(QCustomPlot *plot, Style style, const QColor &color,
                           QCPScatterStyle::ScatterShape markerShape, double markerSize, Order order)
    : QObject(plot),
      plot_(plot),
      style_(style),
      color_(color),
      markerShape_(markerShape),
      markerSize_(markerSize),
      order_(order) {
  // afterLayout comes after the axis rect is laid out and before drawing, so a refill here is
  // already in the frame being drawn.
  connect(plot, &QCustomPlot::afterLayout, this, &TChartSeries::refillIfGridChanged);
  // A Points series has no line, and line_ stays null. place() then only ever decides about
  // markers.
  if (style_ == Style::Points) return;
  // ByX uses a QCPGraph, which keeps its data sorted by key. AsAdded uses a QCPCurve, which keeps
  // the order it was fed.
  if (order_ == Order::ByX) {
    auto *graph = NewGraph(plot);
    graph->setPen(QPen(color_));
    line_ = graph;
  } else {
    auto *curve = new QCPCurve(plot->xAxis, plot->yAxis);
    curve->removeFromLegend();
    curve->setPen(QPen(color_));
    line_ = curve;
  }
}

TChartSeries::~TChartSeries() {
  // A chart that goes first has deleted its plottables already, and with them the
  // pointers here; plottables still there mean the chart is still whole.
  if (line_) plot_->removePlottable(line_);
  for (const Markers &markers : markers_)
    if (markers.graph) plot_->removePlottable(markers.graph);
}

void TChartSeries::addPoint(double x, double y) { addPoint(x, y, color_); }

void TChartSeries::addPoint(double x, double y, const QColor &color) {
  const Point &point =
      points_.emplace_back(Point{QPointF(x, y), style_ == Style::Line ? -1 : markersFor(color)});
  const Placement placement = place(point);
  if (placement.line) {
    if (auto *graph = qobject_cast<QCPGraph *>(line_))
      graph->addData(x, y);
    else
      static_cast<QCPCurve *>(line_.data())->addData(x, y);
  }
  // The marker plottable can be gone if the plot already removed it. The point stays in points_
  // either way.
  if (placement.marker && markers_[point.markers].graph) markers_[point.markers].graph->addData(x, y);
  // A point that lands on pixels that are already drawn queues no replot.
  if (placement.line || placement.marker) queueReplot();
}

void TChartSeries::clear() {
  // Clearing the plottables also empties the pixel sets, so points added later are drawn again.
  points_.clear();
  clearPlottables();
  queueReplot();
}

QColor TChartSeries::pointColor(int index) const {
  const int markers = points_[index].markers;
  // Markers store the colour as QRgb, so the alpha is kept on the way back.
  return markers < 0 ? color_ : QColor::fromRgba(markers_[markers].color);
}

std::vector<double> TChartSeries::yValues() const {
  std::vector<double> values;
  values.reserve(points_.size());
  for (const Point &point : points_) values.push_back(point.position.y());
  return values;
}

void TChartSeries::setLineWidth(double width) {
  if (!line_) return;
  QPen pen = line_->pen();
  pen.setWidthF(width);
  line_->setPen(pen);
  queueReplot();
}

void TChartSeries::setStairs() {
  // Only a graph can draw stairs. An AsAdded curve is left as is, but a replot is still queued.
  if (auto *graph = qobject_cast<QCPGraph *>(line_)) graph->setLineStyle(QCPGraph::lsStepLeft);
  queueReplot();
}

void TChartSeries::setActive(bool active) {
  active_ = active;
  // Points and pixel sets are kept while hidden, so reactivating needs no refill.
  if (line_) line_->setVisible(active);
  for (const Markers &markers : markers_)
    if (markers.graph) markers.graph->setVisible(active);
  queueReplot();
}

std::vector<QCPGraph *> TChartSeries::markerPlottables() const {
  std::vector<QCPGraph *> graphs;
  for (const Markers &markers : markers_)
    if (markers.graph) graphs.push_back(markers.graph);
  return graphs;
}

int TChartSeries::markersFor(const QColor &color) {
  const QRgb rgb = color.rgba();
  // Matching is on the full RGBA value, so two colours that differ only in alpha get separate
  // plottables.
  for (std::size_t i = 0; i < markers_.size(); ++i)
    if (markers_[i].color == rgb) return static_cast<int>(i);
  QCPGraph *graph = NewGraph(plot_);
  graph->setLineStyle(QCPGraph::lsNone);
  graph->setScatterStyle(QCPScatterStyle(markerShape_, color, color, markerSize_));
  // A colour first used while the series is inactive starts hidden like the rest.
  graph->setVisible(active_);
  markers_.push_back({rgb, graph, {}});
  return static_cast<int>(markers_.size() - 1);
}

// The pixel a point falls on, as one number; none before the plot has been laid out,
// and for points too far off the plot area to have a pixel (those are always drawn).
std::optional<qint64> TChartSeries::pixelOf(const QPointF &position) const {
  if (!grid_) return std::nullopt;
  // Limit is 2^30. Off-plot values can map to huge, infinite or NaN pixels, and the negated test
  // also rejects NaN. Such points get no pixel, so they are always placed.
  constexpr double Limit = 1 << 30;
  const double x = std::round(plot_->xAxis->coordToPixel(position.x()));
  const double y = std::round(plot_->yAxis->coordToPixel(position.y()));
  if (!(std::abs(x) < Limit && std::abs(y) < Limit)) return std::nullopt;
  // x goes into the high 32 bits and y, as its 32-bit two's complement, into the low ones. For
  // example, x=3 and y=-1 give 0x3FFFFFFFF. Both fit in 31 bits, so distinct pixels give distinct
  // keys.
  return (static_cast<qint64>(x) << 32) ^ static_cast<qint64>(static_cast<quint32>(static_cast<qint32>(y)));
}

// Decides which plottables the point changes the picture of, and notes its pixel there.
TChartSeries::Placement TChartSeries::place(const Point &point) {
  const std::optional<qint64> pixel = pixelOf(point.position);
  Placement placement;
  if (line_) {
    placement.line = true;
    // ByX skips any pixel the line already passes through. AsAdded skips only a repeat of the
    // previous point's pixel, so pixels A, A, B, A give drawn, skipped, drawn, drawn.
    if (pixel && order_ == Order::ByX) placement.line = InsertNew(linePixels_, *pixel);
    if (pixel && order_ == Order::AsAdded) placement.line = lastLinePixel_ != pixel;
    // Updated even when there is no pixel, so the point after an off-grid one is always drawn.
    lastLinePixel_ = pixel;
  }
  // A point with no pixel always gets a marker.
  if (point.markers >= 0) placement.marker = !pixel || InsertNew(markers_[point.markers].pixels, *pixel);
  return placement;
}

void TChartSeries::refillIfGridChanged() {
  const Grid current{plot_->xAxis->range(), plot_->yAxis->range(), plot_->axisRect()->rect()};
  // An unchanged grid returns early, so ordinary replots do not re-place every point.
  if (grid_ && *grid_ == current) return;
  grid_ = current;
  refill();
}

// Fills the plottables from all points for the present pixel grid. Runs between the
// plot's layout and its drawing, so the picture of this replot is already right.
void TChartSeries::refill() {
  // The pixel sets must be emptied first, or place() would reject every point as already drawn.
  clearPlottables();
  QVector<QCPGraphData> lineData;
  QVector<QCPCurveData> traceData;
  std::vector<QVector<QCPGraphData>> markerData(markers_.size());
  for (const Point &point : points_) {
    const Placement placement = place(point);
    const double x = point.position.x(), y = point.position.y();
    if (placement.line && order_ == Order::ByX) lineData.append(QCPGraphData(x, y));
    // The curve's parameter is the index within the fed data, which keeps the trace in the order
    // the points were added.
    if (placement.line && order_ == Order::AsAdded) traceData.append(QCPCurveData(traceData.size(), x, y));
    if (placement.marker) markerData[point.markers].append(QCPGraphData(x, y));
  }
  if (auto *graph = qobject_cast<QCPGraph *>(line_)) graph->data()->set(lineData);
  // The true flag tells the curve its data is already sorted by parameter, which holds because the
  // indices ascend.
  if (auto *curve = qobject_cast<QCPCurve *>(line_)) curve->data()->set(traceData, true);
  for (std::size_t i = 0; i < markers_.size(); ++i)
    if (markers_[i].graph) markers_[i].graph->data()->set(markerData[i]);
}

void TChartSeries::clearPlottables() {
  if (auto *graph = qobject_cast<QCPGraph *>(line_)) graph->data()->clear();
  if (auto *curve = qobject_cast<QCPCurve *>(line_)) curve->data()->clear();
  for (Markers &markers : markers_) {
    if (markers.graph) markers.graph->data()->clear();
    markers.pixels.clear();
  }
  linePixels_.clear();
  // Without this reset, the first point of the next fill could be skipped as a repeat.
  lastLinePixel_.reset();
}

// Queued replots are merged by QCustomPlot into one per event-loop pass.
void TChartSeries::queueReplot() { plot_->replot(QCustomPlot::rpQueuedReplot); }
