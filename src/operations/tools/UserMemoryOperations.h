#pragma once

// The user-memory tools without a window: one byte read or written and saved, all
// user banks to a file and back, and the destructive write-and-verify test. The
// "User mem" page shows what they return; a production command line calls the same
// functions. Each takes the user banks as they were when it started, so a data-sheet
// read meanwhile cannot move its range.

#include "link/EncoderCommands.h"
#include "logic/tools/UserMemory.h"
#include "operations/tools/BankOperations.h"

#include <QList>
#include <functional>
#include <map>
#include <optional>

class QIODevice;

// Selects bank and reads the register at address into value.
bool ReadUserByte(quint8 bank, quint8 address, quint8 &value);

// Selects bank, writes value to the register at address and saves user memory; after
// 500 ms for the save, reads the register back into readBack when verify is set.
// False at the first failed exchange (CommErrorText says why).
bool WriteUserByte(quint8 bank, quint8 address, quint8 value, bool verify, std::optional<quint8> &readBack);

// Writes the data lines of the user-memory file: 64 lines per bank, first to last.
// A failed selection, read or file write stops it. The header lines are the caller's.
TBankExport SaveUserBanks(const TUserBanks &banks, QIODevice &file,
                          const TBankPassStarting &bankStarting = {});

struct TUserBanksWrite {
  QString Errors;           // one line per problem, each ending in "\r\n"
  QList<int> Written;       // the banks selected and written, in order
  bool CommFailed = false;  // an exchange failed (CommErrorText)
};

// Writes each image to its bank, once and in ascending order, then saves user memory
// (key and command whatever the key write did) and waits 500 ms for the save. A failed
// selection or block write stops the writing; that bank is tried once more, and the
// save follows in every case. bankStarting is told each bank before it is written.
TUserBanksWrite WriteUserBanks(const std::map<quint16, TBiSS_bank> &images,
                               const TBankPassStarting &bankStarting = {});

// Told where the test is; returns false to stop it at once (the application closes).
using TUserTestStep = std::function<bool(const TUserTestProgress &progress)>;

enum class TUserTestOutcome {
  Passed,   // both runs read back what was written; every user bank now holds zeros
  Failed,   // an exchange failed or a byte differed; CommErrorText says which
  Stopped,  // step asked to stop
};

// Two runs over every user bank: write a pattern (random bytes 0 to 254 from
// randomByte, then zeros), save user memory, restart the encoder through supply and
// read every bank back against the pattern. Each bank access selects its bank first.
TUserTestOutcome TestUserMemory(const TUserBanks &banks, const std::function<quint8()> &randomByte,
                                const TSupplySwitch &supply, const TUserTestStep &step);
