#pragma once

// How the link has fared since the program started (or since the user last reset the
// counts): a bad cable shows as time-outs, CRC errors and reconnects, a bad encoder as
// error and warning frames.

#include <QDateTime>
#include <QString>

struct TLinkCounters {
  quint64 CrcErrors = 0;      // position frames whose CRC did not match
  quint64 Timeouts = 0;       // exchanges the interface or the encoder did not answer in time
  quint64 ErrorFrames = 0;    // position frames with the encoder's error bit
  quint64 WarningFrames = 0;  // position frames with the encoder's warning bit
  quint64 Reconnects = 0;     // the interface found or the encoder identified again after a loss
  QDateTime Since;
};

// The header's line: "CRC 0  time-outs 2  errors 0  warnings 0  reconnects 1".
QString LinkCountersText(const TLinkCounters &counters);

// The details: one count a line with what it counts, the time counting began, and how
// to start again.
QString LinkCountersDetails(const TLinkCounters &counters);
