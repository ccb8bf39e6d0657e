/*
 * Records QPainter drawing as metafile records. TMetafileDevice reports a 96 dpi surface of its
 * size and hands QPainter a TMetafilePaintEngine. On begin the engine creates a TMetafileEncoder
 * for the device's format, and on end it stores the finished bytes back in the device. In between,
 * updateState keeps the current transform, pen, brush and clip, and each draw call maps its own
 * geometry, cuts it to a band one picture size around the picture, scales pixels to logical units
 * and sends pen, brush and shape calls to the encoder. Text goes out as one record with an advance
 * for each UTF-16 unit.
 */
#include "window/shell/MetafileDevice.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <cmath>
#include <limits>

namespace {

constexpr int Dpi = 96;

// Logical units per pixel: as many as keep the picture and one picture size around it
// within the 16-bit coordinates of a Windows metafile.
int UnitsPerPixel(QSize size) {
  constexpr int MostUnits = 20;
  const int largest = std::max({size.width(), size.height(), 1});
  // The drawing bounds reach from minus one size to two sizes, so 2 * largest * units must stay
  // within 32767. An 800-pixel picture gives 32767 / 1600 = 20, a 2000-pixel one gives 8, and
  // anything past 16383 pixels is held at 1.
  return std::clamp(32767 / (2 * largest), 1, MostUnits);
}

// A gradient brush stands for its first stop's colour; a gradient with no stops falls back to
// brush.color().
QColor ColorOf(const QBrush &brush) {
  if (const QGradient *gradient = brush.gradient(); gradient && !gradient->stops().isEmpty())
    return gradient->stops().first().second;
  return brush.color();
}

// Custom dash patterns become a plain dash, and any style not listed here, such as SolidLine,
// becomes solid.
TMetaPen::TStyle StyleOf(Qt::PenStyle style) {
  switch (style) {
    case Qt::NoPen:
      return TMetaPen::TStyle::Null;
    case Qt::DashLine:
    case Qt::CustomDashLine:
      return TMetaPen::TStyle::Dash;
    case Qt::DotLine:
      return TMetaPen::TStyle::Dot;
    case Qt::DashDotLine:
      return TMetaPen::TStyle::DashDot;
    case Qt::DashDotDotLine:
      return TMetaPen::TStyle::DashDotDot;
    default:
      return TMetaPen::TStyle::Solid;
  }
}

}  // namespace

// Records QPainter's drawing as metafile shapes. It claims every feature of a paint
// engine, so QPainter hands over untransformed shapes and never falls back to drawing
// them into an image; the engine maps them itself.
class TMetafilePaintEngine : public QPaintEngine {
 public:
  // The device creates this engine in its own constructor and owns it; the engine only refers back
  // to the device.
  explicit TMetafilePaintEngine(TMetafileDevice &device) : QPaintEngine(AllFeatures), Device(device) {}

  // Each begin starts a fresh encoder and resets the transform and clip, so the device can be
  // painted again. For a 100 by 50 picture the bounds run from (-100, -50) and are 300 by 150.
  bool begin(QPaintDevice *) override {
    Scale = UnitsPerPixel(Device.Size);
    const QSizeF size = Device.Size;
    DrawingBounds = QRectF(QPointF(-size.width(), -size.height()), size * 3);
    Encoder = TMetafileEncoder::create(Device.Format, Device.Size, Scale);
    Transform.reset();
    Clip.reset();
    ClipEnabled = false;
    return true;
  }

  bool end() override {
    // Relies on begin having set Encoder; the encoder's finish yields the file, and the encoder is
    // then dropped.
    Device.Bytes = Encoder->finish();
    Encoder.reset();
    return true;
  }

  Type type() const override { return User; }

  void updateState(const QPaintEngineState &state) override {
    const DirtyFlags dirty = state.state();
    // The transform first: a clip comes with the transform it was set under.
    if (dirty & DirtyTransform) Transform = state.transform();
    if (dirty & DirtyPen) Pen = state.pen();
    if (dirty & DirtyBrush) Brush = state.brush();
    if (dirty & (DirtyClipEnabled | DirtyClipRegion | DirtyClipPath)) updateClip(state);
  }

  // Fills and strokes separately: the fill polygons go out first with a null pen, then each
  // subpath as a clipped polyline. This way the outline takes the pen's own width and style.
  void drawPath(const QPainterPath &path) override {
    if (path.isEmpty()) return;
    if (brushVisible()) {
      QList<QPolygon> polygons;
      for (const QPolygonF &polygon : path.toFillPolygons(Transform))
        polygons.append(units(withinBounds(polygon)));
      Encoder->setPen({.Style = TMetaPen::TStyle::Null});
      Encoder->setBrush(metaBrush());
      Encoder->setWindingFill(path.fillRule() == Qt::WindingFill);
      Encoder->polyPolygon(polygons);
    }
    if (penVisible())
      for (const QPolygonF &subpath : path.toSubpathPolygons(Transform)) stroke(subpath);
  }

  // PolylineMode only strokes. The other modes fill and outline in a single polygon record, with
  // winding or odd-even fill.
  void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
    const QPolygonF polygon = Transform.map(QPolygonF(QList<QPointF>(points, points + count)));
    if (mode == PolylineMode) return stroke(polygon);
    Encoder->setPen(metaPen());
    Encoder->setBrush(metaBrush());
    Encoder->setWindingFill(mode == WindingMode);
    Encoder->polyPolygon({units(withinBounds(polygon))});
  }

  void drawRects(const QRectF *rects, int count) override {
    for (int i = 0; i < count; ++i) {
      if (!axisAligned()) {
        const QPolygonF corners(rects[i]);
        // A QPolygonF made from a rectangle repeats its first corner to close, giving five points;
        // size - 1 drops the repeat.
        drawPolygon(corners.constData(), int(corners.size()) - 1, OddEvenMode);
        continue;
      }
      Encoder->setPen(metaPen());
      Encoder->setBrush(metaBrush());
      // Axis-aligned rectangles stay rectangle records, cut to the drawing bounds before
      // conversion to units.
      Encoder->rectangle(units(Transform.mapRect(rects[i]).intersected(DrawingBounds)));
    }
  }

  void drawEllipse(const QRectF &rect) override {
    // A rotated or sheared ellipse cannot be an axis-aligned ellipse record, so it goes through
    // drawPath as polygons.
    if (!axisAligned()) {
      QPainterPath path;
      path.addEllipse(rect);
      return drawPath(path);
    }
    Encoder->setPen(metaPen());
    Encoder->setBrush(metaBrush());
    Encoder->ellipse(units(Transform.mapRect(rect)));
  }

  void drawLines(const QLineF *lines, int count) override {
    // Lines that join end to start go out as one polyline.
    QPolygonF chain;
    for (int i = 0; i < count; ++i) {
      // For example, lines (0,0)-(5,0), (5,0)-(5,5) and (9,9)-(10,9) give one polyline of three
      // points and one of two. The first stroke of the empty chain draws nothing, because stroke
      // needs two points.
      if (chain.isEmpty() || chain.last() != lines[i].p1()) {
        stroke(Transform.map(chain));
        chain = QPolygonF{lines[i].p1()};
      }
      chain.append(lines[i].p2());
    }
    stroke(Transform.map(chain));
  }

  void drawPoints(const QPointF *points, int count) override {
    for (int i = 0; i < count; ++i) {
      const QPointF point = Transform.map(points[i]);
      // A point becomes a segment one device pixel long, taken after mapping so the scale does not
      // change it.
      stroke(QPolygonF{point, point + QPointF(1, 0)});
    }
  }

  void drawTextItem(const QPointF &origin, const QTextItem &item) override {
    const QString text = item.text();
    if (text.isEmpty() || !penVisible()) return;
    const QFont font = item.font();
    // The baseline's direction and the scale along and across it.
    const QLineF along = Transform.map(QLineF(origin, origin + QPointF(1, 0)));
    const QLineF across = Transform.map(QLineF(origin, origin + QPointF(0, 1)));
    // The em is in pixels: the pixel size when set, otherwise points at 96 dpi, so 12 pt gives 16
    // pixels.
    const double em = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * Dpi / 72.0;

    TMetaFont metaFont;
    metaFont.Face = font.family();
    // The height follows the transform across the baseline and Scale. For example, 16 pixels under
    // a scale of 2 at 20 units per pixel gives 640.
    metaFont.Height = qRound(em * across.length() * Scale);
    // QLineF::angle gives degrees counter-clockwise in 0 to 360, and escapement is in tenths of a
    // degree; % 3600 turns a rounded 3600 back to 0.
    metaFont.Escapement = qRound(along.angle() * 10) % 3600;
    // Qt's weight values, 100 to 900 with 400 normal, pass through unchanged.
    metaFont.Weight = font.weight();
    metaFont.Italic = font.italic();
    // Underline and strike-out: QPainter draws them as lines of their own.
    Encoder->setFont(metaFont);
    Encoder->setTextColor(ColorOf(Pen.brush()).rgb());
    // The text starts at the mapped origin, and the advances are stretched so the string spans the
    // item's laid-out width measured along the baseline.
    Encoder->text(units(along.p1()), text, advances(text, font, item.width() * along.length()));
  }

  void drawPixmap(const QRectF &rect, const QPixmap &pixmap, const QRectF &source) override {
    drawImage(rect, pixmap.toImage(), source, Qt::AutoColor);
  }

  void drawImage(const QRectF &rect, const QImage &image, const QRectF &source,
                 Qt::ImageConversionFlags) override {
    // Only the source part of the image is copied, then placed in the mapped target rectangle.
    Encoder->image(units(Transform.mapRect(rect)), image.copy(source.toAlignedRect()));
  }

 private:
  // Clip is kept in device pixels after the transform. The encoder gets it in units, or nullopt
  // when clipping is off or no clip is set.
  void updateClip(const QPaintEngineState &state) {
    const DirtyFlags dirty = state.state();
    if (dirty & DirtyClipEnabled) ClipEnabled = state.isClipEnabled();
    if (dirty & (DirtyClipRegion | DirtyClipPath)) {
      // Metafile clips are rectangles: a region or path clips to its bounding rectangle.
      const QRectF area = dirty & DirtyClipRegion
                              ? Transform.mapRect(QRectF(state.clipRegion().boundingRect()))
                              : Transform.map(state.clipPath()).boundingRect();
      switch (state.clipOperation()) {
        case Qt::NoClip:
          Clip.reset();
          break;
        case Qt::ReplaceClip:
          Clip = area;
          break;
        case Qt::IntersectClip:
          // Intersecting with no earlier clip simply takes the new area.
          Clip = Clip ? Clip->intersected(area) : area;
          break;
      }
      // Setting a region or path turns clipping on, except for NoClip, even when no enabled flag
      // came in the same state.
      ClipEnabled = state.clipOperation() != Qt::NoClip;
    }
    Encoder->setClip(ClipEnabled && Clip ? std::optional<QRect>(units(*Clip)) : std::nullopt);
  }

  bool penVisible() const {
    // Counts as invisible with no pen, no pen brush or a fully transparent colour; any alpha above
    // zero is drawn opaque.
    return Pen.style() != Qt::NoPen && Pen.brush().style() != Qt::NoBrush && ColorOf(Pen.brush()).alpha() > 0;
  }
  bool brushVisible() const { return Brush.style() != Qt::NoBrush && ColorOf(Brush).alpha() > 0; }
  // Translation and scale keep rectangles and ellipses axis-aligned; rotation, shear and
  // projection do not.
  bool axisAligned() const { return Transform.type() <= QTransform::TxScale; }

  TMetaPen metaPen() const {
    if (!penVisible()) return {.Style = TMetaPen::TStyle::Null};
    // A non-cosmetic pen scales by the square root of the transform's area factor. For example,
    // width 2 under a uniform scale of 3 has determinant 9 and becomes 6 pixels. Cosmetic and
    // zero-width pens stay in device pixels.
    const double width = Pen.isCosmetic() || Pen.widthF() == 0
                             ? Pen.widthF()
                             : Pen.widthF() * std::sqrt(std::abs(Transform.determinant()));
    const TMetaPen::TStyle style = StyleOf(Pen.style());
    // A hairline is one pixel of the picture wide; a dashed one is drawn one pixel of
    // the output wide (width 0), the only width at which players keep the dashes.
    const bool dashedHairline = width <= 1 && style != TMetaPen::TStyle::Solid;
    return {.Style = style,
            .Width = dashedHairline ? 0 : qRound(std::max(width, 1.0) * Scale),
            .Color = ColorOf(Pen.brush()).rgb()};
  }
  TMetaBrush metaBrush() const {
    // A default-built brush is the null brush.
    if (!brushVisible()) return {};
    return {.Null = false, .Color = ColorOf(Brush).rgb()};
  }

  // Device pixels to logical units.
  QPoint units(const QPointF &point) const {
    return QPoint(qRound(point.x() * Scale), qRound(point.y() * Scale));
  }
  QPolygon units(const QPolygonF &polygon) const {
    QPolygon result;
    result.reserve(polygon.size());
    for (const QPointF &point : polygon) result.append(units(point));
    return result;
  }
  QRect units(const QRectF &rect) const {
    const QPoint topLeft = units(rect.topLeft()), bottomRight = units(rect.bottomRight());
    // Width and height come from the rounded corners rather than a rounded size, so rectangles
    // that share an edge get the same coordinate for it.
    return QRect(topLeft.x(), topLeft.y(), bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y());
  }
  QPolygonF withinBounds(const QPolygonF &polygon) const {
    // Polygons already inside the bounds pass unchanged; others are cut to the bounds so their
    // units fit in 16 bits.
    return DrawingBounds.contains(polygon.boundingRect()) ? polygon
                                                          : polygon.intersected(QPolygonF(DrawingBounds));
  }

  void stroke(const QPolygonF &line) {
    if (line.size() < 2 || !penVisible()) return;
    Encoder->setPen(metaPen());
    // Each part that ClipPolyline returns for the bounds goes out as a polyline of its own.
    for (const QPolygonF &part : ClipPolyline(line, DrawingBounds)) Encoder->polyline(units(part));
  }

  // The advance of every UTF-16 unit in logical units, stretched to the laid-out width;
  // rounded along the running sum, so the rounding does not add up along the text.
  QList<int> advances(const QString &text, const QFont &font, double width) const {
    // Measured on the device itself, and so at its 96 dpi.
    const QFontMetricsF metrics(font, &Device);
    QList<double> widths;
    double total = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
      // A surrogate pair is measured as one character. Its low half gets advance 0, so the list
      // keeps one entry per UTF-16 unit.
      const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
      const double advance = metrics.horizontalAdvance(text.mid(i, pair ? 2 : 1));
      widths.append(advance);
      total += advance;
      if (pair) {
        widths.append(0);
        ++i;
      }
    }
    // Maps the measured total onto the laid-out width; with nothing measured or no width, the
    // measured advances stand as they are.
    const double stretch = total > 0 && width > 0 ? width / total : 1.0;
    QList<int> result;
    double position = 0;
    int written = 0;
    for (const double advance : widths) {
      position += advance * stretch * Scale;
      // For example, advances of 3.3 units give positions 3.3, 6.6 and 9.9, rounded to 3, 7 and
      // 10. The advances written are then 3, 4 and 3, which sum to the rounded end.
      result.append(qRound(position) - written);
      written += result.last();
    }
    return result;
  }

  TMetafileDevice &Device;
  std::unique_ptr<TMetafileEncoder> Encoder;
  // Logical units per device pixel, set on each begin.
  int Scale = 1;
  // Device pixels from minus one picture size to two; geometry is cut to this before conversion to
  // units.
  QRectF DrawingBounds;
  QTransform Transform;
  QPen Pen;
  QBrush Brush;
  // In device pixels after the transform; unset means there is no clip rectangle.
  std::optional<QRectF> Clip;
  bool ClipEnabled = false;
};

TMetafileDevice::TMetafileDevice(TMetafileFormat format, QSize size)
    : Format(format),
      Size(size.expandedTo(QSize(1, 1))),
      Engine(std::make_unique<TMetafilePaintEngine>(*this)) {}

TMetafileDevice::~TMetafileDevice() = default;

QPaintEngine *TMetafileDevice::paintEngine() const { return Engine.get(); }

int TMetafileDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth:
      return Size.width();
    case PdmHeight:
      return Size.height();
    case PdmWidthMM:
      // Millimetres at 96 dpi: 960 pixels give 254 mm.
      return qRound(Size.width() * 25.4 / Dpi);
    case PdmHeightMM:
      return qRound(Size.height() * 25.4 / Dpi);
    case PdmNumColors:
      return std::numeric_limits<int>::max();
    case PdmDepth:
      return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return Dpi;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return int(devicePixelRatioFScale());
  }
  return QPaintDevice::metric(metric);
}
