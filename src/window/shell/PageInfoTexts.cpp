/*
 * Joins caption-and-number lines with CR LF, none after the last, through one shared line
 * formatter.
 */
#include "window/shell/PageInfoTexts.h"

namespace {

// leftJustified pads without cutting: "Multiturn:" (10 characters) gets 7 spaces, while a longer
// caption would stay whole.
QString line(const char *caption, uint value) {
  return QString::fromLatin1(caption).leftJustified(17) + QString::number(value);
}

}  // namespace

QString EdsReportDataLenText(uint edsDataLength, uint scdDataLength, uint multiturnBits,
                             uint singleturnBits) {
  return QStringLiteral("Total data length\r\n") + line("written in EDS:", edsDataLength) +
         QStringLiteral("\r\n") + line("written in 0x43:", scdDataLength) + QStringLiteral("\r\n") +
         line("Multiturn:", multiturnBits) + QStringLiteral("\r\n") + line("Singleturn:", singleturnBits);
}

QString UserBankLimitsText(uint firstUserBank, uint lastUserBank) {
  return line("First user bank:", firstUserBank) + QStringLiteral("\r\n") +
         line("Last user bank:", lastUserBank);
}
