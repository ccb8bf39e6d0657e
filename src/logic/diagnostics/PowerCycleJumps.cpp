/*
 * Judges one power-up of the power-cycling test and writes the test's log lines. PositionScale
 * gives the length after which the readout wraps. PositionStep uses that length to measure the
 * move between the readings before and after the supply was off, the shorter way round.
 * ClassifyPowerUp turns that step into a verdict. The learnt direction lives in variables the
 * caller owns and passes on every call, so a run keeps it across power-ups. The line builders then
 * format the verdicts and the counts.
 */
#include "logic/diagnostics/PowerCycleJumps.h"

#include "logic/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Positions in the log read as the position readout shows them.
QString PositionText(double position) { return FormatNumber(position, 15, 4); }

}  // namespace

// At most 16 multiturn bits count, and the scale is resolution times two to the power of the bits.
// For example, 24 multiturn and 12 singleturn bits give 28 bits, so a resolution of 1 gives
// 268435456 units. A negative resolution still gives a positive length.
double PositionScale(int multiturnBits, int singleturnBits, double resolution) {
  const int bits = std::min(multiturnBits, 16) + singleturnBits;
  return std::abs(std::ldexp(resolution, bits));
}

// The step is reduced to the range of half a scale either way. For example, from 359 to 1 on a
// scale of 360 the raw step is -358, round(-358/360) is -1, and the result is 2. A NaN or infinite
// scale fails the test as well, so the raw difference is returned.
double PositionStep(double oldPosition, double newPosition, double scale) {
  const double step = newPosition - oldPosition;
  if (!(scale > 0) || !std::isfinite(scale)) return step;
  return step - scale * std::round(step / scale);
}

// The limits are strict: a resting step of exactly 2.0 and a turning step of exactly 45.0 are both
// None. The first step that moves sets the direction from its own sign, so it can still be Forward
// but never Reverse.
TPowerUpJump ClassifyPowerUp(double step, bool atRest, double &direction, bool &directionUnknown) {
  if (atRest) {
    if (step < -RestingTolerance) return TPowerUpJump::Below;
    if (step > RestingTolerance) return TPowerUpJump::Above;
    return TPowerUpJump::None;
  }
  if (directionUnknown) {
    // A shaft that has not moved yet tells nothing about its direction.
    if (step == 0) return TPowerUpJump::None;
    direction = step > 0 ? 1.0 : -1.0;
    directionUnknown = false;
  }
  // along is positive for a move with the learnt direction: a step of -10 with direction -1 gives
  // 10, which is within the limit, while a step of 5 gives -5, which is Reverse.
  const double along = step * direction;
  if (along < 0) return TPowerUpJump::Reverse;
  if (along > TurningStepLimit) return TPowerUpJump::Forward;
  return TPowerUpJump::None;
}

QString PowerCycleStartLine(const QString &remaining) {
  return QStringLiteral("Cikliranje start ") + remaining + QChar('x');
}

QString PowerUpJumpLine(TPowerUpJump jump, double oldPosition, double newPosition, const QString &remaining) {
  QString kind;
  switch (jump) {
    case TPowerUpJump::None:
      // A power-up without a jump gives an empty line.
      return {};
    case TPowerUpJump::Below:
      kind = QStringLiteral("< 2°");
      break;
    case TPowerUpJump::Above:
      kind = QStringLiteral("> 2°");
      break;
    case TPowerUpJump::Reverse:
      kind = QStringLiteral("reverse");
      break;
    case TPowerUpJump::Forward:
      kind = QStringLiteral("> 45°");
      break;
  }
  return QStringLiteral("Position jump %1! (%2 -> %3) [%4]")
      .arg(kind, PositionText(oldPosition), PositionText(newPosition), remaining);
}

QString PowerCycleSummaryLine(int powerUps, int jumps, int withoutPosition) {
  return QStringLiteral("Summary: %1 power-ups done, %2 jumps found, %3 power-ups without a position")
      .arg(powerUps)
      .arg(jumps)
      .arg(withoutPosition);
}

QString NoPositionLine(const QString &error, const QString &remaining) {
  return QStringLiteral("No position after power-up (%1) [%2]").arg(error, remaining);
}

QString NoStartPositionLine(const QString &error) {
  return QStringLiteral("No position at start (%1)").arg(error);
}

// Only leading semicolons are removed, repeatedly, together with the blanks after them.
QString NoPositionWords(const QString &commErrorText) {
  // One log line: the words' own line breaks become blanks.
  QString words = commErrorText.simplified();
  // The position request adds its words after "; ".
  while (words.startsWith(QLatin1Char(';'))) words = words.mid(1).trimmed();
  // Text that is empty after trimming means the encoder left no failure words.
  return words.isEmpty() ? QStringLiteral("ENCODER DISCONNECTED") : words;
}
