#pragma once

// The configuration write as every front end runs it: the values are checked before
// the first register is written, a value that would lock the encoder for good needs
// the front end's approval (the window asks, the command line wants a flag), then
// WriteConfigurationRegisters writes, saves and restarts, and what the encoder holds
// after the restart is read and compared with what was written.

#include "logic/config/ConfigFields.h"
#include "operations/config/ConfigurationOperations.h"

#include <QList>
#include <functional>

struct TConfigWriteSteps {
  // The front end's last word on values that are about to be written; locks tells that
  // their write-protect value would lock the encoder. False writes nothing.
  std::function<bool(const TConfigValues &values, bool locks)> Approve;
  TRestartSteps Restart;
  // The read after the restart, with what a front end shows of it; by default the
  // plain read.
  std::function<bool(TConfiguration &config)> ReadBack;
};

enum class TConfigWriteEnd {
  Done,            // written, saved, restarted, and read back as written
  Refused,         // the values failed their checks (Refusal); nothing written
  NotApproved,     // the front end did not approve; nothing written
  WriteFailed,     // the write or its save failed (Write says how far; CommErrorText)
  ReadBackFailed,  // written, saved and restarted; the read that follows failed (CommErrorText)
  Differs,         // the encoder holds other values than written (Differing)
};

struct TConfigWriteResult {
  TConfigWriteEnd End = TConfigWriteEnd::Done;
  QString Refusal;
  TConfigValues Values;  // what was to be written
  TChangeOutcome Write = TChangeOutcome::NothingChanged;
  TConfiguration ReadBack;
  QList<TConfigField> Differing;  // the fields whose read-back is not their value
};

// Parses the fields' texts (ParseConfigurationTexts: an empty text leaves its field
// alone) and writes them as WriteConfigurationValues does.
TConfigWriteResult WriteConfigurationTexts(TConfigLayout layout, quint32 firmwareBuild,
                                           const TConfigTexts &texts, int singleturnBits,
                                           const TConfigWriteSteps &steps);

// Checks values (ConfigValuesError), asks for approval, writes the fields the layout
// and firmware take, and compares every value given with the read-back, so that a
// value the encoder did not take (a field its firmware does not write) shows as a
// difference.
TConfigWriteResult WriteConfigurationValues(TConfigLayout layout, quint32 firmwareBuild,
                                            const TConfigValues &values, int singleturnBits,
                                            const TConfigWriteSteps &steps);

// Whether the values' write-protect value locks the encoder.
bool ValuesLockEncoder(const TConfigValues &values);
