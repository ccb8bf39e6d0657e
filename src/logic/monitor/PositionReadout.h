#pragma once

// The main loop's arithmetic and texts: counts per frame length, the position in
// counts and in user units, the error and jump text of a frame, and the interface's
// status reply. Pure functions, tested without a window.

#include "logic/EncoderTypes.h"

#include <QByteArray>
#include <QString>

// 2 to the power bits as a 32-bit count field. From 31 bits on the power does not
// fit; the field then holds the largest 32-bit count (2^31 - 1) instead of wrapping.
qint32 MaxCountField(int bits);

// The absolute position in counts: multiturn × counts per revolution + singleturn,
// the three operands first rounded to single precision, as the readout always has.
// countsPerRevolution is a double so that 31 and 32 singleturn bits (2^31, 2^32)
// scale correctly.
double PositionInCounts(qint32 multiturn, quint32 singleturn, double countsPerRevolution);

// Counts per revolution for a singleturn length: exactly 2^bits.
double CountsPerRevolution(int singleturnBits);

// The user unit of an encoder's position: degrees (360 per revolution) for the maker's
// rotary families, millimetres for the ZT kind (its part number gives millimetres per
// 10000 counts), and plain counts (an empty unit) for any other encoder.
struct TPositionUnit {
  double PerCount = 1.0;
  QString Unit;
};
TPositionUnit PositionUnitOf(quint8 family, const QString &partNumber, int singleturnBits);

// The position in user units as shown in the strip: locale number format with
// 4 decimals and 15 significant digits, a blank and the unit.
QString PositionUnitText(double unitValue, const QString &unit);

// More than this many counts between two good frames is a singleturn jump.
inline constexpr qint64 SingleturnJumpCounts = 2000;

// The singleturn values compared as signed 32-bit numbers, as the references are kept.
bool IsSingleturnJump(quint32 singleturn, qint32 previousSingleturn);

// The frame's problems in words: "Error bit ", "Warning bit ", "CRC error ", and,
// when jumps are watched and the frame is sound, "MT jump " and "ST jump ".
QString PositionErrorText(const TEncoderPosition &frame, bool watchJumps, qint32 previousMultiturn,
                          qint32 previousSingleturn);

// The log line of a frame with problems: the text and the reply in parentheses.
QString PositionErrorLine(const QString &errorText, const QString &reply);

// The reply to "i": trimmed, and marked when the BiSS master reports a working line.
QString InterfaceStatusText(const QByteArray &reply);
