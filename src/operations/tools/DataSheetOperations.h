#pragma once

// The data-sheet read without a window: which banks it selects and reads, in which
// order, and where it stops. The EDS page shows what it returns; any other front end
// (a production command line) calls the same function.

#include "link/U380_BiSS_bidirectional.h"

#include <functional>

enum class TDataSheetOutcome {
  NoDataSheet,         // the encoder names no common-part bank; nothing was read
  Failed,              // an exchange failed; CommErrorText says why
  ProfileNotBP3,       // the common part was read; the profile is not in BP3 format
  ProfileBankInvalid,  // the common part was read; it names no bank that can hold the profile
  Complete,            // both parts were read
};

struct TDataSheetRead {
  TBiSS_bank Common{};
  TBiSS_bank Profile{};
};

// Reports the common part as soon as it has arrived, before the profile is read.
using TCommonPartArrived = std::function<void(const TBiSS_bank &common)>;

// Reads the common part from commonBank and, when the encoder reports profile BP3
// (profileIsBP3) and the common part names a bank that can hold it, the profile.
// Starts by forgetting the last results and leaves the new ones in the module values
// (EdsProfileBank, UserBankStart, UserBankEnd, EdsDataLength, both checksum flags).
// The frame lengths (MultiturnBits, SingleturnBits) change only with a complete read:
// a read that stops early keeps the lengths in use, so the position is never decoded
// from a frame of 0 bits.
TDataSheetOutcome ReadDataSheet(quint16 commonBank, bool profileIsBP3, TDataSheetRead &read,
                                const TCommonPartArrived &commonArrived = {});
