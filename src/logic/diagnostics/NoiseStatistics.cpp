/*
 * Reduces measured samples to their statistics and writes the noise report. NoiseReportText takes
 * statistics already computed by SampleStatistics, once for the position and, when a signal was
 * measured, once for the velocity, and writes one label-tab-value line each, then a line for a
 * measurement that ended early. NoiseProgressCaption serves the button while the measurement runs.
 */
#include "logic/diagnostics/NoiseStatistics.h"

#include "logic/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Spreadsheet numbers: decimal comma, no digit groups.
const QString DecimalComma = QStringLiteral(",");

QString Measured(double value) { return FormatNumber(value, 10, 1, DecimalComma, QString()); }

QString Line(const QString &label, const QString &value) { return label + QChar('\t') + value + "\r\n"; }

}  // namespace

TSampleStatistics SampleStatistics(const std::vector<double> &samples, double scale) {
  TSampleStatistics statistics;
  if (samples.empty()) return statistics;
  // Only a positive finite scale wraps; 0, a negative, an infinite or a NaN scale takes the
  // samples as they are.
  const bool wraps = scale > 0 && std::isfinite(scale);
  std::vector<double> values = samples;
  if (wraps) {
    const double first = samples.front();
    for (double &value : values) {
      const double step = value - first;
      // Each sample moves by whole turns to lie within half a turn of the first: scale 4096, first
      // 4095, sample 1 gives step -4094, rounded to -1 turn, so 4097.
      value = first + step - scale * std::round(step / scale);
    }
  }
  double sum = 0;
  for (const double value : values) sum += value;
  const double count = static_cast<double>(values.size());
  double mean = sum / count;
  if (wraps) {
    // The whole set moves by whole turns so that its mean lies on the scale.
    const double turns = std::floor(mean / scale) * scale;
    mean -= turns;
    for (double &value : values) value -= turns;
  }
  const auto [minimum, maximum] = std::minmax_element(values.begin(), values.end());
  statistics.Minimum = *minimum;
  statistics.Maximum = *maximum;
  statistics.Mean = mean;
  double squares = 0;
  for (const double value : values) squares += (value - mean) * (value - mean);
  // Divides by the count, so a single sample gives 0.
  statistics.StandardDeviation = std::sqrt(squares / count);
  return statistics;
}

QString NoiseReportText(const TNoiseReport &report) {
  const TSampleStatistics &position = report.Position;
  QString text = QStringLiteral("filtri:\t") + report.PositionFilter + QStringLiteral(" , ") +
                 report.VelocityFilter + "\r\n";
  text += Line(QStringLiteral("vzorcev:"), QString::number(report.SampleCount));
  text += Line(QStringLiteral("minn:"), Measured(position.Minimum));
  text += Line(QStringLiteral("maxx:"), Measured(position.Maximum));
  text += Line(QStringLiteral("raztros:"), Measured(position.Maximum - position.Minimum));
  text += Line(QStringLiteral("povprecje:"), Measured(position.Mean));
  text += Line(QStringLiteral("6 sigma:"), Measured(6 * position.StandardDeviation));
  if (report.Signal) {
    const TSampleStatistics &velocity = report.Signal->Velocity;
    text += Line(QStringLiteral("Sig Lvl:"),
                 FormatNumber(report.Signal->MeanSignalLevel, 6, 0, DecimalComma, {}));
    text += Line(QStringLiteral("Vel raztros:"), Measured(velocity.Maximum - velocity.Minimum));
    text += Line(QStringLiteral("Vel povprecje:"), Measured(velocity.Mean));
    text += Line(QStringLiteral("Vel 6 sigma:"), Measured(6 * velocity.StandardDeviation));
  }
  // The early-stop line sets the samples taken against those planned, then the reason.
  if (report.CutShort)
    text += Line(QStringLiteral("stopped early:"), QStringLiteral("%1 of %2 samples; %3")
                                                       .arg(report.SampleCount)
                                                       .arg(report.CutShort->Planned)
                                                       .arg(report.CutShort->Reason));
  return text;
}

QString NoiseProgressCaption(int attempts, int count) {
  // attempts + 1 counts the sample being taken: 49 attempts of 200 give 25 %; a count of 0 or less
  // shows 100 %.
  const double percent = count > 0 ? (attempts + 1) * 100.0 / count : 100.0;
  return QString::number(RoundHalfEven(percent)) + QStringLiteral(" %");
}
