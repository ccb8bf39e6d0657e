#pragma once

// The error-map tools without a window: reading the map banks and their stored
// checksums, writing a map from a file with its save, and filling the map with zeros.
// The Error Map page shows what these return; a production command line calls the same
// functions. Failures are worded into CommErrorText.
//
// A write that fails part way saves nothing and restarts the encoder, so it runs its
// stored map again instead of a mix of new and old banks in RAM.

#include "logic/config/ErrorMap.h"
#include "operations/config/ConfigurationOperations.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// Told each map bank before it is selected.
using TErrorMapBankStarting = std::function<void(quint8 bank)>;

struct TErrorMapRead {
  std::vector<TBiSS_bank> Banks;  // the map banks read, in the layout's order
  std::vector<quint8> Stored;     // the stored checksums, once every bank was read
};

// Reads every bank of the map, then the stored checksums. False at the first failed
// exchange; the banks read before it stay in read.
bool ReadErrorMap(const TErrorMapLayout &layout, TErrorMapRead &read,
                  const TErrorMapBankStarting &bankStarting = {});

// What the writes lend: the pauses around the save and the restart after a failure,
// and the steps they show.
struct TErrorMapWriteSteps {
  TRestartSteps Restart;
  TErrorMapBankStarting BankStarting;
  std::function<void()> Saving;  // every bank was written; the save begins
};

enum class TErrorMapWriteEnd {
  Saved,            // every bank written, and the save confirmed
  NotWritable,      // not a map the program writes; nothing was sent
  WriteFailed,      // a bank select or register write failed; nothing saved, restarted
  SaveNotSent,      // every bank written, the save refused or not sent; restarted
  SaveUnconfirmed,  // every bank written, the save sent and its reply missing
};

struct TErrorMapWrite {
  TErrorMapWriteEnd End = TErrorMapWriteEnd::NotWritable;
  QList<int> Written;     // the banks written completely, in order
  QList<int> NotWritten;  // the banks that were not (the one that failed among them)
  // Where a write failed: the bank, and the register, or none for the bank select.
  quint8 FailedBank = 0;
  std::optional<quint8> FailedRegister;
  QString Reason;          // CommErrorText of the failure
  bool Restarted = false;  // after a failure: the restart reached the interface
};

// Writes a byte per point (layout.points() of them; the 8-bit layout only) to the map
// banks, register by register, then the key and the save command, with 500 ms before
// and after them. A failed write stops the writing: nothing is saved, and the encoder
// is restarted, so it runs its stored map again; so is it after a save the encoder
// refused or never got.
TErrorMapWrite LoadErrorMap(const TErrorMapLayout &layout, const std::vector<qint8> &bytes,
                            const TErrorMapWriteSteps &steps);

// LoadErrorMap of a map of zeros.
TErrorMapWrite ZeroErrorMap(const TErrorMapLayout &layout, const TErrorMapWriteSteps &steps);
