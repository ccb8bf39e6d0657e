#pragma once

// The two summaries a page switch writes: the data lengths that the data sheet,
// register 0x43 and the position page report, and the user-bank range of the data
// sheet. Each caption is padded to 17 characters so the numbers line up.

#include <QString>

QString EdsReportDataLenText(uint edsDataLength, uint scdDataLength, uint multiturnBits, uint singleturnBits);
QString UserBankLimitsText(uint firstUserBank, uint lastUserBank);
