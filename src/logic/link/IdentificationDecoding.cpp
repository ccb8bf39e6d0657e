/*
 * Decodes the identification fields of an encoder from register bytes into a TEncoderSignature and
 * decides the encoder family. The private helpers read big-endian words, Latin-1 texts and the
 * base-36 serial. The public functions each handle one read of the identification sequence. The
 * family is passed by reference and only overwritten where a field decides it.
 */
#include "logic/link/IdentificationDecoding.h"

#include "logic/TextHelpers.h"

namespace {

constexpr quint64 DeviceIdKindId = 0x56583237C0C3;  // "VX27", 0xC0, 0xC3

// Elements first .. first + count - 1, most significant first.
quint64 Word(const TBiSS_bank &bytes, int first, int count) {
  quint64 value = 0;
  // The bytes are shifted in most significant first, so bytes 0x12 and 0x34 give 0x1234. A count
  // of up to 8 fits the 64-bit result.
  for (int index = first; index < first + count; ++index) value = (value << 8) | bytes[index];
  return value;
}

QString Text(const TBiSS_bank &bytes, int first, int count) {
  // count bytes are read from first as Latin-1 characters before StripSpaces is applied.
  return StripSpaces(QString::fromLatin1(reinterpret_cast<const char *>(bytes.data()) + first, count));
}

// The result is always six digits, zero-padded, and only the six lowest base-36 digits are kept.
// For example, 37 gives "000011".
QString Base36(quint32 number) {
  QString text(6, QChar('0'));
  for (int position = 5; position >= 0; --position) {
    const int digit = number % 36;
    text[position] = QChar(digit < 10 ? '0' + digit : 'A' + digit - 10);
    number /= 36;
  }
  return text;
}

// Major, minor and comm as 16-bit words from first on, then the build in buildBytes.
void DecodeVersion(const TBiSS_bank &bytes, int first, int buildBytes, TEncoderSignature &signature) {
  // The four words sit back to back: major, minor and comm take two bytes each from first, and the
  // build follows at first + 6. Bank 2 uses first 40 with a four-byte build, so its build ends at
  // byte 49.
  signature.KVT_FWverMajor = quint32(Word(bytes, first, 2));
  signature.KVT_FWverMinor = quint32(Word(bytes, first + 2, 2));
  signature.KVT_FWverComm = quint32(Word(bytes, first + 4, 2));
  signature.KVT_FWverSVN = quint32(Word(bytes, first + 6, buildBytes));
}

QString VersionText(const TEncoderSignature &signature) {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(signature.KVT_FWverMajor)
      .arg(signature.KVT_FWverMinor)
      .arg(signature.KVT_FWverComm)
      .arg(signature.KVT_FWverSVN);
}

// The prefixes are tested in order and the first match wins. With no match the family is left
// unchanged.
void DecideFamilyByPartNumber(const QString &partNumber, quint8 &family) {
  if (partNumber.startsWith(QLatin1String("QD")))
    family = FamilyNivUX;
  else if (partNumber.startsWith(QLatin1String("KX")))
    family = FamilyDravo;
  else if (partNumber.startsWith(QLatin1String("ZT")))
    family = FamilyZT;
}

}  // namespace

// The device-ID and manufacturer-ID bytes are elements 56-63, registers 0x78-0x7F.
bool DecodeFixedRegisters(const TBiSS_bank &fixed, TEncoderSignature &signature, quint8 &family) {
  // Element i is register 0x40 + i.
  signature.DeviceID = Word(fixed, 56, 6);
  signature.ManufacturerID = quint16(Word(fixed, 62, 2));
  // The device-ID kind returns before any other field is written, so those fields keep their
  // earlier values.
  if (signature.DeviceID == DeviceIdKindId) {
    family = FamilyDeviceId;
    return false;
  }
  signature.EDS_Common_bank_num = fixed[1];
  signature.Profile = fixed[2];
  signature.SCD_DataLength = fixed[3];
  signature.SerialNumber = quint32(Word(fixed, 4, 4));
  signature.KVT_SerialDecoded = Base36(signature.SerialNumber);
  // Element 55 is register 0x77.
  signature.KVT_FWverMajor = fixed[55];
  if (signature.KVT_FWverMajor == 4) family = FamilyNivUXBank2;
  signature.KVT_PartNumber = Text(fixed, 36, 21);
  // The part-number prefix is decided after the major-version check, so a matching prefix
  // overrides family 3.
  DecideFamilyByPartNumber(signature.KVT_PartNumber, family);
  return true;
}

// For example, register 0x44 has singleturn code 4, which gives 12 bits, and multiturn code 2,
// which gives 12 bits.
bool DecodeDeviceIdLengths(quint8 register0, quint8 &singleturnBits, quint8 &multiturnBits) {
  // Singleturn length code in bits 0-4, multiturn length code in bits 5-6.
  const int singleturnCode = register0 & 0x1F;
  // Codes 3..13 map to 13..3 singleturn bits.
  if (singleturnCode < 3 || singleturnCode > 13) return false;
  static constexpr quint8 MultiturnLengths[] = {0, 8, 12, 24};
  singleturnBits = quint8(16 - singleturnCode);
  multiturnBits = MultiturnLengths[(register0 >> 5) & 0x3];
  return true;
}

QString FixedSerialText(const TBiSS_bank &fixed) { return Text(fixed, 28, 8); }

bool UsesOlderVersionLayout(quint8 family, const TBiSS_bank &words) {
  // The first two bytes form the version word. Every family other than FamilyNivUX gives false.
  return family == FamilyNivUX && Word(words, 0, 2) != 2;
}

void DecodeVersionWords(const TBiSS_bank &words, TEncoderSignature &signature) {
  DecodeVersion(words, 0, 2, signature);
  signature.KVT_FWverStr = VersionText(signature);
}

QString ExtendedSerialText(const TBiSS_bank &bank1) { return Text(bank1, 0, 16); }

bool DecodeBank2Block(const TBiSS_bank &bank2, TEncoderSignature &signature) {
  signature.KVT_Serial = Text(bank2, 0, 16);
  signature.KVT_PartNumber = Text(bank2, 20, 20);
  DecodeVersion(bank2, 40, 4, signature);
  signature.KVT_FWverHash = quint32(Word(bank2, 50, 4));
  // The hash is appended as eight upper-case hex digits. For example, versions 1, 2, 3, 45 with
  // hash 0xab give "1.2.3.45.000000AB".
  signature.KVT_FWverStr = VersionText(signature) +
                           QStringLiteral(".%1").arg(signature.KVT_FWverHash, 8, 16, QChar('0')).toUpper();
  quint8 sum = 0;
  // The quint8 cast wraps the sum modulo 256. The fields above are filled even when the checksum
  // fails.
  for (int index = 0; index < 63; ++index) sum = quint8(sum + bank2[index]);
  return sum == bank2[63];
}
