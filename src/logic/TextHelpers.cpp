/*
 * Text conversions shared across the program: binary digit texts, blank stripping, number readers
 * of differing strictness, CSV field splitting, locale-aware number formatting, half-to-even
 * rounding and CSV file naming. StrictNumberText is the core digit reader. StrictIntegerText adds
 * a leading minus on top of it, and HasIntegerForm checks the same shape with no length limit; all
 * three use DigitValue. The locale overload of FormatNumber only gathers the locale's separators
 * and passes them to the explicit one.
 */
#include "logic/TextHelpers.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

QString ToBinaryText(int width, quint64 value) {
  QString text;
  AssignBinaryText(text, width, value);
  return text;
}

void AssignBinaryText(QString &text, int width, quint64 value) {
  // Widths outside 0 to 64 are clamped, so a negative width gives an empty text. The text is
  // resized rather than rebuilt, so its storage is reused. Example: width 4, value 5 gives "0101".
  width = qBound(0, width, 64);
  text.resize(width);
  QChar *digit = text.data();
  for (int bit = width - 1; bit >= 0; --bit) *digit++ = QChar((value >> bit) & 1 ? '1' : '0');
}

QString StripSpaces(const QString &text) {
  // Every code unit up to 32 (the space and control characters) counts as blank at the ends, but
  // only the plain space is removed inside, so "\t1 2 3\n" gives "123" while a tab between digits
  // stays.
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text.at(begin).unicode() <= ' ') ++begin;
  while (end > begin && text.at(end - 1).unicode() <= ' ') --end;
  QString stripped = text.mid(begin, end - begin);
  stripped.remove(QChar(' '));
  return stripped;
}

std::optional<qint64> HexText(const QString &text) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  qint64 value = 0;
  // The prefix is matched without case, so "0X1f" reads as 31; "0x" alone leaves ok false and
  // gives nullopt.
  if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    const QString digits = trimmed.mid(2);
    // toLongLong would accept a sign or blanks after the prefix.
    if (!digits.isEmpty() && digits.at(0).isLetterOrNumber()) value = digits.toLongLong(&ok, 16);
  } else {
    value = trimmed.toLongLong(&ok, 10);
  }
  if (!ok) return std::nullopt;
  return value;
}

namespace {

// The value of an ASCII digit in base 10 or 16; -1 for any other character.
int DigitValue(QChar c, int base) {
  const char16_t code = c.unicode();
  int digit = -1;
  if (code >= u'0' && code <= u'9')
    digit = code - u'0';
  else if (code >= u'a' && code <= u'f')
    digit = code - u'a' + 10;
  else if (code >= u'A' && code <= u'F')
    digit = code - u'A' + 10;
  // Letters a to f give 10 to 15 but are refused here in base 10, so "1a" is not a decimal number.
  return digit < base ? digit : -1;
}

}  // namespace

std::optional<quint64> StrictNumberText(const QString &text) {
  const QString trimmed = text.trimmed();
  const bool hexadecimal = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
  const QStringView digits = QStringView(trimmed).mid(hexadecimal ? 2 : 0);
  const int base = hexadecimal ? 16 : 10;
  if (digits.isEmpty()) return std::nullopt;
  quint64 value = 0;
  for (const QChar c : digits) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    // This tests for overflow before multiplying: value * base + digit fits quint64 exactly when
    // value is at most (max - digit) / base. Example: in base 10, 18446744073709551615 is accepted
    // and 18446744073709551616 is refused at its last digit.
    if (value > (std::numeric_limits<quint64>::max() - quint64(digit)) / quint64(base)) return std::nullopt;
    value = value * quint64(base) + quint64(digit);
  }
  return value;
}

std::optional<qint64> StrictIntegerText(const QString &text) {
  const QString trimmed = text.trimmed();
  const bool negative = trimmed.startsWith(QChar('-'));
  // The blanks StrictNumberText allows around the digits may not follow the sign.
  if (negative && (trimmed.size() < 2 || trimmed.at(1).isSpace())) return std::nullopt;
  const std::optional<quint64> magnitude = StrictNumberText(negative ? trimmed.mid(1) : trimmed);
  if (!magnitude) return std::nullopt;
  constexpr quint64 MaxPositive = quint64(std::numeric_limits<qint64>::max());
  // The negative side reaches one further, so 9223372036854775808 is accepted only with the minus,
  // as qint64's minimum.
  if (*magnitude > MaxPositive + (negative ? 1 : 0)) return std::nullopt;
  // The unsigned subtraction wraps, and converting it gives the negative value even for the
  // minimum, where negating a qint64 could not be done.
  return negative ? qint64(0 - *magnitude) : qint64(*magnitude);
}

bool HasIntegerForm(const QString &text) {
  const QString trimmed = text.trimmed();
  const QStringView unsignedPart = QStringView(trimmed).mid(trimmed.startsWith(QChar('-')) ? 1 : 0);
  const bool hexadecimal = unsignedPart.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
  const QStringView digits = unsignedPart.mid(hexadecimal ? 2 : 0);
  // This is the same shape StrictIntegerText reads, without its 64-bit limit, so a long run of
  // digits passes here and fails there; ParseRangedText uses the difference to report out of range
  // instead of not a number.
  return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(),
                                          [&](QChar c) { return DigitValue(c, hexadecimal ? 16 : 10) >= 0; });
}

QStringList SplitFields(const QString &line, QChar separator) {
  constexpr qsizetype MaxFieldLength = 255;
  QStringList fields;
  QString field;
  bool quoted = false;
  // With a blank separator, runs of blanks would make empty fields. Those are dropped, except the
  // last field, which is always kept: "a  b" gives "a", "b", while "a " gives "a" and "".
  const auto addField = [&](bool last) {
    const bool emptyBlankField = separator == QChar(' ') && field.trimmed().isEmpty();
    if (last || !emptyBlankField) fields << field.left(MaxFieldLength);
    field.clear();
  };
  for (const QChar c : line) {
    // Quotes toggle the state but stay in the field. Example with ',': a,"b,c",d gives a, "b,c"
    // (quotes kept) and d.
    if (c == QChar('"')) quoted = !quoted;
    if (c == separator && !quoted)
      addField(false);
    else
      field += c;
  }
  addField(true);
  return fields;
}

QString CommaToPoint(QString text) { return text.replace(QChar(','), QChar('.')); }

namespace {

// A text of decimal digits with separator between groups of three.
QString GroupDigits(const QString &digits, const QString &separator) {
  if (separator.isEmpty()) return digits;
  QString grouped;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // Groups count from the right, so "1234567" with "," gives "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
    grouped += digits.at(i);
  }
  return grouped;
}

}  // namespace

QString FormatNumber(double value, int precision, int digits) {
  const QLocale locale;
  // A locale that omits group separators gives an empty separator, which GroupDigits takes as no
  // grouping.
  const QString group =
      locale.numberOptions() & QLocale::OmitGroupSeparator ? QString() : locale.groupSeparator();
  return FormatNumber(value, precision, digits, locale.decimalPoint(), group);
}

QString FormatNumber(double value, int precision, int digits, const QString &decimalPoint,
                     const QString &groupSeparator) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  precision = qBound(1, precision, 18);
  digits = qBound(0, digits, 18);

  // The decimal exponent after rounding to precision significant digits.
  const QString scientific = QString::number(value, 'e', precision - 1);
  const qsizetype exponentAt = scientific.indexOf(QChar('e'));
  const int exponent = scientific.mid(exponentAt + 1).toInt();
  // Scientific form is used when the rounded value has more integer digits than precision.
  // Example: 123456 with precision 5 gives "1.2346e+05", exponent 5, so the result is 1.2346E5.
  if (value != 0 && exponent >= precision) {
    QString mantissa = scientific.left(exponentAt);
    mantissa.replace(QChar('.'), decimalPoint);
    return mantissa + QChar('E') + QString::number(exponent);
  }

  // One rounding, at the nearer of the last significant digit and the last decimal.
  const int decimals = qMin(digits, qMax(0, precision - 1 - exponent));
  QString fixed = QString::number(std::abs(value), 'f', decimals);
  // The minus is kept only when a nonzero digit survives rounding, so -0.001 with 2 digits prints
  // 0.00, not -0.00.
  const bool negative = value < 0 && std::any_of(fixed.begin(), fixed.end(),
                                                 [](QChar c) { return c > QChar('0') && c <= QChar('9'); });
  const qsizetype point = fixed.indexOf(QChar('.'));
  const QString integerPart = point < 0 ? fixed : fixed.left(point);
  QString fraction = point < 0 ? QString() : fixed.mid(point + 1);
  fraction = fraction.leftJustified(digits, QChar('0'));
  QString text = GroupDigits(integerPart, groupSeparator);
  if (digits > 0) text += decimalPoint + fraction;
  return negative ? QChar('-') + text : text;
}

qint64 RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // Magnitudes from 9.2e18 up saturate to the qint64 extremes instead of being converted; NaN
  // gives 0 above.
  constexpr double Limit = 9.2e18;
  if (std::abs(value) >= Limit)
    return value < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
  const double floor = std::floor(value);
  const double fraction = value - floor;
  qint64 rounded = qint64(floor);
  // Only an exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2,
  // because its floor -3 is odd.
  if (fraction > 0.5 || (fraction == 0.5 && (rounded % 2 != 0))) ++rounded;
  return rounded;
}

QString WithCsvExtension(const QString &fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const qsizetype folderEnd = fileName.lastIndexOf(QLatin1Char('/'));
  // A dot counts only after the last '/', so "data.v2/log" gives "data.v2/log.csv".
  return (dot > folderEnd ? fileName.left(dot) : fileName) + QStringLiteral(".csv");
}
