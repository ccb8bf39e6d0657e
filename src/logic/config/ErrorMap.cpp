/*
 * Turns the banks of an error map into chart values and reports their checksums. ErrorMapLayoutOf
 * picks the layout from the family and firmware minor. ErrorMapValues reads the banks with it, as
 * signed bytes that are then unwrapped or as signed big-endian words. ErrorMapBankChecksum sums a
 * bank, and ErrorMapChecksumReport sets those sums against the stored ones in one or two text
 * columns.
 */
#include "logic/config/ErrorMap.h"

#include <QStringList>

namespace {

// A step between neighbouring raw values larger than this is a wrap, not a slope.
constexpr int WrapStep = 150;

// Bytes first and first + 1 form a big-endian word, taken as signed: 0xFF, 0xFE give -2.
qint32 SignedWord(const TBiSS_bank &bank, int first) {
  return qint16(quint16(bank[first] << 8 | bank[first + 1]));
}

QString SumLine(const QString &name, quint8 sum, quint8 stored) {
  return QStringLiteral("%1: %2 / %3").arg(name).arg(sum).arg(stored);
}

}  // namespace

std::optional<TErrorMapLayout> ErrorMapLayoutOf(quint8 family, quint32 firmwareMinor) {
  if (family == FamilyNivUX) {
    // Below minor 3 the map has 4 banks starting at 12, and their checksums start at 0x3B (0x37 +
    // 8 - 4). From minor 3 on it has 8 banks starting at 8, with checksums from 0x37, so the last
    // checksum lands on 0x3E either way.
    const int banks = firmwareMinor < 3 ? 4 : 8;
    return TErrorMapLayout{.PointBits = 8,
                           .FirstBank = quint8(16 - banks),
                           .Banks = banks,
                           .ChecksumBank = 0,
                           .ChecksumAddress = quint8(0x37 + 8 - banks)};
  }
  if (family == FamilyNivUXBank2)
    return TErrorMapLayout{
        .PointBits = 16, .FirstBank = 8, .Banks = 16, .ChecksumBank = 24, .ChecksumAddress = 0};
  return std::nullopt;
}

std::vector<qint32> UnwrapErrorMap(const std::vector<qint8> &raw) {
  std::vector<qint32> values;
  values.reserve(raw.size());
  qint32 offset = 0;
  qint32 previous = 0;
  for (const qint8 value : raw) {
    // Steps are taken between raw bytes, not between unwrapped values. The first byte is compared
    // with 0, so it never wraps, since a signed byte lies within ±128. Worked example: 120 then
    // -120 is a step of -240, which adds 256, giving 136.
    const qint32 step = value - previous;
    if (step < -WrapStep) offset += 256;
    if (step > WrapStep) offset -= 256;
    previous = value;
    values.push_back(value + offset);
  }
  return values;
}

std::vector<qint32> ErrorMapValues(const TErrorMapLayout &layout, const std::vector<TBiSS_bank> &banks) {
  if (layout.eightBit()) {
    std::vector<qint8> raw;
    for (const TBiSS_bank &bank : banks)
      for (const quint8 byte : bank) raw.push_back(qint8(byte));
    return UnwrapErrorMap(raw);
  }
  std::vector<qint32> values;
  for (const TBiSS_bank &bank : banks)
    for (int k = 0; k < layout.pointsPerBank(); ++k) values.push_back(SignedWord(bank, 2 * k));
  return values;
}

// Worked examples: 136 keeps its low byte 0x88, which is -120, and -300 keeps 0xD4, which is -44.
qint8 ErrorMapByte(qint64 value) { return qint8(quint8(quint64(value) & 0xFF)); }

quint8 ErrorMapBankChecksum(const TBiSS_bank &bank) {
  unsigned sum = 0;
  // Each byte is added unsigned and the sum is cut to 8 bits on return.
  for (const quint8 byte : bank) sum += byte;
  return quint8(sum);
}

TErrorMapChecksumReport ErrorMapChecksumReport(const TErrorMapLayout &layout, const std::vector<quint8> &sums,
                                               const std::vector<quint8> &stored) {
  TErrorMapChecksumReport report;
  // Sizes count in this comparison too, but the loops below index stored by the size of sums, so
  // stored needs at least that many entries.
  report.Ok = sums == stored;
  const QString heading = QStringLiteral("Checksum:\r\n");
  if (layout.eightBit()) {
    QStringList lines;
    for (int k = 0; k < int(sums.size()); ++k)
      lines << SumLine(QStringLiteral("Page %1").arg(layout.bank(k), 2), sums[k], stored[k]);
    report.FirstColumn = heading + lines.join(QStringLiteral("\r\n"));
    return report;
  }
  // Two columns of eight banks, every line ended.
  const int perColumn = layout.Banks / 2;
  QString columns[2] = {heading, heading};
  for (int k = 0; k < int(sums.size()); ++k)
    columns[k / perColumn] +=
        SumLine(QStringLiteral("Bank %1").arg(layout.bank(k)), sums[k], stored[k]) + QStringLiteral("\r\n");
  report.FirstColumn = columns[0];
  report.SecondColumn = columns[1];
  return report;
}
