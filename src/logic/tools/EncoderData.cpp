/*
 * Derives display texts and encoder properties from a part number and a 64-register buffer.
 * IntegerAt reads fixed positions of the part number and falls back to a default where they are
 * absent or not numeric. The ring code then selects the code length and diameter. The code length,
 * family, part prefix and firmware build select the air-gap coefficients. Register texts come from
 * fixed offsets of the buffer, and the firmware gates combine build lists with the family.
 */
#include "logic/tools/EncoderData.h"

#include "logic/FirmwareGates.h"
#include "logic/TextHelpers.h"

#include <array>

namespace {

// The integer written in count characters from position (0-based) of text, or
// fallback when the text is shorter or they are not a number.
int IntegerAt(const QString &text, qsizetype position, qsizetype count, int fallback) {
  // The bounds are checked first so that a number cut short at the end of the text is never read
  // from a shorter piece.
  if (text.size() < position + count) return fallback;
  bool ok = false;
  const int value = text.mid(position, count).toInt(&ok);
  return ok ? value : fallback;
}

// Two upper-case hexadecimal digits per byte.
QString HexDigits(quint64 value, int byteCount) {
  // rightJustified pads but never truncates, so a value wider than the digit count keeps all its
  // digits.
  return QString::number(value, 16).rightJustified(2 * byteCount, QChar('0')).toUpper();
}

QString HexDigits(const TBiSS_bank &registers, int first, int count) {
  QString text;
  // Registers are taken upward, two digits each, so the lowest address becomes the most
  // significant.
  for (int i = first; i < first + count; ++i) text += HexDigits(registers[i], 1);
  return text;
}

struct TRing {
  int Code;
  float Diameter;
};

constexpr std::array<TRing, 9> Rings{{{22, 18.3f},
                                      {29, 23.7f},
                                      {39, 33.4f},
                                      {49, 42.1f},
                                      {53, 45.8f},
                                      {64, 57.3f},
                                      {80, 72.8f},
                                      {115, 109.096f},
                                      {150, 143.398f}}};

struct TAirGapRow {
  qint32 CodeLength;
  TAirGapCoefficients Coefficients;
};

constexpr std::array<TAirGapRow, 5> AirGapByCodeLength{{{5, {-119.36621f, 1236.0f}},
                                                        {6, {-95.492966f, 977.1f}},
                                                        {7, {-83.55634f, 846.1f}},
                                                        {8, {-71.61973f, 682.0f}},
                                                        {9, {-70.293434f, 735.0f}}}};

}  // namespace

int RingCode(const QString &partNumber) { return IntegerAt(partNumber, 2, 3, 222); }

float RingDiameter(int ringCode) {
  // Only the listed codes have a diameter; the fallback code 222 also gets 1.0.
  for (const TRing &ring : Rings)
    if (ring.Code == ringCode) return ring.Diameter;
  return 1.0f;
}

qint32 CodeLength(int ringCode, const QString &partNumber) {
  // The prefix wins over the ring code; otherwise the first threshold the code does not exceed
  // decides, so ring 53 gives 8 and code 222 gives 10.
  if (partNumber.startsWith(QLatin1String("ZT5"))) return 5;
  if (ringCode <= 29) return 6;
  if (ringCode <= 49) return 7;
  if (ringCode <= 80) return 8;
  if (ringCode <= 150) return 9;
  return 10;
}

TAirGapCoefficients AirGapCoefficients(qint32 codeLength, quint8 family, const QString &partNumber,
                                       quint32 firmwareBuild) {
  // Zero coefficients remain when no row matches, as for code length 10.
  TAirGapCoefficients coefficients;
  for (const TAirGapRow &row : AirGapByCodeLength)
    if (row.CodeLength == codeLength) coefficients = row.Coefficients;
  // This family replaces the table entry outright; only code length 9 keeps a nonzero pair.
  if (family == FamilyNivUXBank2)
    coefficients = codeLength == 9 ? TAirGapCoefficients{-71.61973f, 730.0f} : TAirGapCoefficients{};
  // Applied after the family rule and changing only N, so the K from either earlier step stays.
  if (partNumber.startsWith(QLatin1String("QD115")) && !FirmwareGate::QD115NewAirGap.contains(firmwareBuild))
    coefficients.N = 695.0f;
  return coefficients;
}

TEncoderData DeriveEncoderData(const QString &partNumber, quint8 family, quint32 firmwareBuild) {
  TEncoderData data;
  // The ring code goes first because the code length and diameter are looked up from it.
  data.RingCode = RingCode(partNumber);
  data.CodeLength = CodeLength(data.RingCode, partNumber);
  data.RingDiameter = RingDiameter(data.RingCode);
  data.AirGap = AirGapCoefficients(data.CodeLength, family, partNumber, firmwareBuild);
  return data;
}

std::optional<qint32> EncoderClockMhz(const QString &partNumber) {
  // A marker at the very first character is part of the family prefix, not a clock.
  if (partNumber.indexOf(QLatin1String("R06"), 1) >= 0 || partNumber.indexOf(QLatin1String("P0"), 1) >= 0)
    return 64;
  return std::nullopt;
}

QString DravoMagnetType(const QString &partNumber) { return partNumber.mid(10, 2); }

qint32 ZtScaleNominator(const QString &partNumber) { return IntegerAt(partNumber, 6, 3, 1); }

QString RegisterHexText(quint8 value) { return QStringLiteral("0x") + HexDigits(value, 1); }

TStandardRegisterTexts StandardRegisterTexts(const TBiSS_bank &registers) {
  // Element i of the buffer is register 0x40 + i.
  constexpr int Serial = 0x44 - 0x40, DeviceId = 0x78 - 0x40, ManufacturerLow = 0x7E - 0x40,
                ManufacturerHigh = 0x7F - 0x40;
  TStandardRegisterTexts texts;
  texts.BankSelect = RegisterHexText(registers[0]);
  texts.EdsBank = RegisterHexText(registers[1]);
  texts.ProfileId = RegisterHexText(registers[2]);
  // Only 0x62 is recognised; any other identifier gets the unknown label.
  texts.ProfileName =
      registers[2] == 0x62 ? QStringLiteral("Profile BP3") : QStringLiteral("Unknown Profile");
  texts.ScdLength = RegisterHexText(registers[3]);
  texts.ScdLengthText = QStringLiteral("SCD Length = ") + QString::number(registers[3]);
  texts.SerialNumber = QStringLiteral("0x") + HexDigits(registers, Serial, 4);
  texts.DeviceId = QStringLiteral("0x") + HexDigits(registers, DeviceId, 6);
  // The hex text puts the high register first, while the quoted characters put the low register
  // first.
  texts.ManufacturerId = QStringLiteral("0x") + HexDigits(registers, ManufacturerHigh, 1) +
                         HexDigits(registers, ManufacturerLow, 1) + QStringLiteral(" = \"") +
                         QChar(registers[ManufacturerLow]) + QChar(registers[ManufacturerHigh]) + QChar('"');
  // Tested on the formatted text, so it relies on HexDigits producing upper-case digits.
  texts.IsMaker = texts.ManufacturerId.contains(QLatin1String("0x4B56"));
  texts.Manufacturer = texts.IsMaker ? QStringLiteral("KVT") : QStringLiteral("unknown");
  return texts;
}

QString IdentificationText(quint32 serialNumber, const QString &serialDecoded, const QString &firmware) {
  return QStringLiteral("Serial BiSS: 0x%1\r\nSerial decoded: %2\r\nFirmware: %3")
      .arg(HexDigits(serialNumber, 4), serialDecoded, firmware);
}

bool IsFirmwareSupported(quint32 major, quint32 minor, quint32 comm) {
  // Each number is checked on its own: 2.3.8 and 2.9.8 pass, but 2.4.7 fails because its third
  // number is below 8.
  return major == 4 || (major == 2 && minor >= 3 && comm >= 8);
}

QString UnsupportedFirmwareMessage(const QString &firmware) {
  return QStringLiteral("FW version of the encoder (") + firmware +
         QStringLiteral(") is not compatible with this software version.");
}

TFirmwareGates FirmwareGates(quint8 family, const TEncoderSignature &signature) {
  // The family's layout turns on the first three gates whatever the build; the extended serial
  // depends only on the version numbers.
  const bool bank2Layout = family == FamilyNivUXBank2;
  const quint32 build = signature.KVT_FWverSVN;
  TFirmwareGates gates;
  gates.WriteProtect = FirmwareGate::WriteProtectWrite.contains(build) || bank2Layout;
  gates.MultiturnArc = FirmwareGate::MultiturnArc.contains(build) || bank2Layout;
  gates.PersistentStatus = FirmwareGate::PersistentStatus.contains(build) || bank2Layout;
  gates.ExtendedSerial = signature.KVT_FWverMajor == 2 && signature.KVT_FWverMinor >= 5;
  return gates;
}

std::optional<quint8> ParseRegisterByte(const QString &text) {
  // Only whole numbers: a stray character in the command register's text would make
  // the encoder execute the wrong command.
  const std::optional<quint64> value = StrictNumberText(text);
  // Values above 255 are refused rather than narrowed, since 256 would otherwise become 0.
  if (!value || *value > 255) return std::nullopt;
  return static_cast<quint8>(*value);
}
