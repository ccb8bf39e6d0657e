#pragma once

// The program's emblem: an absolute code disc, three rings of dark and light segments
// around a hub, each ring split twice as finely as the one inside it. The window's
// icon and logo paint it; the installed icons (PNG and SVG) are drawn from the same
// shapes, so they all look alike.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <vector>

struct TFilledShape {
  QPainterPath Path;
  QColor Color;
};

// The disc's shapes in the given box, to be filled in order.
std::vector<TFilledShape> CodeDiscShapes(const QRectF &box);

// The disc as a scalable image of size x size units.
QString CodeDiscSvg(int size);
