#pragma once

// The sensor debug view as numbers and texts: the three layouts of debug bank 223,
// the code-length table, the running envelope, the decoding points, the cycle time,
// the code spectrum with its taper window, the tilt estimate and the hard-fault
// listing. Pure functions over one state record, tested without a window.

#include <QColor>
#include <QPointF>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "logic/EncoderTypes.h"

// Room for the sensor values of every layout.
inline constexpr int DebugSensorCapacity = 56;

// How the encoder lays out bank 223.
enum class TDebugLayout {
  Family3,       // 56 sensors, code words, comparison level and band, decoding selector
  WithDecoding,  // 53 sensors, decoding sensor, code words, cycle time, reset counter
  WithSpeed,     // 53 sensors, code words, speed, cycle time, reset counter (comm. version 7 or less)
};

TDebugLayout DebugLayoutOf(quint8 family, quint32 commVersion);
int SensorCount(TDebugLayout layout);
bool ShowsDecoding(TDebugLayout layout);

// One row of the code-length table.
struct TCodeGeometry {
  int BitPitch;        // sensors per code bit; 0 for a code length outside the table
  QString BitSpacing;  // what follows each bit character in the code label
  int SpectrumLength;  // d
  int WindowLength;    // N
};
TCodeGeometry CodeGeometry(qint32 codeLength);

// What the debug view keeps between reads. Values a layout does not deliver keep
// what an earlier read left, as do sensors at and beyond MisSensors.
struct TDebugViewState {
  quint8 MisSensors = 0;
  std::array<qint8, DebugSensorCapacity> NivUXdbg_MIS{};
  std::array<qint8, DebugSensorCapacity> MISovojnicaMax{};
  std::array<qint8, DebugSensorCapacity> MISovojnicaMin{};
  // Index 1..56 as the window is defined; element 0 is unused. Elements the last
  // window did not write keep earlier values (0 at start).
  std::array<float, DebugSensorCapacity + 1> TukeyWindowData{};
  // The last ten cycle-time samples, newest first; 0xFFFF marks an empty slot.
  std::array<quint16, 10> EncCycSample{};
  QString NivUXdbg_k1;
  QString NivUXdbg_k2;
  quint16 NivUXdbg_CycleTime = 0;
  quint16 NivUXdbg_ResetCnt = 0;
  quint8 NivUXdbg_IzbranDekod = 0;
  qint8 NivUXdbg_komparacijski_nivo = 0;
  quint8 NivUXdbg_komp_warning = 0;
  qint16 Speed = 0;  // of the layout without decoding
};

// Every cycle-time slot empty.
void ClearCycleSamples(TDebugViewState &state);
// The envelope starts over: the next read sets both bounds to the values read.
void ClearEnvelope(TDebugViewState &state);

// Takes the values of a debug bank into state by its layout, the code words as binary
// text of codeLength characters, and widens the envelope by the new sensor values.
void DecodeDebugBank(const TBiSS_bank &bank, TDebugLayout layout, qint32 codeLength, TDebugViewState &state);

// The sensor values at the decoding positions, as chart points (sensor number, value).
// A position that falls outside the sensors read (an odd selector or code length) has
// no sensor and is left out.
std::vector<QPointF> DecodingPoints(const TDebugViewState &state, qint32 codeLength);

// Comparison level C and warning band W as three horizontal lines joined at their ends.
std::array<QPointF, 6> ComparisonLine(const TDebugViewState &state);

// The two code words bit by bit, each bit followed by the spacing, one word per line.
QString CodeLabelText(const TDebugViewState &state, qint32 codeLength);

// Shifts the newest cycle time into the samples and returns the smallest of them.
quint16 AddCycleSample(TDebugViewState &state);
// "Encoder cycle time:" with the time in clocks, microseconds and kilohertz.
QString CycleTimeText(quint16 clocks, qint32 clockMhz);

// The Tukey (tapered-cosine) window at n of M points.
float TukeyWindow(int n, int M, float alpha);
// Recomputes the taper window for the code length; elements past its length stay.
void ComputeTukeyWindow(qint32 codeLength, TDebugViewState &state);
// Heights of the code-frequency bars at L-1, L and L+1, in pixels.
std::array<int, 3> CodeSpectrum(const TDebugViewState &state, qint32 codeLength);

struct TLinearFit {
  long double Slope = 0;
  long double Intercept = 0;
  std::optional<long double> Correlation;  // none for a degenerate fit
};
TLinearFit LinearRegression(const std::vector<QPointF> &points);

// The fitted envelope lines and the tilt they give.
struct TTiltEstimate {
  std::array<QPointF, 2> MaxLine;
  std::array<QPointF, 2> MinLine;
  double Tilt = 0;
};
TTiltEstimate EstimateTilt(const TDebugViewState &state);
QString TiltText(double tilt);
QColor TiltColor(double tilt);

// Banks 224 and 225 as "Page 224", 16 lines of four bytes in hexadecimal, "Page 225"
// and its 16 lines, every line ending in "\r\n".
QString HardFaultText(const TBiSS_bank &bank224, const TBiSS_bank &bank225);
