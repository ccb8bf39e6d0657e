// Draws the installed icons at build time: the emblem as a scalable SVG and as PNG
// files of the given sizes, from the same shapes the window paints.
//   render_icons FOLDER SIZE...   writes FOLDER/scalable.svg and FOLDER/<SIZE>.png

#include "logic/shell/CodeDisc.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char *argv[]) {
  if (argc < 3) {
    std::fputs("usage: render_icons FOLDER SIZE...\n", stderr);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(QStringLiteral("."))) return 1;
  QFile svg(folder.filePath(QStringLiteral("scalable.svg")));
  if (!svg.open(QIODevice::WriteOnly) || svg.write(CodeDiscSvg(256).toUtf8()) < 0) return 1;
  for (int i = 2; i < argc; ++i) {
    const int size = QByteArray(argv[i]).toInt();
    if (size <= 0) return 2;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const TFilledShape &shape : CodeDiscShapes(QRectF(0, 0, size, size)))
      painter.fillPath(shape.Path, shape.Color);
    painter.end();
    if (!image.save(folder.filePath(QString::number(size) + QStringLiteral(".png")))) return 1;
  }
  return 0;
}
