#pragma once

// Air-gap estimates of the live status pages, the angle the air-gap chart plots at,
// the level bar of the Dravo page and the statistics text of the air-gap chart.

#include <QColor>
#include <QString>
#include <vector>

struct TEncoderSignature;

// The air-gap chart's line and the colour of a point from a frame without warning.
inline const QColor AirGapSignalColor{0x45, 0x66, 0xA3};

// NivUX: ln(level) * k + n in µm; a level below 1 counts as 1.
double NivUXAirGap(qint32 signalLevel, float k, float n);
// "Air gap: 1,235 µm (±20 µm)".
QString NivUXAirGapText(double airGapUm);
// The air gap of a reference line at a given signal level, in single precision as the
// chart's reference lines are kept.
float AirGapAtLevel(double signalLevel, float k, float n);
// The family 3 signal level is an unsigned 32-bit register; levels beyond the signed
// range of the signal-level field saturate at its maximum instead of turning negative.
qint32 SignalLevelFromRegister(quint32 value);

// A position in the user's unit folded into 0..360 (360 itself stays 360), in single
// precision. Folding is done by remainder, so any position folds in constant time.
float FoldAngle(double position);

// The step between the labels of the air-gap chart's angle axis for a span of that
// axis: 45 for a whole turn in degrees, otherwise 1, 2, 2.5 or 5 times a power of ten
// giving at most AngleAxisMaxSteps steps, so no scaling can crowd the axis.
inline constexpr int AngleAxisMaxSteps = 8;
double AngleAxisTickStep(double span);

// The air-gap chart's statistics for the clipboard: identification lines, then min,
// max and mean of the air gaps rounded half to even, or a note when there are 20
// points or fewer.
QString AirGapStatisticsText(const TEncoderSignature &signature, const std::vector<double> &airGaps);

// Dravo: the level bar's measure x = sqrt(level * 4096) and its height in pixels.
double DravoSignalMeasure(qint32 signalLevel);
int DravoBarHeight(double measure);
// Air gap in mm for the magnet type coded in the part number; NaN where the formula
// has no value (magnet "22" without signal).
double DravoAirGap(double measure, const QString &magnetType);
// "Air gap: 14.5 ±0.3 mm with magnet 12 mm"; "---" in place of a missing value.
QString DravoAirGapText(double airGapMm, const QString &magnetType);
