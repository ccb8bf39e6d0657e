#pragma once

// The user-memory tools without a window: one byte read or written and saved, all
// user banks to a file and back, and the destructive write-and-verify test. The
// "User mem" page shows what they return; a production command line calls the same
// functions. Each takes the user banks as they were when it started, so a data-sheet
// read meanwhile cannot move its range.

#include "link/EncoderCommands.h"
#include "logic/tools/UserMemory.h"
#include "logic/tools/UserMemoryFile.h"
#include "operations/config/ConfigurationOperations.h"
#include "operations/tools/BankOperations.h"

#include <QList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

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

// What a load lends: the pause after the save, the restart after a failure, and the
// steps it shows.
struct TUserMemoryLoadSteps {
  TRestartSteps Restart;
  TBankPassStarting BankReading;  // before a bank is read (before the writes, and after the save)
  TBankPassStarting BankWriting;  // before a bank is written
  std::function<void()> Saving;   // every bank was written; the save begins
};

enum class TUserLoadEnd {
  Saved,            // every bank written and saved, and read back (Differences)
  ReadFailed,       // a bank could not be read before the writes; nothing was written
  WriteFailed,      // a bank select or block write failed; nothing saved, restarted
  SaveNotSent,      // every bank written, the save refused or not sent; restarted
  SaveUnconfirmed,  // every bank written, the save sent and its reply missing
  ReadBackFailed,   // written and saved, but the read-back failed (CommErrorText)
};

// A byte that read back other than it was written.
struct TByteDifference {
  int Bank = 0;
  int Address = 0;
  quint8 Written = 0;
  quint8 Read = 0;
};

struct TUserMemoryLoad {
  TUserLoadEnd End = TUserLoadEnd::Saved;
  QList<int> Written;      // the banks selected and written, in order
  QList<int> NotWritten;   // the banks the file names that were not (the one that failed among them)
  QString Reason;          // CommErrorText of the failure
  bool Restarted = false;  // after a failure: the restart reached the interface
  std::vector<TByteDifference> Differences;
};

// Loads the banks of a checked file: first reads each bank the file names only in part,
// so the bytes it does not name keep their values; then writes each bank, once and in
// ascending order, with one block write; then saves user memory, waits 500 ms for the
// save and reads every bank back against what was written. A failed write stops the
// writing: nothing is saved and the encoder is restarted, so it runs its saved user
// memory again; so is it after a save the encoder refused or never got.
TUserMemoryLoad LoadUserMemory(const std::map<quint16, TUserBankImage> &banks,
                               const TUserMemoryLoadSteps &steps);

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
