#pragma once

// The bank viewer and the export of every bank without a window: which registers they
// select and read, how a bank the encoder does not have shows, and where an export
// stops. The "BiSS Banks" page shows what they return; a production command line calls
// the same functions.

#include "link/U380_BiSS_bidirectional.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;

enum class TBankReadOutcome {
  Read,     // the bank's 64 registers arrived
  Refused,  // the encoder kept another bank selected; nothing was read
  Failed,   // an exchange failed; CommErrorText says why
};

// Selects bank, reads the bank select register back and, when the encoder did select
// that bank, reads its 64 registers into bytes. selected is the bank read back.
TBankReadOutcome ReadBankChecked(quint8 bank, TBiSS_bank &bytes, quint8 &selected);

// The banks an export tries: 0 to 127, after the upper registers with bank 0 selected.
inline constexpr int ExportedBankCount = 128;

struct TBankExport {
  QString Errors;                // one line per problem, each ending in "\r\n"
  bool CommFailed = false;       // an exchange failed (CommErrorText); the encoder may be gone
  QList<int> Missing;            // banks whose registers could not be read: the file lacks them
  std::optional<int> StoppedAt;  // the bank an exchange failed at, which stopped the file there
};

// Told the bank the export reads next, before it selects it.
using TBankPassStarting = std::function<void(int bank)>;

// Writes the 64 data lines of bank (addresses from base) to file; false, with a line
// in errors, when the file does not take them.
bool WriteBankLines(QIODevice &file, int bank, int base, const TBiSS_bank &bytes, QString &errors);

// Writes the data lines of the all-banks file to file: registers 64-127 as bank 0
// shows them, then registers 0-63 of every bank from 0 upward until the encoder
// refuses a bank (the line naming the bank it kept ends the file) or bank 127 was
// read. A failed selection or a failed file write stops the export; a bank whose
// registers could not be read is left out and named in the errors, and the export
// goes on. The header lines are the caller's.
TBankExport ExportAllBanks(QIODevice &file, const TBankPassStarting &passStarting = {});
