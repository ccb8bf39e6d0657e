#pragma once

// The production record a simulated window's operations wrote, newest first, for the
// tests that check what an operation recorded.

#include "SimulatedWindow.h"
#include "record/RecordQuery.h"
#include "record/RecordStore.h"

#include <QtTest>

inline std::vector<TRecordRow> RecordedRows(const TSimulatedWindow &sim) {
  TRecordStore store(ParseRecordLocation(sim.linkDirectory.filePath("record.sqlite")).Location);
  QString error;
  const std::optional<std::vector<TRecordRow>> rows = FindRecords(store, {}, &error);
  if (!rows) qWarning("the record cannot be read: %s", qPrintable(error));
  return rows.value_or(std::vector<TRecordRow>{});
}
