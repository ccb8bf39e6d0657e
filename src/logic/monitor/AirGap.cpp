/*
 * Computes air gaps and the related display values for the encoder families. For NivUX the gap is
 * logarithmic in the signal level with coefficients k and n. For Dravo it is a curve per magnet
 * type over a signal measure. Other functions fold positions into one turn, choose tick steps for
 * the angle axis and summarise a recorded series of gaps.
 */
#include "logic/monitor/AirGap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "logic/EncoderTypes.h"
#include "logic/TextHelpers.h"

double NivUXAirGap(qint32 signalLevel, float k, float n) {
  // Levels below 1 count as 1, so the log never goes negative and a level of 0 gives n.
  const double level = std::max(signalLevel, 1);
  return std::log(level) * static_cast<double>(k) + static_cast<double>(n);
}

QString NivUXAirGapText(double airGapUm) {
  return QStringLiteral("Air gap: ") + FormatNumber(airGapUm, 5, 0) + QStringLiteral(" µm (±20 µm)");
}

float AirGapAtLevel(double signalLevel, float k, float n) {
  // Unlike NivUXAirGap the level is not clamped. The log is taken in double and then narrowed to
  // float.
  return static_cast<float>(std::log(signalLevel)) * k + n;
}

qint32 SignalLevelFromRegister(quint32 value) {
  // Register values above the qint32 maximum saturate to it.
  return static_cast<qint32>(std::min<quint32>(value, std::numeric_limits<qint32>::max()));
}

float FoldAngle(double position) {
  // Angles above 360 land in (0, 360] and negative ones in [0, 360). For example, 720 gives 360,
  // 370 gives 10 and -30 gives 330. Values in between stay as they are.
  float angle = static_cast<float>(position);
  if (angle > 360.0f) {
    angle = std::fmod(angle, 360.0f);
    if (angle == 0.0f) angle = 360.0f;  // whole turns above 360 end on 360, as repeated subtraction would
  } else if (angle < 0.0f) {
    angle = std::fmod(angle, 360.0f);
    if (angle < 0.0f) angle += 360.0f;
  }
  return angle;
}

double AngleAxisTickStep(double span) {
  constexpr double WholeTurn = 360.0;
  constexpr double WholeTurnStep = 45.0;
  // A whole turn, zero, negative or non-finite span uses 45. Otherwise the step is the smallest of
  // 1, 2, 2.5 or 5 times a power of ten that reaches span / AngleAxisMaxSteps. For example, 3.7
  // gives 5.
  if (span == WholeTurn || !std::isfinite(span) || span <= 0) return WholeTurnStep;
  const double least = span / AngleAxisMaxSteps;
  const double decade = std::pow(10.0, std::floor(std::log10(least)));
  for (const double factor : {1.0, 2.0, 2.5, 5.0})
    if (factor * decade >= least) return factor * decade;
  return 10.0 * decade;
}

QString AirGapStatisticsText(const TEncoderSignature &signature, const std::vector<double> &airGaps) {
  const QString newline = QStringLiteral("\r\n");
  QString text = QStringLiteral("Part number: ") + signature.KVT_PartNumber + newline +
                 QStringLiteral("Serial number: ") + signature.KVT_Serial + newline +
                 QStringLiteral("FW version: ") + signature.KVT_FWverStr + newline;
  // Twenty points or fewer give only the identification lines.
  if (airGaps.size() <= 20) return text + QStringLiteral("Not enough data points recorded!") + newline;

  double minimum = 9999.0;
  double maximum = -9999.0;
  double sum = 0.0;
  for (const double gap : airGaps) {
    minimum = std::min(minimum, gap);
    maximum = std::max(maximum, gap);
    sum += gap;
  }
  // The mean is taken over every recorded point.
  const double mean = sum / static_cast<double>(airGaps.size());
  const auto line = [&](const char *caption, double value) {
    // Each value is rounded with RoundHalfEven before it is printed.
    return QString::fromLatin1(caption) + QString::number(RoundHalfEven(value)) + QStringLiteral(" µm") +
           newline;
  };
  return text + line("Min: ", minimum) + line("Max: ", maximum) + line("Avg: ", mean);
}

// For example, a level of 100 gives sqrt(409600) = 640.
double DravoSignalMeasure(qint32 signalLevel) { return std::sqrt(static_cast<double>(signalLevel) * 4096.0); }

// For example, a measure of 640 gives 12.8, which rounds to 13.
int DravoBarHeight(double measure) { return static_cast<int>(RoundHalfEven(measure / 50.0)); }

// Magnets "12" and "16" use cubics in x and "22" a logarithm. Any other type gives 0.0. For "22",
// an x of 0 or less gives NaN, which DravoAirGapText shows as "---".
double DravoAirGap(double x, const QString &magnetType) {
  if (magnetType == QLatin1String("12"))
    return -9.48079314161128e-11 * x * x * x + 1.152548104716117e-6 * x * x - 0.005813222201102 * x +
           14.499253758576048;
  if (magnetType == QLatin1String("16"))
    return -3.73436843455305e-11 * x * x * x + 6.334736113575181e-7 * x * x - 0.004080080421252 * x +
           13.493650604761813;
  if (magnetType == QLatin1String("22"))
    return x > 0.0 ? -2.345 * std::log(x) + 25.311 : std::numeric_limits<double>::quiet_NaN();
  return 0.0;
}

QString DravoAirGapText(double airGapMm, const QString &magnetType) {
  const QString value = std::isnan(airGapMm) ? QStringLiteral("---") : FormatNumber(airGapMm, 5, 1);
  return QStringLiteral("Air gap: ") + value + QStringLiteral(" ±0.3 mm with magnet ") + magnetType +
         QStringLiteral(" mm");
}
