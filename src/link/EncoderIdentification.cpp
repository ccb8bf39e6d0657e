// Identification of the encoder behind the interface: the BiSS identification
// registers, the maker's identification block and the encoder family.

#include "link/U380_BiSS_bidirectional.h"

#include "link/TextHelpers.h"

namespace {

constexpr quint64 DeviceIdKindId = 0x56583237C0C3;  // "VX27", 0xC0, 0xC3
constexpr quint8 BankSelect = 0x40;

// RegisterBuffer elements first .. first + count - 1, most significant first.
quint64 BufferWord(int first, int count) {
  quint64 value = 0;
  for (int index = first; index < first + count; ++index) value = (value << 8) | RegisterBuffer[index];
  return value;
}

QString BufferText(int first, int count) {
  return StripSpaces(
      QString::fromLatin1(reinterpret_cast<const char *>(RegisterBuffer.data()) + first, count));
}

bool ReadBank(quint8 bank, quint8 address, quint8 count) {
  return WriteRegister(BankSelect, bank) && ReadRegisters(address, count);
}

QString Base36(quint32 number) {
  QString text(6, QChar('0'));
  for (int position = 5; position >= 0; --position) {
    const int digit = number % 36;
    text[position] = QChar(digit < 10 ? '0' + digit : 'A' + digit - 10);
    number /= 36;
  }
  return text;
}

// Register 0x00 of the device-ID kind: singleturn length code in bits 0-4,
// multiturn length code in bits 5-6.
bool ReadDeviceIdKindLengths() {
  if (!WriteRegister(BankSelect, 0) || !ReadRegisters(BankSelect, 1) || !ReadRegisters(0x00, 4)) return false;
  const quint8 lengths = RegisterBuffer[0];
  const int singleturnCode = lengths & 0x1F;
  if (singleturnCode < 3 || singleturnCode > 13) return false;
  static constexpr quint8 MultiturnLengths[] = {0, 8, 12, 24};
  SingleturnBits = quint8(16 - singleturnCode);
  MultiturnBits = MultiturnLengths[(lengths >> 5) & 0x3];
  EdsDataLength = quint8(SingleturnBits + MultiturnBits);
  EncoderSignature.SCD_DataLength = EdsDataLength;
  return true;
}

void DecideFamilyByPartNumber() {
  const QString &partNumber = EncoderSignature.KVT_PartNumber;
  if (partNumber.startsWith(QLatin1String("QD")))
    EncoderFamily = FamilyNivUX;
  else if (partNumber.startsWith(QLatin1String("KX")))
    EncoderFamily = FamilyDravo;
  else if (partNumber.startsWith(QLatin1String("ZT")))
    EncoderFamily = FamilyZT;
}

// Families 1, 2, 4 and 5: serial text, version words in bank 0, extended serial in bank 1.
bool ReadVersionBlock() {
  TEncoderSignature &signature = EncoderSignature;
  signature.KVT_Serial = BufferText(28, 8);
  bool complete = false;
  if (ReadBank(0, 0x2F, 8)) {
    if (EncoderFamily == FamilyNivUX && BufferWord(0, 2) != 2) {
      EncoderFamily = FamilyNivUXv1;
      ReadRegisters(0x33, 8);
    }
    signature.KVT_FWverMajor = quint32(BufferWord(0, 2));
    signature.KVT_FWverMinor = quint32(BufferWord(2, 2));
    signature.KVT_FWverComm = quint32(BufferWord(4, 2));
    signature.KVT_FWverSVN = quint32(BufferWord(6, 2));
    signature.KVT_FWverStr = QStringLiteral("%1.%2.%3.%4")
                                 .arg(signature.KVT_FWverMajor)
                                 .arg(signature.KVT_FWverMinor)
                                 .arg(signature.KVT_FWverComm)
                                 .arg(signature.KVT_FWverSVN);
    complete = true;
  }
  if (signature.KVT_FWverMinor >= 5 && ReadBank(1, 0x00, 16))
    signature.KVT_ExtendedSerial = BufferText(0, 16);
  return complete;
}

// Family 3: the whole identification block in bank 2, guarded by a checksum byte.
bool ReadBank2Block(bool &checksumFailed) {
  if (!ReadBank(2, 0x00, 64)) return false;
  TEncoderSignature &signature = EncoderSignature;
  signature.KVT_Serial = BufferText(0, 16);
  signature.KVT_PartNumber = BufferText(20, 20);
  signature.KVT_FWverMajor = quint32(BufferWord(40, 2));
  signature.KVT_FWverMinor = quint32(BufferWord(42, 2));
  signature.KVT_FWverComm = quint32(BufferWord(44, 2));
  signature.KVT_FWverSVN = quint32(BufferWord(46, 4));
  signature.KVT_FWverHash = quint32(BufferWord(50, 4));
  signature.KVT_FWverStr = QStringLiteral("%1.%2.%3.%4.%5")
                               .arg(signature.KVT_FWverMajor)
                               .arg(signature.KVT_FWverMinor)
                               .arg(signature.KVT_FWverComm)
                               .arg(signature.KVT_FWverSVN)
                               .arg(signature.KVT_FWverHash, 8, 16, QChar('0'))
                               .toUpper();
  quint8 sum = 0;
  for (int index = 0; index < 63; ++index) sum = quint8(sum + RegisterBuffer[index]);
  if (sum != RegisterBuffer[63]) {
    CommErrorText += QLatin1String("; Encoder signature Checksum failed");
    checksumFailed = true;
    return false;
  }
  return true;
}

}  // namespace

bool ReadEncoderSignature() {
  TEncoderSignature &signature = EncoderSignature;
  const quint32 keptHash = signature.KVT_FWverHash;
  signature = TEncoderSignature{};
  signature.KVT_FWverHash = keptHash;

  if (!ReadRegisters(0x40, 64)) return false;
  signature.DeviceID = BufferWord(56, 6);
  signature.ManufacturerID = quint16(BufferWord(62, 2));

  if (signature.DeviceID == DeviceIdKindId) {
    EncoderFamily = FamilyDeviceId;
    return ReadDeviceIdKindLengths();
  }

  signature.EDS_Common_bank_num = RegisterBuffer[1];
  signature.Profile = RegisterBuffer[2];
  signature.SCD_DataLength = RegisterBuffer[3];
  signature.SerialNumber = quint32(BufferWord(4, 4));
  signature.KVT_SerialDecoded = Base36(signature.SerialNumber);
  signature.KVT_FWverMajor = RegisterBuffer[55];
  if (signature.KVT_FWverMajor == 4) EncoderFamily = FamilyNivUXBank2;
  signature.KVT_PartNumber = BufferText(36, 21);
  DecideFamilyByPartNumber();

  bool result = false;
  if (EncoderFamily == FamilyNivUX || EncoderFamily == FamilyDravo || EncoderFamily == FamilyZT)
    result = ReadVersionBlock();
  if (EncoderFamily == FamilyNivUXBank2) {
    bool checksumFailed = false;
    result = ReadBank2Block(checksumFailed);
    if (checksumFailed) return false;
  }
  if (signature.KVT_Serial.size() > 8) signature.KVT_SerialDecoded.clear();
  return result;
}
