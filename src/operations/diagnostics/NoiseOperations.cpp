/*
 * Takes the position samples of the noise measurement and reads, by family, the signal level and
 * velocity next to them. TakeNoiseSamples calls the supplied readPosition once per reading and
 * keeps the singleturn count of each frame. With the signal level measured, it refreshes both
 * values after each frame through ReadSignalAndVelocity, which leaves a value as it was when its
 * read fails. The last two functions word a measurement that stopped early.
 */
#include "operations/diagnostics/NoiseOperations.h"

#include "link/U380_BiSS_bidirectional.h"
#include "logic/monitor/AirGap.h"

namespace {

// Two buffer bytes cast to qint16, so a raw 0xFFFF becomes -1.
qint16 Signed16(quint8 first) { return static_cast<qint16>(BufferValue(first, 2)); }

}  // namespace

void ReadSignalAndVelocity(quint8 family, qint32 &signalLevel, float &velocity) {
  switch (family) {
    case FamilyNivUXBank2:
      if (ReadRegisters(0x4E, 10)) {
        signalLevel = SignalLevelFromRegister(BufferValue(2, 4));
        velocity = static_cast<float>(static_cast<qint32>(BufferValue(6, 4)));
      }
      break;
    case FamilyDravo:
      // This family keeps velocity in tenths: a raw -25 gives -2.5.
      if (ReadRegisters(0x4E, 2)) velocity = static_cast<float>(Signed16(0) / 10.0);
      if (ReadRegisters(0x51, 2)) signalLevel = static_cast<qint32>(BufferValue(0, 2));
      break;
    default:
      if (ReadRegisters(0x4C, 7)) {
        signalLevel = static_cast<qint32>(BufferValue(2, 2));
        velocity = static_cast<float>(Signed16(4));
      }
      break;
  }
}

TNoiseSamples TakeNoiseSamples(int count, bool withSignalLevel, quint8 family, qint32 &signalLevel,
                               float &velocity, const TReadPosition &readPosition,
                               const TNoiseProgress &progress) {
  TNoiseSamples samples;
  samples.Positions.reserve(count);
  for (int reading = 1; reading <= count; ++reading) {
    const TPositionReading result = readPosition();
    // Only Frame and NoFrame go on; any other reading is kept in EndedBy and stops the loop, so
    // Positions holds only the frames taken before it.
    if (result != TPositionReading::Frame && result != TPositionReading::NoFrame) {
      samples.EndedBy = result;
      break;
    }
    if (result == TPositionReading::Frame) {
      samples.Positions.push_back(EncoderPosition.ST_value);
      if (withSignalLevel) {
        ReadSignalAndVelocity(family, signalLevel, velocity);
        // After a failed register read, signalLevel still holds the earlier level, and that level
        // is added to the sum again.
        samples.SignalLevelSum += signalLevel;
        samples.Velocities.push_back(velocity);
      }
    }
    // Progress counts readings, not frames, so a NoFrame reading advances it too.
    if (progress) progress(reading);
  }
  return samples;
}

QString NoiseCutShortReason(TPositionReading endedBy, const QString &lossWords) {
  switch (endedBy) {
    case TPositionReading::InterfaceLost:
      return QStringLiteral("the interface was lost (%1)").arg(lossWords);
    case TPositionReading::EncoderLost:
      return QStringLiteral("the encoder stopped answering (%1)").arg(lossWords);
    case TPositionReading::Frame:
    case TPositionReading::NoFrame:
    // These readings give an empty reason: nothing needs telling when the application closes.
    case TPositionReading::Closing:
      break;
  }
  return {};
}

QString NoiseStoppedEarlyText(qsizetype taken, int planned, const QString &reason) {
  return QStringLiteral(
             "Position noise: the measurement stopped after %1 of %2 samples: %3. The report covers "
             "those samples only.")
      .arg(taken)
      .arg(planned)
      .arg(reason);
}
