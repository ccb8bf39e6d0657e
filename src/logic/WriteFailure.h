#pragma once

// The message of a write to the encoder that failed: what reached the encoder, what
// did not, and the state the encoder is left in, so the user knows what to do next.
// Every tool that writes words its failures through this one text.

#include <QString>
#include <QStringList>

// The state a failed write leaves the encoder in.
enum class TEncoderLeft {
  Unchanged,        // nothing was written
  Restarted,        // restarted, so it runs what its non-volatile memory held before
  NotRestarted,     // registers changed in RAM; the restart did not reach the interface
  SaveUnconfirmed,  // the command went out, its reply is missing: it may not have been carried out
  NotSaved,         // the new values are in RAM only; the save was refused or not sent
  Saved,            // the new values were saved; a later step failed
};

struct TWriteFailure {
  QString Operation;    // "Loading the user memory"
  QString Reason;       // the link's words (CommErrorText), or the check that failed
  QStringList Written;  // in the user's words ("bank 40", "the position offset")
  QStringList NotWritten;
  TEncoderLeft Left = TEncoderLeft::Unchanged;
  QString SavedData = QStringLiteral("saved data");  // what a restarted encoder runs
  // What may not have happened when a command went out unconfirmed.
  QString Unconfirmed = QStringLiteral("the new values may not have been saved");
};

// "<Operation> failed: <reason>" and one line each for what was written, what was not,
// and the encoder's state.
QString WriteFailureText(const TWriteFailure &failure);

// Register banks in the user's words, in the order given: "bank 48", "banks 48 to 55",
// "banks 8, 9, 12 to 15" (a run of three or more as its ends); empty for none.
QString BanksText(const QList<int> &banks);
