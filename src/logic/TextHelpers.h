#pragma once

// Text helpers shared by the link, the pure logic and the window: binary and
// hexadecimal texts, blank stripping, CSV field splitting and number formatting.
// Qt Core only, so every library below the window can use them.

#include <QString>
#include <QStringList>
#include <optional>

// The lowest width bits of value as "0"/"1", most significant first.
QString ToBinaryText(int width, quint64 value);
// The same written into text, reusing its storage (for texts refreshed on every frame).
void AssignBinaryText(QString &text, int width, quint64 value);

// The line end of every text the program writes into a file or a report: the files
// are read on Windows too.
inline const QString LineEnd = QStringLiteral("\r\n");
// The same for a text built as bytes.
inline constexpr char LineEndBytes[] = "\r\n";

// Removes leading and trailing blanks and control characters, then every blank inside.
QString StripSpaces(const QString &text);

// A text with "0x" is hexadecimal after the prefix, otherwise decimal; nullopt when
// it is not a number.
std::optional<qint64> HexText(const QString &text);

// A number typed by the user or read from a file, checked strictly: optional blanks
// around, then decimal digits, or "0x" followed by hexadecimal digits. nullopt for
// anything else (a sign, blanks inside, other characters, more than 64 bits).
std::optional<quint64> StrictNumberText(const QString &text);

// StrictNumberText for a value that may be negative: a "-" may stand right before the
// digits (or the "0x"). nullopt for anything else, or beyond the range of qint64.
std::optional<qint64> StrictIntegerText(const QString &text);

// Whether the text has the form of an integer that StrictIntegerText reads, however
// many digits it has: blanks around, an optional "-", then decimal digits or "0x" and
// hexadecimal digits.
bool HasIntegerForm(const QString &text);

// Splits a CSV line at separators outside double quotes (see the implementation).
QStringList SplitFields(const QString &line, QChar separator);

QString CommaToPoint(QString text);

// The number format of the user's locale: value rounded to precision significant
// digits, printed with digits decimals and the locale's group and decimal
// separators; scientific with precision significant digits when the integer part
// has more than precision digits.
QString FormatNumber(double value, int precision, int digits);
// The same with the separators given instead of the locale's; an empty group
// separator leaves the digits ungrouped. Reports in a fixed format use it, so that
// no setting of the program's number format has to change for them.
QString FormatNumber(double value, int precision, int digits, const QString &decimalPoint,
                     const QString &groupSeparator);

// Rounds half to even, as measured values are rounded for display.
qint64 RoundHalfEven(double value);

// The file name with its extension replaced by ".csv" (or ".csv" added when it has
// none), as every saved CSV file is named.
QString WithCsvExtension(const QString &fileName);
