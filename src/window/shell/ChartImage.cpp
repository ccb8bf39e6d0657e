/*
 * Encodes a chart as the bytes of an image file. PNG and BMP come from the widget as rendered. WMF
 * and EMF come from a metafile device that the chart paints on in vectorized mode.
 */
#include "window/shell/ChartImage.h"

#include "window/shell/MetafileDevice.h"
#include "window/shell/Orodja.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QImageWriter>

namespace {

// The plot through QCustomPlot's painter path, then the labels that lie on it.
QByteArray MetafileOf(QCustomPlot *chart, TMetafileFormat format) {
  TMetafileDevice picture(format, chart->size());
  QCPPainter painter(&picture);
  painter.setMode(QCPPainter::pmVectorized);
  chart->toPainter(&painter, chart->width(), chart->height());
  // Visible direct child widgets are rendered at their own positions after the plot, so they lie
  // on top of it in the drawing.
  for (QWidget *child : chart->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (!child->isHidden()) child->render(&painter, child->pos(), QRegion(), QWidget::DrawChildren);
  painter.end();
  return picture.bytes();
}

}  // namespace

QByteArray ChartImageBytes(QCustomPlot *chart, TChartImageFormat format, QString *error) {
  switch (format) {
    case TChartImageFormat::Png:
      return PngOfControl(chart, error);
    case TChartImageFormat::Bmp:
      return ImageFileOf(RenderedControl(chart), "bmp", error);
    case TChartImageFormat::Wmf:
      return MetafileOf(chart, TMetafileFormat::Wmf);
    case TChartImageFormat::Emf:
      return MetafileOf(chart, TMetafileFormat::Emf);
  }
  // Reached only for a value outside the four enumerators. The result is empty bytes and error is
  // left untouched.
  return {};
}
