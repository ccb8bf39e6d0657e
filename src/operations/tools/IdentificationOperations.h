#pragma once

// Identifying the encoder behind the interface, without a window: whether one answers,
// its standard registers and, for the maker's encoders, the identification block, and
// then its electronic data sheet. The result is one value, TConnectedEncoder, that the
// window's pages and the command line read; nothing later reads it back from a control.

#include "logic/EncoderTypes.h"
#include "logic/tools/EncoderData.h"
#include "logic/tools/EncoderIdentity.h"
#include "operations/tools/DataSheetOperations.h"

#include <functional>
#include <optional>

struct TConnectedEncoder {
  TBiSS_bank StandardRegisters{};  // 0x40-0x7F as the identification read them
  bool IsMaker = false;            // the maker's manufacturer ID: the identification block was read
  quint8 Family = FamilyUnknown;
  TEncoderSignature Signature;
  // Derived from the maker's part number (the defaults for any other encoder).
  TEncoderData Derived;
  std::optional<qint32> ClockMhz;

  // The data sheet, when it was read.
  TDataSheetOutcome DataSheet = TDataSheetOutcome::NoDataSheet;
  TDataSheetRead DataSheetBanks;
  quint8 EdsDataLength = 0;
  quint16 EdsProfileBank = NoBank;
  quint16 UserBankStart = NoBank;
  quint16 UserBankEnd = NoBank;
  bool EdsCommonChecksumOk = false;
  bool EdsProfileChecksumOk = false;

  // The frame lengths the position is decoded with.
  quint8 MultiturnBits = 0;
  quint8 SingleturnBits = 0;

  // Register 0x42 names the BiSS profile BP3: the data sheet has a profile part.
  bool ProfileIsBP3() const { return StandardRegisters[0x42 - 0x40] == 0x62; }
  // The encoder as line 1 of the program's CSV files names it.
  TEncoderIdentity Identity() const;
  // Whether both are the same maker's encoder, identified: the same family, part
  // number and serial numbers (the maker's text and the BiSS one).
  bool SameEncoderAs(const TConnectedEncoder &other) const;
};

// Register 0x42 reads other than 0 while an encoder answers on the line.
enum class TEncoderPresence {
  Answers,
  Silent,  // the read succeeded and gave 0: no encoder
  Failed,  // the read failed (CommErrorText says why)
};
TEncoderPresence CheckEncoderPresence();

enum class TIdentityRead {
  Failed,           // the standard registers could not be read (CommErrorText says why)
  Foreign,          // another maker's encoder: its standard registers only
  SignatureFailed,  // the maker's encoder, whose identification block could not be read
  Identified,       // the maker's encoder, identified
};

// The read of the "Direct registers" page: the standard registers 0x40-0x7F and, for
// the maker's encoders, the identification block (family, serial and part texts,
// firmware) and what the part number tells. Starts by forgetting the last data-sheet
// results and the last encoder's texts; leaves the module's EncoderSignature and
// EncoderFamily set, and encoder a picture of them.
TIdentityRead ReadEncoderIdentity(TConnectedEncoder &encoder);

// The data-sheet read for the identified encoder (ReadDataSheet from the bank it
// names); encoder takes its results and the frame lengths.
TDataSheetOutcome ReadEncoderDataSheet(TConnectedEncoder &encoder,
                                       const TCommonPartArrived &commonArrived = {});

// What a front end shows while the identification runs.
struct TIdentifySteps {
  // After the standard registers and the identification block, before the data sheet.
  std::function<void(TIdentityRead read)> IdentityRead;
  TCommonPartArrived CommonPartArrived;
};

// The identification of a newly answering encoder: ReadEncoderIdentity, then the data
// sheet unless the encoder is of the device-ID kind (which has none). Returns the
// identity read's outcome; encoder.DataSheet tells how far the data sheet came.
TIdentityRead IdentifyConnectedEncoder(TConnectedEncoder &encoder, const TIdentifySteps &steps = {});
