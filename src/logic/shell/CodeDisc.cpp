/*
 * Builds the emblem as an ordered list of filled paths: a dark base circle, then the orange ring
 * segments, then a white hub. CodeDiscSvg writes that same list out as SVG path elements. In both
 * outputs later shapes paint over earlier ones, so the order of the list is what makes the
 * picture.
 */
#include "logic/shell/CodeDisc.h"

#include "logic/Colors.h"

namespace {

QPainterPath Circle(const QPointF &centre, double radius) {
  QPainterPath path;
  path.addEllipse(centre, radius, radius);
  return path;
}

// SVG path data of a painter path; arcs are already cubic curves there.
QString SvgPathData(const QPainterPath &path) {
  QString data;
  const auto point = [](const QPainterPath::Element &e) {
    return QString::number(e.x, 'f', 3) + QLatin1Char(' ') + QString::number(e.y, 'f', 3);
  };
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element element = path.elementAt(i);
    if (element.isMoveTo()) {
      data += QStringLiteral("M") + point(element);
    } else if (element.isLineTo()) {
      data += QStringLiteral("L") + point(element);
    } else if (element.isCurveTo() && i + 2 < path.elementCount()) {
      data += QStringLiteral("C") + point(element) + QLatin1Char(' ') + point(path.elementAt(i + 1)) +
              QLatin1Char(' ') + point(path.elementAt(i + 2));
      // The two points after a curve element belong to the same cubic, so they are written with it
      // and skipped here.
      i += 2;
    }
  }
  return data + QLatin1Char('Z');
}

}  // namespace

std::vector<TFilledShape> CodeDiscShapes(const QRectF &box) {
  const QPointF centre = box.center();
  const double radius = box.width() / 2;
  std::vector<TFilledShape> shapes{{Circle(centre, radius), Colors::DiscDark}};

  constexpr int Rings = 3;
  for (int ring = 0; ring < Rings; ++ring) {
    // Each ring is 0.16 of the radius thick and starts 0.2 further in, so rings spanning 0.92 to
    // 0.76, 0.72 to 0.56 and 0.52 to 0.36 leave a 0.04 strip of base between them.
    const double outer = radius * (0.92 - ring * 0.2);
    const double inner = outer - radius * 0.16;
    // Rings are counted from the outside in: ring 0 gets 16 segments, ring 1 gets 8 and ring 2
    // gets 4. Only every second segment is filled, so the dark base shows through between them.
    const int segments = 4 << (Rings - 1 - ring);
    const double span = 360.0 / segments;
    const QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerBox(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
    for (int s = 0; s < segments; s += 2) {
      QPainterPath path;
      path.arcMoveTo(outerBox, s * span);
      path.arcTo(outerBox, s * span, span);
      // The inner arc runs backwards, from the segment's far edge to its start, so the outer and
      // inner arcs close into one band.
      path.arcTo(innerBox, (s + 1) * span, -span);
      path.closeSubpath();
      shapes.push_back({path, Colors::StripOrange});
    }
  }
  shapes.push_back({Circle(centre, radius * 0.18), Colors::White});
  return shapes;
}

QString CodeDiscSvg(int size) {
  QString svg =
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n")
          .arg(size);
  for (const TFilledShape &shape : CodeDiscShapes(QRectF(0, 0, size, size)))
    svg +=
        QStringLiteral("  <path fill=\"%1\" d=\"%2\"/>\n").arg(shape.Color.name(), SvgPathData(shape.Path));
  return svg + QStringLiteral("</svg>\n");
}
