/*
 * Fills a TConnectedEncoder from the encoder on the line. ReadEncoderIdentity clears the module's
 * identity and data-sheet values, reads the standard registers 0x40-0x7F and, for the maker's
 * encoders, the identification block. ReadEncoderDataSheet then reads the data sheet from the bank
 * those registers name. Before each of their returns, TakeIdentity or TakeDataSheetResults copies
 * the module values into the encoder. IdentifyConnectedEncoder runs both steps in that order,
 * calling the front end's callbacks between them.
 */
#include "operations/tools/IdentificationOperations.h"

#include "link/U380_BiSS_bidirectional.h"

namespace {

constexpr quint8 ProfileIdRegister = 0x42;

// The module's data-sheet results and frame lengths, as the encoder's picture.
void TakeDataSheetResults(TConnectedEncoder &encoder) {
  encoder.EdsDataLength = EdsDataLength;
  encoder.EdsProfileBank = EdsProfileBank;
  encoder.UserBankStart = UserBankStart;
  encoder.UserBankEnd = UserBankEnd;
  encoder.EdsCommonChecksumOk = EdsCommonChecksumOk;
  encoder.EdsProfileChecksumOk = EdsProfileChecksumOk;
  encoder.MultiturnBits = MultiturnBits;
  encoder.SingleturnBits = SingleturnBits;
}

void TakeIdentity(TConnectedEncoder &encoder) {
  encoder.Family = EncoderFamily;
  encoder.Signature = EncoderSignature;
  TakeDataSheetResults(encoder);
}

}  // namespace

TEncoderIdentity TConnectedEncoder::Identity() const {
  const TStandardRegisterTexts texts = StandardRegisterTexts(StandardRegisters);
  return {.Serial = Signature.KVT_Serial,
          .PartNumber = Signature.KVT_PartNumber,
          .SerialNumber = Signature.SerialNumber,
          .DeviceId = texts.DeviceId,
          .ManufacturerId = texts.ManufacturerId};
}

bool TConnectedEncoder::SameEncoderAs(const TConnectedEncoder &other) const {
  // Both must be the maker's encoders with a serial text read, so two encoders whose
  // identification failed never count as the same.
  return IsMaker && other.IsMaker && !Signature.KVT_Serial.isEmpty() && Family == other.Family &&
         Signature.KVT_Serial == other.Signature.KVT_Serial &&
         Signature.KVT_PartNumber == other.Signature.KVT_PartNumber &&
         Signature.SerialNumber == other.Signature.SerialNumber;
}

TEncoderPresence CheckEncoderPresence() {
  if (!ReadRegisters(ProfileIdRegister, 1)) return TEncoderPresence::Failed;
  // A successful read of 0 means no encoder answers; any other value means one does.
  return RegisterBuffer[0] != 0 ? TEncoderPresence::Answers : TEncoderPresence::Silent;
}

TIdentityRead ReadEncoderIdentity(TConnectedEncoder &encoder) {
  // Clearing first means a failed register read leaves the common bank as NoBank. A data-sheet
  // read after it then stops at NoDataSheet without an exchange.
  EncoderSignature.EDS_Common_bank_num = NoBank;
  ResetDataSheetResults();
  EncoderSignature.KVT_Serial.clear();
  EncoderSignature.KVT_PartNumber.clear();
  EncoderSignature.KVT_SerialDecoded.clear();
  EncoderSignature.KVT_ExtendedSerial.clear();
  EncoderFamily = FamilyUnknown;
  encoder.IsMaker = false;
  encoder.DataSheet = TDataSheetOutcome::NoDataSheet;
  encoder.DataSheetBanks = {};

  if (!ReadRegisters(0x40, 64)) {
    TakeIdentity(encoder);
    return TIdentityRead::Failed;
  }
  encoder.StandardRegisters = RegisterBuffer;
  // The buffer starts at register 0x40, so register 0x41, the common-part bank, is index 1, and
  // 0x43 is index 3.
  EncoderSignature.EDS_Common_bank_num = RegisterBuffer[0x41 - 0x40];
  EncoderSignature.SCD_DataLength = RegisterBuffer[0x43 - 0x40];
  encoder.IsMaker = StandardRegisterTexts(encoder.StandardRegisters).IsMaker;
  // A foreign encoder keeps what the last one's part number told.
  if (!encoder.IsMaker) {
    TakeIdentity(encoder);
    return TIdentityRead::Foreign;
  }

  const bool read = ReadEncoderSignature();
  TakeIdentity(encoder);
  if (!read) return TIdentityRead::SignatureFailed;
  const TEncoderSignature &signature = encoder.Signature;
  encoder.Derived = DeriveEncoderData(signature.KVT_PartNumber, encoder.Family, signature.KVT_FWverSVN);
  encoder.ClockMhz = EncoderClockMhz(signature.KVT_PartNumber);
  return TIdentityRead::Identified;
}

TDataSheetOutcome ReadEncoderDataSheet(TConnectedEncoder &encoder, const TCommonPartArrived &commonArrived) {
  encoder.DataSheet = ReadDataSheet(EncoderSignature.EDS_Common_bank_num, encoder.ProfileIsBP3(),
                                    encoder.DataSheetBanks, commonArrived);
  TakeDataSheetResults(encoder);
  return encoder.DataSheet;
}

TIdentityRead IdentifyConnectedEncoder(TConnectedEncoder &encoder, const TIdentifySteps &steps) {
  const TIdentityRead read = ReadEncoderIdentity(encoder);
  if (steps.IdentityRead) steps.IdentityRead(read);
  // This runs after every identity outcome. After Failed, the common bank is NoBank, so the
  // data-sheet read ends at once. The module's EncoderFamily decides this, not encoder.Family.
  if (EncoderFamily != FamilyDeviceId) ReadEncoderDataSheet(encoder, steps.CommonPartArrived);
  return read;
}
