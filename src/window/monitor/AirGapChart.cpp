/*
 * Builds and keeps the air-gap chart's five series: measured air-gap points, error markers, and
 * three horizontal reference lines, each the air gap at a fixed signal level. CreateAirGapSeries
 * has to run before any other method here, since they all use the series pointers.
 * cbAinstallDrawClick adds the reference lines and sets both axes. Clearing empties every series
 * and then redraws the lines. The measured points come from NivUXStatusStep, and the copy button
 * turns their y values into statistics text.
 */
#include <qcustomplot.h>

#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "logic/FirmwareGates.h"
#include "logic/monitor/AirGap.h"
#include "window/Main.h"
#include "window/shell/ChartSeries.h"
#include "window/shell/Orodja.h"

namespace {

// Signal levels the reference lines stand for.
constexpr double WarningLevel = 200;
constexpr double ErrorLevel = 70;

// Gives 7000 for a part number starting with QD115 whose firmware is not in the QD115NewAirGap
// gate, and 19000 for every other encoder.
double HighestSignalLevel() {
  const bool earlyQD115 = EncoderSignature.KVT_PartNumber.startsWith(QLatin1String("QD115")) &&
                          !FirmwareGate::QD115NewAirGap.contains(EncoderSignature.KVT_FWverSVN);
  return earlyQD115 ? 7000 : 19000;
}

}  // namespace

void TMainForm::CreateAirGapSeries() {
  using Style = TChartSeries::Style;
  serSignal =
      new TChartSeries(chartAinstall, Style::ColoredLine, AirGapSignalColor, QCPScatterStyle::ssSquare, 4);
  serPointErrWarn =
      new TChartSeries(chartAinstall, Style::Points, Colors::Magenta, QCPScatterStyle::ssDiamond, 7);
  serAmplMax = new TChartSeries(chartAinstall, Style::Line, Colors::StripOrange);
  serAmplWarning = new TChartSeries(chartAinstall, Style::Line, Colors::StripOrange);
  serAmplError = new TChartSeries(chartAinstall, Style::Line, Colors::Red);
}

void TMainForm::cbAinstallDrawClick() {
  QCPAxis *airGapAxis = chartAinstall->yAxis;

  // Each line is two points, at x 0 and x 360, at the air gap AirGapAtLevel gives for that level
  // with the current AirGapK and AirGapN.
  const float highest = AirGapAtLevel(HighestSignalLevel(), AirGapK, AirGapN);
  serAmplMax->addPoint(0, highest);
  serAmplMax->addPoint(360, highest);
  // The y axis starts at 0 unless the line for the highest level falls below zero; then it starts
  // 50 below it, e.g. -20 gives -70.
  const double lower = highest < 0 ? highest - 50 : 0;

  const float warning = AirGapAtLevel(WarningLevel, AirGapK, AirGapN);
  serAmplWarning->addPoint(0, warning);
  serAmplWarning->addPoint(360, warning);

  const float error = AirGapAtLevel(ErrorLevel, AirGapK, AirGapN);
  serAmplError->addPoint(0, error);
  serAmplError->addPoint(360, error);
  // The top of the y axis sits 50 above the error line, e.g. an error line at 400 gives a range up
  // to 450.
  airGapAxis->setRange(lower, error + 50.0);

  // A family 5 encoder measures in its own unit: one singleturn period of it.
  const double period = EncoderFamily == FamilyZT ? EncoderSTmaxCount * EncoderResolution : 360.0;
  chartAinstall->xAxis->setRangeUpper(period);
  // Only a fixed-step ticker, as shapeAirGapChart installs, has its step refitted to the new
  // width; any other ticker is left as it is.
  if (const auto ticker = qSharedPointerDynamicCast<QCPAxisTickerFixed>(chartAinstall->xAxis->ticker()))
    ticker->setTickStep(AngleAxisTickStep(chartAinstall->xAxis->range().size()));
  // A queued replot waits for the event loop, so several changes in one pass are drawn once.
  chartAinstall->replot(QCustomPlot::rpQueuedReplot);
}

void TMainForm::btnAinstallClearClick() {
  for (TChartSeries *series : {serSignal, serPointErrWarn, serAmplMax, serAmplWarning, serAmplError})
    series->clear();
  // The reference lines were emptied together with the data, so they are drawn again.
  cbAinstallDrawClick();
}

void TMainForm::btnACopyClipboardClick() {
  CopyToClipboard(AirGapStatisticsText(EncoderSignature, serSignal->yValues()));
}
