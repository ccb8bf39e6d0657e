/*
 * Reads the data sheet's common part, then its profile part, publishing each part's fields in
 * module values as the part arrives. The frame lengths are taken only once the profile part has
 * been read.
 */
#include "operations/tools/DataSheetOperations.h"

#include "link/EncoderCommands.h"
#include "logic/tools/EdsDecoder.h"

TDataSheetOutcome ReadDataSheet(quint16 commonBank, bool profileIsBP3, TDataSheetRead &read,
                                const TCommonPartArrived &commonArrived) {
  ResetDataSheetResults();
  // With no common bank named nothing is read, but the earlier results have already been reset.
  if (commonBank == NoBank) return TDataSheetOutcome::NoDataSheet;

  if (!ReadBank(static_cast<quint8>(commonBank), read.Common)) return TDataSheetOutcome::Failed;
  const TBiSS_bank &common = read.Common;
  EdsCommonChecksumOk = EdsChecksumOk(common);
  EdsProfileBank = common[20];
  EdsDataLength = common[21];
  UserBankStart = common[2];
  UserBankEnd = common[3];
  // The callback runs before the BP3 and profile-bank checks, so a front end gets the common part
  // even when the profile is not read.
  if (commonArrived) commonArrived(common);

  if (!profileIsBP3) return TDataSheetOutcome::ProfileNotBP3;
  if (!EdsProfileBankValid(EdsProfileBank, commonBank)) return TDataSheetOutcome::ProfileBankInvalid;

  if (!ReadBank(static_cast<quint8>(EdsProfileBank), read.Profile)) return TDataSheetOutcome::Failed;
  EdsProfileChecksumOk = EdsChecksumOk(read.Profile);
  MultiturnBits = read.Profile[10];
  SingleturnBits = EdsSingleturnBits(read.Profile);
  return TDataSheetOutcome::Complete;
}
