/*
 * Turns the raw bytes of debug bank 223 into the numbers, chart points and texts of the sensor
 * debug view. DecodeDebugBank fills the one TDebugViewState by the layout DebugLayoutOf picks and
 * widens its min/max envelope; the drawing helpers only read that state, so a bank is decoded
 * before they run. ComputeTukeyWindow must fill the window before CodeSpectrum uses it, and
 * ClearEnvelope and ClearCycleSamples reset the running parts.
 */
#include "logic/config/SensorDebug.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "logic/Colors.h"
#include "logic/TextHelpers.h"

namespace {

qint8 SignedByte(const TBiSS_bank &bank, int at) { return static_cast<qint8>(bank[at]); }

quint16 Word(const TBiSS_bank &bank, int at) { return static_cast<quint16>(bank[at] << 8 | bank[at + 1]); }

// Tilts from this size on are worth a look, from the second one on the head needs mounting again.
constexpr double TiltWarning = 10;
constexpr double TiltError = 20;

// The taper of the spectrum window, as the float the encoder's tools use.
constexpr float TukeyAlpha = 0.9f;

// The spectrum bars are a quarter of the amplitude high, in pixels.
constexpr long double SpectrumScale = 4;

// Writes bytes 0..63 as 16 lines of four two-digit uppercase hex bytes, line r holding bytes 4r to
// 4r+3.
void AppendBankLines(QString &text, const TBiSS_bank &bank) {
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 4; ++column)
      text += QStringLiteral("%1").arg(bank[4 * row + column], 2, 16, QLatin1Char('0')).toUpper();
    text += QLatin1String("\r\n");
  }
}

}  // namespace

// Any other family is decided by its communication version alone: above 7 the bank carries the
// decoding sensor, at 7 or below the speed.
TDebugLayout DebugLayoutOf(quint8 family, quint32 commVersion) {
  if (family == FamilyNivUXBank2) return TDebugLayout::Family3;
  return commVersion > 7 ? TDebugLayout::WithDecoding : TDebugLayout::WithSpeed;
}

int SensorCount(TDebugLayout layout) { return layout == TDebugLayout::Family3 ? 56 : 53; }

bool ShowsDecoding(TDebugLayout layout) { return layout != TDebugLayout::WithSpeed; }

TCodeGeometry CodeGeometry(qint32 codeLength) {
  switch (codeLength) {
    case 5:
      return {10, QString(12, QChar(' ')), 49, 49};
    case 6:
      return {8, QString(10, QChar(' ')), 49, 49};
    case 7:
      return {7, QString(8, QChar(' ')), 49, 49};
    case 8:
      return {6, QString(7, QChar(' ')), 48, 48};
    case 9:
      return {6, QString(6, QChar(' ')), 54, 48};
    default:
      return {0, QString(), 49, 49};
  }
}

void ClearCycleSamples(TDebugViewState &state) { state.EncCycSample.fill(0xFFFF); }

// 127 and -128 are the qint8 extremes, so the next decoded value replaces both bounds through
// std::min and std::max.
void ClearEnvelope(TDebugViewState &state) {
  state.MISovojnicaMin.fill(127);
  state.MISovojnicaMax.fill(-128);
}

void DecodeDebugBank(const TBiSS_bank &bank, TDebugLayout layout, qint32 codeLength, TDebugViewState &state) {
  state.MisSensors = static_cast<quint8>(SensorCount(layout));
  for (int i = 0; i < state.MisSensors; ++i) state.NivUXdbg_MIS[i] = SignedByte(bank, i);

  // The two code words: at 56 for family 3, at 54 for the others.
  const int codeWords = layout == TDebugLayout::Family3 ? 56 : 54;
  state.NivUXdbg_k1 = ToBinaryText(codeLength, Word(bank, codeWords));
  state.NivUXdbg_k2 = ToBinaryText(codeLength, Word(bank, codeWords + 2));

  switch (layout) {
    case TDebugLayout::Family3: {
      state.NivUXdbg_komparacijski_nivo = SignedByte(bank, 60);
      state.NivUXdbg_komp_warning = bank[61];
      // The selector 0..31 spans the sensors of one bit.
      const int pitch = CodeGeometry(codeLength).BitPitch;
      // Maps the selector 0..31 linearly onto sensors 1..pitch: with code length 7 (pitch 7),
      // selector 16 gives 16*6/31 = 3.10, rounded to 3, plus 1 = sensor 4; selector 31 gives
      // sensor 7.
      const qint64 sensor = RoundHalfEven(bank[62] * (pitch - 1) / 31.0) + 1;
      state.NivUXdbg_IzbranDekod = static_cast<quint8>(sensor);
      break;
    }
    case TDebugLayout::WithDecoding:
      state.NivUXdbg_IzbranDekod = bank[53];
      state.NivUXdbg_CycleTime = Word(bank, 58);
      state.NivUXdbg_ResetCnt = bank[60];
      break;
    case TDebugLayout::WithSpeed:
      state.Speed = static_cast<qint16>(Word(bank, 58));
      state.NivUXdbg_CycleTime = Word(bank, 60);
      state.NivUXdbg_ResetCnt = bank[62];
      break;
  }
  for (int i = 0; i < state.MisSensors; ++i) {
    state.MISovojnicaMax[i] = std::max(state.MISovojnicaMax[i], state.NivUXdbg_MIS[i]);
    state.MISovojnicaMin[i] = std::min(state.MISovojnicaMin[i], state.NivUXdbg_MIS[i]);
  }
}

std::vector<QPointF> DecodingPoints(const TDebugViewState &state, qint32 codeLength) {
  const int pitch = CodeGeometry(codeLength).BitPitch;
  std::vector<QPointF> points;
  for (int j = 1; j <= codeLength; ++j) {
    // The selector names the sensor of the first bit and each later bit lies one pitch further:
    // pitch 7 and selector 4 give sensors 4, 11, 18 ... 46; index p - 1 because sensors count from
    // 1.
    const int p = (j - 1) * pitch + state.NivUXdbg_IzbranDekod;
    if (p < 1 || p > state.MisSensors) continue;
    points.emplace_back(p, state.NivUXdbg_MIS[p - 1]);
  }
  return points;
}

std::array<QPointF, 6> ComparisonLine(const TDebugViewState &state) {
  const double level = state.NivUXdbg_komparacijski_nivo;
  const double band = state.NivUXdbg_komp_warning;
  const double end = state.MisSensors + 0.5;
  // One polyline: right along the upper band edge, down to the level, back left, down to the lower
  // edge and right again; ending at MisSensors + 0.5 reaches past the last sensor.
  return {QPointF(0, level + band), QPointF(end, level + band), QPointF(end, level),
          QPointF(0, level),        QPointF(0, level - band),   QPointF(end, level - band)};
}

QString CodeLabelText(const TDebugViewState &state, qint32 codeLength) {
  const QString spacing = CodeGeometry(codeLength).BitSpacing;
  const auto spaced = [&spacing](const QString &word) {
    QString text;
    for (const QChar bit : word) text += bit + spacing;
    return text;
  };
  return spaced(state.NivUXdbg_k1) + QLatin1String("\r\n") + spaced(state.NivUXdbg_k2);
}

quint16 AddCycleSample(TDebugViewState &state) {
  std::copy_backward(state.EncCycSample.begin(), state.EncCycSample.end() - 1, state.EncCycSample.end());
  state.EncCycSample[0] = state.NivUXdbg_CycleTime;
  // Empty slots hold 0xFFFF, the largest quint16, so they never undercut a real sample.
  return *std::min_element(state.EncCycSample.begin(), state.EncCycSample.end());
}

QString CycleTimeText(quint16 clocks, qint32 clockMhz) {
  // Clocks over the clock in MHz give microseconds, MHz*1000 over clocks gives kilohertz: 4000
  // clocks at 40 MHz show 100 µs and 10 kHz.
  return QStringLiteral("Encoder cycle time:\r\n") + QString::number(clocks) + QLatin1String("\r\n") +
         QLatin1String(" = ") + QString::number(RoundHalfEven(static_cast<double>(clocks) / clockMhz)) +
         QStringLiteral(" µs") + QLatin1String("\r\n") + QLatin1String(" = ") +
         FormatNumber(clockMhz * 1000.0 / clocks, 5, 1) + QLatin1String(" kHz");
}

float TukeyWindow(int n, int M, float alpha) {
  const long double a = alpha;
  if (a < 0.01L) return 1.0f;
  const long double pi = std::numbers::pi_v<long double>;
  const long double span = a * (M - 1);
  // With alpha 0.9 and M 51 the span is 45: n below 22.5 lies on the rising cosine (n = 1 gives
  // about 0.005), n above 27.5 on the falling one, which reaches 0 at n = 50; n 23..27 stay 1.
  if (n < span / 2) return static_cast<float>((std::cos(pi * (2 * n / span - 1)) + 1) / 2);
  if (n > (1 - a / 2) * (M - 1))
    return static_cast<float>((std::cos(pi * (2 * n / span - 2 / a + 1)) + 1) / 2);
  return 1.0f;
}

void ComputeTukeyWindow(qint32 codeLength, TDebugViewState &state) {
  // 48 points for code lengths 8 and 9, 49 otherwise, as in CodeGeometry's WindowLength; M is two
  // more, so the window's zeros at n = 0 and n = length + 1 fall outside the points written.
  const int length = (codeLength == 8 || codeLength == 9) ? 48 : 49;
  for (int n = 1; n <= length; ++n) state.TukeyWindowData[n] = TukeyWindow(n, length + 2, TukeyAlpha);
}

std::array<int, 3> CodeSpectrum(const TDebugViewState &state, qint32 codeLength) {
  const int d = CodeGeometry(codeLength).SpectrumLength;
  const long double pi = std::numbers::pi_v<long double>;
  std::array<int, 3> heights{};
  for (int bar = 0; bar < 3; ++bar) {
    // Bins L-1, L and L+1 of a DFT over d sensors: for code length 7, d is 49, so bin 7 has a
    // period of 7 sensors, the bit pitch.
    const int k = codeLength - 1 + bar;
    long double s = 0, c = 0;
    // As the encoder's tools sum it: the window from its first element, the sensors
    // from the second.
    for (int j = 1; j <= d; ++j) {
      const long double angle = 2 * pi * k * (j - 1) / d;
      const long double weighted = static_cast<long double>(state.NivUXdbg_MIS[j]) * state.TukeyWindowData[j];
      s += std::sin(angle) * weighted;
      c += std::cos(angle) * weighted;
    }
    // The bar is the bin's magnitude divided by SpectrumScale, rounded: a magnitude of 200 draws
    // 50 pixels.
    heights[bar] =
        static_cast<int>(RoundHalfEven(static_cast<double>(std::sqrt(s * s + c * c) / SpectrumScale)));
  }
  return heights;
}

TLinearFit LinearRegression(const std::vector<QPointF> &points) {
  const auto n = static_cast<long double>(points.size());
  long double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (const QPointF &point : points) {
    const long double x = point.x(), y = point.y();
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += x * y;
  }
  TLinearFit fit;
  // All x equal or all y equal, and so also an empty or one-point set, leaves the default fit
  // (slope and intercept 0, no correlation), so nothing divides by zero.
  if (n * sxx == sx * sx || n * syy == sy * sy) return fit;
  fit.Slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  fit.Intercept = (sy - fit.Slope * sx) / n;
  fit.Correlation = (sxy - sx * sy / n) / (std::sqrt(sxx - sx * sx / n) * std::sqrt(syy - sy * sy / n));
  return fit;
}

TTiltEstimate EstimateTilt(const TDebugViewState &state) {
  const int sensors = state.MisSensors;
  // The first sensor is left out; the chart numbers sensors from 1, the fit from 0.
  const auto fitLine = [sensors](const std::array<qint8, DebugSensorCapacity> &bound,
                                 std::array<QPointF, 2> &line) {
    std::vector<QPointF> points;
    for (int i = 1; i <= sensors - 1; ++i) points.emplace_back(i, bound[i]);
    const TLinearFit fit = LinearRegression(points);
    // The ends are the fit at x = 1 and x = sensors - 1, drawn at chart sensors 2 and sensors:
    // with 53 sensors the line runs from 2 to 53.
    line = {QPointF(2, static_cast<double>(fit.Slope + fit.Intercept)),
            QPointF(sensors, static_cast<double>(fit.Slope * (sensors - 1) + fit.Intercept))};
    return fit.Slope;
  };
  TTiltEstimate estimate;
  const long double upper = fitLine(state.MISovojnicaMax, estimate.MaxLine);
  const long double lower = fitLine(state.MISovojnicaMin, estimate.MinLine);
  // The tilt is the upper slope minus the lower, times 100: slopes 0.15 and -0.05 give 20, which
  // TiltColor paints light red.
  estimate.Tilt = static_cast<double>((upper - lower) * 100);
  return estimate;
}

QString TiltText(double tilt) { return QStringLiteral("Sensor tilt = ") + FormatNumber(tilt, 5, 1); }

QColor TiltColor(double tilt) {
  const double size = std::abs(tilt);
  if (size < TiltWarning) return Colors::LightGreen;
  if (size < TiltError) return Colors::Yellow;
  return Colors::LightRed;
}

QString HardFaultText(const TBiSS_bank &bank224, const TBiSS_bank &bank225) {
  QString text = QStringLiteral("Page 224\r\n");
  AppendBankLines(text, bank224);
  text += QLatin1String("Page 225\r\n");
  AppendBankLines(text, bank225);
  return text;
}
