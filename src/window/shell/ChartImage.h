#pragma once

// A chart's picture as the bytes of an image file, at the chart's on-screen size and
// with its look: PNG and BMP bitmaps of the widget as drawn, WMF and EMF vector
// drawings through QCustomPlot's painter path, with the labels lying on the chart.

#include "logic/shell/ChartImageName.h"

#include <QByteArray>
#include <QString>

class QCustomPlot;

// Empty, with the reason in error, when the picture cannot be encoded.
QByteArray ChartImageBytes(QCustomPlot *chart, TChartImageFormat format, QString *error);
