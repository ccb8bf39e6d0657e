#pragma once

// The position-noise measurement without a window: the samples it takes and the
// registers it reads for each, by encoder family. The page hands in how a position is
// read (the window runs its main-loop tick), so a production command line can call the
// same function with a plain position request.

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

// Samples of one measurement; the signal level only with signal level measured.
inline constexpr int NoiseSampleCount = 5000;
inline constexpr int NoiseSampleCountWithSignalLevel = 500;

// What reading one position brought. The last three end the measurement.
enum class TPositionReading {
  Frame,          // a position frame arrived; EncoderPosition holds it
  NoFrame,        // none this time; the measurement goes on
  EncoderLost,    // the encoder stopped answering
  InterfaceLost,  // the interface is gone
  Closing,        // the application is closing
};
using TReadPosition = std::function<TPositionReading()>;
// Reports after each reading how many readings have been made.
using TNoiseProgress = std::function<void(int readings)>;

struct TNoiseSamples {
  std::vector<double> Positions;   // singleturn counts, one per frame that arrived
  std::vector<double> Velocities;  // with signal level: the velocity after each of those frames
  double SignalLevelSum = 0;       // with signal level: the signal levels after those frames, added up
  // The reading that ended the measurement before all its readings were made.
  std::optional<TPositionReading> EndedBy;
};

// Why a measurement ended before its samples were taken, in words, with the link's own
// words for the loss; empty when nothing needs saying (the application closing).
QString NoiseCutShortReason(TPositionReading endedBy, const QString &lossWords);
// What the user is told of a measurement cut short after taken of planned samples.
QString NoiseStoppedEarlyText(qsizetype taken, int planned, const QString &reason);

// The signal level and velocity as the family keeps them; a read that fails leaves the
// value it would have set as it was and does not keep the other read from being made.
void ReadSignalAndVelocity(quint8 family, qint32 &signalLevel, float &velocity);

// Makes up to count readings and keeps the singleturn count of every frame that
// arrived; withSignalLevel also reads signal level and velocity after each, carrying
// them in signalLevel and velocity.
TNoiseSamples TakeNoiseSamples(int count, bool withSignalLevel, quint8 family, qint32 &signalLevel,
                               float &velocity, const TReadPosition &readPosition,
                               const TNoiseProgress &progress = {});
