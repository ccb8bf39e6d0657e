// Chart image export of a full air-gap chart.
//
// A window on the offscreen platform shows the "NivUX Status" page whose air-gap chart
// holds 100,000 points spread over one turn, with the reference lines. The chart is
// saved as PNG, BMP, WMF and EMF the way a double-click saves it (picture, then the
// file written whole); for each format the benchmark prints the time of the slowest of
// a few runs and the file's size.
//
//   chart_export_bench [runs per format, default 5] [folder to keep the files in]

#include <qcustomplot.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

#include "logic/WholeFile.h"
#include "window/Main.h"
#include "window/shell/ChartImage.h"
#include "window/shell/ChartSeries.h"
#include "window/shell/Orodja.h"

namespace {

constexpr int Points = 100000;
constexpr double MostSeconds = 1.0;
constexpr qint64 MostVectorBytes = 5 * 1000 * 1000;

struct TFormat {
  const char *Name;
  TChartImageFormat Format;
  bool Vector;
};

// An air gap wandering around a mounting eccentricity, with the scatter of a real
// measurement, at random angles, and the odd warning point in orange.
void FillAirGapChart(TMainForm &form) {
  QRandomGenerator random(1);
  for (int i = 0; i < Points; ++i) {
    const double angle = 360.0 * random.generateDouble();
    const double gap =
        300.0 + 60.0 * std::cos((angle - 40.0) * M_PI / 180.0) + 15.0 * (random.generateDouble() - 0.5);
    form.serSignal->addPoint(angle, gap, i % 97 == 0 ? QColor(0xFF, 0xAA, 0x00) : QColor(0x45, 0x66, 0xA3));
  }
  for (TChartSeries *line : {form.serAmplMax, form.serAmplWarning, form.serAmplError}) {
    const double level = line == form.serAmplMax ? 80 : line == form.serAmplWarning ? 420 : 480;
    line->addPoint(0, level);
    line->addPoint(360, level);
  }
  form.chartAinstall->replot();
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QTemporaryDir scratch;
  const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.path();

  qputenv("LUMIVATRA_PORTS", "");
  TMainForm form;
  form.initTimer->stop();
  form.SetDesignHeight();
  form.show();
  form.SelectPage(form.TabNivUXStatus);
  QCoreApplication::processEvents();
  FillAirGapChart(form);
  QCustomPlot *chart = form.chartAinstall;

  std::printf("Air-gap chart export, %d points, %dx%d pixels, slowest of %d runs\n", form.serSignal->count(),
              chart->width(), chart->height(), runs);
  std::printf("%-6s %10s %14s\n", "format", "time ms", "file bytes");
  bool met = true;
  const TFormat formats[] = {{"PNG", TChartImageFormat::Png, false},
                             {"BMP", TChartImageFormat::Bmp, false},
                             {"WMF", TChartImageFormat::Wmf, true},
                             {"EMF", TChartImageFormat::Emf, true}};
  for (const TFormat &format : formats) {
    const QString fileName = folder + "/air-gap." + QString::fromLatin1(format.Name).toLower();
    qint64 slowest = 0;
    for (int run = 0; run < runs; ++run) {
      QElapsedTimer clock;
      clock.start();
      QString error;
      const QByteArray image = ChartImageBytes(chart, format.Format, &error);
      if (image.isEmpty() || !WriteFileWhole(fileName, image, &error)) {
        std::fprintf(stderr, "%s: %s\n", format.Name, qPrintable(error));
        return 1;
      }
      slowest = std::max(slowest, clock.nsecsElapsed());
    }
    const qint64 size = QFileInfo(fileName).size();
    std::printf("%-6s %10.1f %14lld\n", format.Name, slowest / 1e6, size);
    met = met && slowest / 1e9 < MostSeconds && (!format.Vector || size < MostVectorBytes);
  }
  std::printf("goal: each under 1 s, vector files under 5 MB: %s\n", met ? "met" : "MISSED");
  return met ? 0 : 1;
}
