#pragma once

// The error map of the NivUX encoders: a table of position corrections over one turn,
// kept in a run of register banks, with a checksum per bank in another bank. Where a
// family keeps it, how the bank bytes become chart values, and the checksum report.
// Pure functions of plain values.
//
// The 8-bit layout (family 2) holds one signed byte per point, 64 points a bank: 8
// banks 8-15, or 4 banks 12-15 before firmware minor 3. Its corrections reach beyond
// a byte, so the encoder keeps them modulo 256 and the read unwraps them. The 16-bit
// layout (family 3) holds signed big-endian words, 32 a bank, in banks 8-23.

#include "logic/EncoderTypes.h"

#include <QString>
#include <optional>
#include <vector>

struct TErrorMapLayout {
  int PointBits = 8;  // 8 or 16
  quint8 FirstBank = 8;
  int Banks = 8;
  // The stored checksum of bank FirstBank + k is register ChecksumAddress + k of
  // ChecksumBank.
  quint8 ChecksumBank = 0;
  quint8 ChecksumAddress = 0x37;

  bool eightBit() const { return PointBits == 8; }
  int pointsPerBank() const { return eightBit() ? 64 : 32; }
  int points() const { return Banks * pointsPerBank(); }
  quint8 bank(int index) const { return quint8(FirstBank + index); }
};

// The layout of an encoder family and firmware; nullopt for a family without an error
// map the program knows.
std::optional<TErrorMapLayout> ErrorMapLayoutOf(quint8 family, quint32 firmwareMinor);

// The chart values of raw 8-bit points, in point order: a step of more than 150
// between neighbours is taken as the wrap of a value beyond the byte, so 100, 120,
// -120, -100 give 100, 120, 136, 156.
std::vector<qint32> UnwrapErrorMap(const std::vector<qint8> &raw);

// The chart values of the map banks read so far (the first banks of the layout, in
// order): unwrapped for the 8-bit layout, the signed words for the 16-bit one.
std::vector<qint32> ErrorMapValues(const TErrorMapLayout &layout, const std::vector<TBiSS_bank> &banks);

// The byte an 8-bit map stores for a chart value: the value modulo 256, taken into the
// signed byte range (136 is stored as -120).
qint8 ErrorMapByte(qint64 value);

// The low 8 bits of the sum of a bank's 64 bytes, each unsigned.
quint8 ErrorMapBankChecksum(const TBiSS_bank &bank);

// The checksum report: every bank's computed sum against the stored one. The 8-bit
// layout names banks "Page" in one column; the 16-bit layout names them "Bank", banks
// 8-15 in the first column and 16-23 in the second.
struct TErrorMapChecksumReport {
  QString FirstColumn;
  QString SecondColumn;  // empty for the 8-bit layout
  bool Ok = false;       // every sum equals its stored value
};
TErrorMapChecksumReport ErrorMapChecksumReport(const TErrorMapLayout &layout, const std::vector<quint8> &sums,
                                               const std::vector<quint8> &stored);
