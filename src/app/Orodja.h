#pragma once

// Shared helpers of the whole program: waiting with the window alive, text
// conversions, CSV field splitting, the clipboard and number formatting.

#include <QString>
#include <QStringList>
#include <optional>

// Lets the window process its messages until ms milliseconds have passed or the
// application is quitting; processes them at least once, even for 0.
void WaitMs(quint32 ms);

// The lowest width bits of value as "0"/"1", most significant first.
QString ToBinaryText(int width, quint64 value);
// The same written into text, reusing its storage (for texts refreshed on every frame).
void AssignBinaryText(QString &text, int width, quint64 value);

// Removes leading and trailing blanks and control characters, then every blank inside.
QString StripSpaces(const QString &text);

// A text with "0x" is hexadecimal after the prefix, otherwise decimal; nullopt when
// it is not a number.
std::optional<qint64> HexText(const QString &text);

// Splits a CSV line at separators outside double quotes (see the implementation).
QStringList SplitFields(const QString &line, QChar separator);

QString CommaToPoint(QString text);

void CopyToClipboard(const QString &text);

// The number format of the user's locale: value rounded to precision significant
// digits, printed with digits decimals and the locale's group and decimal
// separators; scientific with precision significant digits when the integer part
// has more than precision digits.
QString FormatNumber(double value, int precision, int digits);

// Rounds half to even, as measured values are rounded for display.
qint64 RoundHalfEven(double value);
