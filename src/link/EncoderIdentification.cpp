// Identification of the encoder behind the interface: which registers and banks are
// read, in which order; IdentificationDecoding decides from the bytes.

#include "link/U380_BiSS_bidirectional.h"
#include "logic/link/IdentificationDecoding.h"

namespace {

bool ReadBank(quint8 bank, quint8 address, quint8 count) {
  return WriteRegister(BankSelectRegister, bank) && ReadRegisters(address, count);
}

// Register 0x00 of the device-ID kind holds its frame lengths.
bool ReadDeviceIdKindLengths() {
  if (!WriteRegister(BankSelectRegister, 0) || !ReadRegisters(BankSelectRegister, 1) ||
      !ReadRegisters(0x00, 4))
    return false;
  if (!DecodeDeviceIdLengths(RegisterBuffer[0], SingleturnBits, MultiturnBits)) return false;
  EdsDataLength = quint8(SingleturnBits + MultiturnBits);
  EncoderSignature.SCD_DataLength = EdsDataLength;
  return true;
}

// Families 2, 4 and 5: serial text, version words in bank 0, extended serial in bank 1.
bool ReadVersionBlock(const TBiSS_bank &fixed) {
  TEncoderSignature &signature = EncoderSignature;
  signature.KVT_Serial = FixedSerialText(fixed);
  bool complete = false;
  if (ReadBank(0, 0x2F, 8)) {
    if (UsesOlderVersionLayout(EncoderFamily, RegisterBuffer)) {
      EncoderFamily = FamilyNivUXv1;
      ReadRegisters(0x33, 8);
    }
    DecodeVersionWords(RegisterBuffer, signature);
    complete = true;
  }
  if (signature.KVT_FWverMinor >= 5 && ReadBank(1, 0x00, 16))
    signature.KVT_ExtendedSerial = ExtendedSerialText(RegisterBuffer);
  return complete;
}

// Family 3: the whole identification block in bank 2, guarded by a checksum byte.
bool ReadBank2Block(bool &checksumFailed) {
  if (!ReadBank(2, 0x00, 64)) return false;
  if (!DecodeBank2Block(RegisterBuffer, EncoderSignature)) {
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
  const TBiSS_bank fixed = RegisterBuffer;
  if (!DecodeFixedRegisters(fixed, signature, EncoderFamily)) return ReadDeviceIdKindLengths();

  bool result = false;
  if (EncoderFamily == FamilyNivUX || EncoderFamily == FamilyDravo || EncoderFamily == FamilyZT)
    result = ReadVersionBlock(fixed);
  if (EncoderFamily == FamilyNivUXBank2) {
    bool checksumFailed = false;
    result = ReadBank2Block(checksumFailed);
    if (checksumFailed) return false;
  }
  if (signature.KVT_Serial.size() > 8) signature.KVT_SerialDecoded.clear();
  return result;
}
