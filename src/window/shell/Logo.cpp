/*
 * Paints the program's logo and window icon at run time, both from the shared code disc shapes
 * that paintCodeDisc fills into a given box. The logo puts the disc on the left of a white 288 by
 * 144 pixmap, with the name and model text beside it. The icon draws the disc alone on transparent
 * square pixmaps of 16, 32 and 64 pixels, all added to one QIcon.
 */
#include "window/shell/Logo.h"

#include "logic/Colors.h"
#include "logic/shell/CodeDisc.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace {

void paintCodeDisc(QPainter &painter, const QRectF &box) {
  for (const TFilledShape &shape : CodeDiscShapes(box)) painter.fillPath(shape.Path, shape.Color);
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
  // Shrinks the pixel size in proportion to the overflow. For example, a name measured 190 pixels
  // wide at size 34 gives int(34 * 152 / 190) = 27; the truncation rounds down, so it still fits
  // the 152-pixel box.
  if (nameWidth > nameBox.width()) name.setPixelSize(int(34 * nameBox.width() / nameWidth));
  painter.setFont(name);
  painter.setPen(Colors::DiscDark);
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
    // Ends painting on this pixmap before the icon takes it, since the painter would otherwise
    // stay open on it until the loop body ends.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}
