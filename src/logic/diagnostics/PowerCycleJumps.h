#pragma once

// The power-cycling test's judgement of one power-up: the position read after it
// against the one read before the supply went off, in the user units of the position
// readout, and the lines the test writes into the log.

#include <QString>

// How far the position of a resting shaft may move, and how far a turning one may step
// forward, between two readings without counting as a jump.
inline constexpr double RestingTolerance = 2.0;
inline constexpr double TurningStepLimit = 45.0;

enum class TPowerUpJump {
  None,
  Below,    // at rest, more than the tolerance down
  Above,    // at rest, more than the tolerance up
  Reverse,  // turning, a step against the learnt direction
  Forward,  // turning, a step along the direction beyond the limit
};

// The length of the position scale in user units: the readout's position repeats after
// this many units (the frame's count range times the resolution). The multiturn count
// of a frame is a signed 16-bit number, so at most 16 of its bits make the range.
double PositionScale(int multiturnBits, int singleturnBits, double resolution);

// The move from oldPosition to newPosition the shorter way round a scale of the given
// length, so a shaft resting at the wrap point does not seem to jump across the whole
// scale. A scale of 0 compares the positions as they are.
double PositionStep(double oldPosition, double newPosition, double scale);

// Classifies a step. At rest the step must stay within the tolerance either way.
// Turning, the first step that moves learns the direction (direction becomes +1 or -1
// and directionUnknown false); a step before that is not judged.
TPowerUpJump ClassifyPowerUp(double step, bool atRest, double &direction, bool &directionUnknown);

// The log lines; remaining is the text of the count of power-ups still to do.
QString PowerCycleStartLine(const QString &remaining);
QString PowerUpJumpLine(TPowerUpJump jump, double oldPosition, double newPosition, const QString &remaining);
QString NoPositionLine(const QString &error, const QString &remaining);
QString NoStartPositionLine(const QString &error);
// The line that ends every run: power-ups done and checked, jumps found, power-ups
// after which no position could be read.
QString PowerCycleSummaryLine(int powerUps, int jumps, int withoutPosition);
inline const QString PowerCycleStopLine = QStringLiteral("Cikliranje stop");
inline const QString InterfaceLostStopLine = QStringLiteral("Cikliranje stop: interface lost");

// The words of a reading that brought no position, on one line, from the failure words
// the link left (CommErrorText); an encoder that did not answer at all left none.
QString NoPositionWords(const QString &commErrorText);
