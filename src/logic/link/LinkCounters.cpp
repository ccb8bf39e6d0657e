#include "logic/link/LinkCounters.h"

// Formats the link counters as a one-line header text and as a multi-line details text, each
// placing the five counts in the same order.
QString LinkCountersText(const TLinkCounters &counters) {
  return QStringLiteral("CRC %1  time-outs %2  errors %3  warnings %4  reconnects %5")
      .arg(counters.CrcErrors)
      .arg(counters.Timeouts)
      .arg(counters.ErrorFrames)
      .arg(counters.WarningFrames)
      .arg(counters.Reconnects);
}

// An invalid Since (a QDateTime never set) formats as empty text.
QString LinkCountersDetails(const TLinkCounters &counters) {
  return QStringLiteral(
             "Since %1:\n"
             "%2 position frames with a CRC error\n"
             "%3 time-outs: the interface or the encoder did not answer\n"
             "%4 position frames with the encoder's error bit\n"
             "%5 position frames with the encoder's warning bit\n"
             "%6 reconnects: the interface found or the encoder identified again\n"
             "Click to reset the counts.")
      .arg(counters.Since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
      .arg(counters.CrcErrors)
      .arg(counters.Timeouts)
      .arg(counters.ErrorFrames)
      .arg(counters.WarningFrames)
      .arg(counters.Reconnects);
}
