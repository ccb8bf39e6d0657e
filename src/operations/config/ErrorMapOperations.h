#pragma once

// The error-map tools without a window: reading the map banks and their stored
// checksums, writing a map from a file with its save, and filling the map with zeros.
// The Error Map page shows what these return; a production command line calls the same
// functions. Failures are worded into CommErrorText.

#include "logic/config/ErrorMap.h"

#include <QList>
#include <QString>
#include <functional>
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

// What the load lends the writing: its pauses, and the steps it shows.
struct TErrorMapLoadSteps {
  std::function<void(quint32 ms)> Wait;
  TErrorMapBankStarting BankStarting;
  std::function<void()> Saving;  // every bank was written; the save begins
};

struct TErrorMapLoad {
  QList<quint8> WrittenBanks;  // the banks written completely, in order
  QString Errors;              // a line for the write or save step that failed
  bool Written = false;        // every bank was written
  bool Saved = false;          // and the key and the save command were taken
};

// Writes a byte per point (layout.points() of them; the 8-bit layout only) to the map banks, register by
// register, then, when every bank was written, the key and the save command, with 500
// ms before, between and after them. A failed write stops the writing; the banks
// written before it keep their new content and nothing is saved.
TErrorMapLoad LoadErrorMap(const TErrorMapLayout &layout, const std::vector<qint8> &bytes,
                           const TErrorMapLoadSteps &steps);

// Writes zeros to every bank of an 8-bit map and saves them; false at the first failed
// exchange.
bool ZeroErrorMap(const TErrorMapLayout &layout, const TErrorMapBankStarting &bankStarting = {});
