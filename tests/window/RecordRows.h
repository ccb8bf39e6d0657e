#pragma once

// The production record a simulated window wrote, newest record first, for tests that
// check how an operation was recorded.

#include "SimulatedWindow.h"
#include "record/RecordQuery.h"
#include "record/RecordStore.h"

#include <vector>

inline std::vector<TRecordRow> RecordRows(const TSimulatedWindow &simulated) {
  TRecordStore store(ParseRecordLocation(simulated.linkDirectory.filePath("record.sqlite")).Location);
  QString error;
  std::optional<std::vector<TRecordRow>> rows = FindRecords(store, {}, &error);
  if (!rows) qFatal("the record cannot be read: %s", qPrintable(error));
  return *rows;
}

// The newest record; a test that expects one and finds none stops here.
inline TRecordRow LatestRecord(const TSimulatedWindow &simulated) {
  const std::vector<TRecordRow> rows = RecordRows(simulated);
  if (rows.empty()) qFatal("no operation was recorded");
  return rows.front();
}
