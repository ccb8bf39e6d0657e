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

TSampleStatistics SampleStatistics(const std::vector<double> &samples) {
  TSampleStatistics statistics;
  if (samples.empty()) return statistics;
  const auto [minimum, maximum] = std::minmax_element(samples.begin(), samples.end());
  statistics.Minimum = *minimum;
  statistics.Maximum = *maximum;
  double sum = 0;
  for (const double sample : samples) sum += sample;
  const double count = static_cast<double>(samples.size());
  statistics.Mean = sum / count;
  double squares = 0;
  for (const double sample : samples) squares += (sample - statistics.Mean) * (sample - statistics.Mean);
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
  return text;
}

QString NoiseProgressCaption(int attempts, int count) {
  const double percent = count > 0 ? (attempts + 1) * 100.0 / count : 100.0;
  return QString::number(RoundHalfEven(percent)) + QStringLiteral(" %");
}
