/*
 * Computes the offset a zero preset writes and the texts the preset shows; ZeroModulus gives the
 * count range that NewZeroPosition wraps into.
 */
#include "logic/config/ZeroPreset.h"

#include <QtGlobal>

namespace {

constexpr int OffsetRegisterBits = 32;

// The new zero lies this many counts before the reported position.
constexpr quint64 ZeroLead = 2;

}  // namespace

quint64 ZeroModulus(int singleturnBits) {
  // The bits clamp to 0..32: 40 bits give 2^32, and a negative count gives 1, where every new zero
  // is 0.
  return quint64(1) << qBound(0, singleturnBits, OffsetRegisterBits);
}

quint64 NewZeroPosition(quint64 offset, quint64 position, quint64 modulus) {
  // Each term below the modulus (at most 2^32), so neither sum can overflow.
  const quint64 sum = offset % modulus + position % modulus;
  // Adding the modulus before subtracting keeps the unsigned value from going below 0: offset 100,
  // position 65535, modulus 65536 give 97; offset 1, position 0 give 65535.
  return (sum + modulus - ZeroLead % modulus) % modulus;
}

QString ZeroPresetErrors(const TEncoderPosition &frame, bool edsCommonChecksumOk, bool edsProfileChecksumOk) {
  QString errors;
  if (frame.ErrTimeout) errors += QStringLiteral("Timeout, ");
  if (frame.ErrBit) errors += QStringLiteral("Error bit, ");
  if (frame.ErrCRC) errors += QStringLiteral("CRC, ");
  if (frame.ErrComm != 0) errors += QStringLiteral("Comm, ");
  if (!edsCommonChecksumOk) errors += QStringLiteral("EDS common checksum, ");
  if (!edsProfileChecksumOk) errors += QStringLiteral("EDS Profile checksum, ");
  return errors;
}

QString ZeroPositionsText(quint64 offset, quint64 position) {
  return QStringLiteral("Current zero pos: %1\r\nEncoder pos: %2\r\n").arg(offset).arg(position);
}

QString NewZeroText(quint64 zero) {
  return QStringLiteral("New zero pos: %1\r\nMultiturn preset: 0").arg(zero);
}
