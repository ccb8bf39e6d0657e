/*
 * Arithmetic and texts of the position readout. Counts per revolution and count-field limits come
 * from bit lengths. The position is found in counts, then scaled to a unit chosen by family. The
 * error text of a frame reports jumps only against references the caller keeps.
 */
#include "logic/monitor/PositionReadout.h"

#include "logic/TextHelpers.h"
#include "logic/tools/EncoderData.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Negative lengths count as 0, giving 1; 12 bits give 4096.
qint32 MaxCountField(int bits) {
  constexpr int FieldBits = 31;
  if (bits >= FieldBits) return std::numeric_limits<qint32>::max();
  return qint32{1} << std::max(bits, 0);
}

double CountsPerRevolution(int singleturnBits) { return std::ldexp(1.0, std::max(singleturnBits, 0)); }

// Each operand passes through float, so a singleturn of 16777217 reads as 16777216.
double PositionInCounts(qint32 multiturn, quint32 singleturn, double countsPerRevolution) {
  const double mt = static_cast<float>(multiturn);
  const double perRevolution = static_cast<float>(countsPerRevolution);
  const double st = static_cast<float>(singleturn);
  return mt * perRevolution + st;
}

// With 12 singleturn bits a count is 360 / 4096 ≈ 0.0879 deg; unknown families keep PerCount 1 and
// an empty unit.
TPositionUnit PositionUnitOf(quint8 family, const QString &partNumber, int singleturnBits) {
  if (IsNivUXFamily(family) || family == FamilyDravo)
    return {360.0 / CountsPerRevolution(singleturnBits), QStringLiteral("deg")};
  if (family == FamilyZT)
    return {double(ZtScaleNominator(partNumber)) / ZtScaleDenominator, QStringLiteral("mm")};
  return {};
}

QString PositionUnitText(double unitValue, const QString &unit) {
  return FormatNumber(unitValue, 15, 4) + QChar(' ') + unit;
}

bool IsSingleturnJump(quint32 singleturn, qint32 previousSingleturn) {
  // The qint64 difference cannot overflow; 5000 after 2500 differs by 2500 and is a jump.
  const qint64 difference = qint64{static_cast<qint32>(singleturn)} - previousSingleturn;
  return std::abs(difference) > SingleturnJumpCounts;
}

QString PositionErrorText(const TEncoderPosition &frame, bool watchJumps, qint32 previousMultiturn,
                          qint32 previousSingleturn) {
  QString text;
  if (frame.ErrBit) text += QStringLiteral("Error bit ");
  if (frame.WarnBit) text += QStringLiteral("Warning bit ");
  if (frame.ErrCRC) text += QStringLiteral("CRC error ");
  // A frame with an error bit or a bad CRC is not compared, while a warning bit does not stop the
  // comparison.
  if (watchJumps && !frame.ErrBit && !frame.ErrCRC) {
    if (frame.MT_value != previousMultiturn) text += QStringLiteral("MT jump ");
    if (IsSingleturnJump(frame.ST_value, previousSingleturn)) text += QStringLiteral("ST jump ");
  }
  return text;
}

QString PositionErrorLine(const QString &errorText, const QString &reply) {
  return errorText + QStringLiteral(" (") + reply + QChar(')');
}

QString InterfaceStatusText(const QByteArray &reply) {
  QString text = QString::fromLatin1(reply).trimmed();
  // The prefix is tested on the untrimmed reply, so leading blanks keep the mark off.
  if (reply.startsWith("84:20")) text += QStringLiteral("     BiSS master comm OK");
  return text;
}
