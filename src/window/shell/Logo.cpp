#include "window/shell/Logo.h"

#include "logic/Colors.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

const QColor kDiscDark{0x1F, 0x2A, 0x44};

// An absolute code disc: three rings of dark and light segments around a hub, each
// ring split twice as finely as the one inside it.
void paintCodeDisc(QPainter &painter, const QRectF &box) {
  const QPointF centre = box.center();
  const double radius = box.width() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(kDiscDark);
  painter.drawEllipse(centre, radius, radius);

  constexpr int kRings = 3;
  for (int ring = 0; ring < kRings; ++ring) {
    const double outer = radius * (0.92 - ring * 0.2);
    const double inner = outer - radius * 0.16;
    const int segments = 4 << (kRings - 1 - ring);
    const double span = 360.0 / segments;
    for (int s = 0; s < segments; s += 2) {
      QPainterPath path;
      const QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
      const QRectF innerBox(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
      path.arcMoveTo(outerBox, s * span);
      path.arcTo(outerBox, s * span, span);
      path.arcTo(innerBox, (s + 1) * span, -span);
      path.closeSubpath();
      painter.fillPath(path, Colors::StripOrange);
    }
  }
  painter.setBrush(Qt::white);
  painter.drawEllipse(centre, radius * 0.18, radius * 0.18);
}

}  // namespace

QPixmap LumivatraLogo() {
  QPixmap logo(288, 144);
  logo.fill(Qt::white);
  QPainter painter(&logo);
  painter.setRenderHint(QPainter::Antialiasing);
  paintCodeDisc(painter, QRectF(8, 16, 112, 112));

  // The name fills the room beside the disc whichever font stands in for Tahoma.
  const QRectF nameBox(128, 30, 152, 50);
  const QString nameText = QStringLiteral("Lumivatra");
  QFont name(QStringLiteral("Tahoma"));
  name.setBold(true);
  name.setPixelSize(34);
  const double nameWidth = QFontMetricsF(name).horizontalAdvance(nameText);
  if (nameWidth > nameBox.width()) name.setPixelSize(int(34 * nameBox.width() / nameWidth));
  painter.setFont(name);
  painter.setPen(kDiscDark);
  painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, nameText);

  QFont model(QStringLiteral("Tahoma"));
  model.setPixelSize(22);
  painter.setFont(model);
  painter.setPen(Colors::StripOrange);
  painter.drawText(QRectF(128, 78, 156, 36), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("U380-4K"));
  return logo;
}

QIcon LumivatraIcon() {
  QIcon icon;
  for (int size : {16, 32, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCodeDisc(painter, QRectF(0, 0, size, size));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}
