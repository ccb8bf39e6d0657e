/*
 * Checks configuration field texts before anything is written. Every path goes through
 * ParseRangedText, which tells texts that are not numbers apart from numbers outside the field's
 * range by reading each text both unsigned and signed. ParseConfigurationTexts walks only the
 * fields the layout and firmware gates allow, narrows the offset to one turn and stops at the
 * first error. ConfigValuesError repeats the offset check for values from any source.
 */
#include "logic/config/ConfigFields.h"

#include "logic/TextHelpers.h"

#include <algorithm>
#include <limits>

namespace {

quint64 MaxOfWidth(int width) {
  // The width is in bytes: 2 gives 65535. Widths of 8 and more take all 64 bits, which also keeps
  // the shift below 64.
  return width >= 8 ? std::numeric_limits<quint64>::max() : (quint64(1) << (8 * width)) - 1;
}

QString NotANumber(const QString &caption, const QString &text) {
  return QStringLiteral(
             "%1: \"%2\" is not a number. Enter decimal digits, or 0x followed by "
             "hexadecimal digits. Nothing was written.")
      .arg(caption, text.trimmed());
}

template <class T>
QString OutOfRange(const QString &caption, const QString &text, T minimum, T maximum) {
  return QStringLiteral("%1: %2 is out of range (%3 to %4). Nothing was written.")
      .arg(caption, text.trimmed())
      .arg(minimum)
      .arg(maximum);
}

// A text with the form of an integer ("-" and digits, or "0x" and hexadecimal digits)
// is a number however many digits it has: one beyond the field's reach is out of its
// range, not "not a number".
TFieldInput ParseRangedText(const QString &caption, const QString &text, qint64 minimum, quint64 maximum) {
  TFieldInput input;
  if (text.trimmed().isEmpty()) return input;
  if (!HasIntegerForm(text)) {
    input.Error = NotANumber(caption, text);
    return input;
  }
  // Beyond 64 bits either way, nullopt: out of every field's range.
  const std::optional<quint64> unsignedValue = StrictNumberText(text);
  const std::optional<qint64> signedValue = StrictIntegerText(text);
  // A text without a minus is judged by its unsigned value, so values up to the full 64 bits can
  // fit. A negative text is judged by its signed value against minimum. Example: with a range of
  // -10 to 10, "-11" fails and "0x0A" fits.
  const bool fits = unsignedValue
                        ? *unsignedValue <= maximum && (minimum <= 0 || *unsignedValue >= quint64(minimum))
                        : signedValue && *signedValue >= minimum && *signedValue <= qint64(maximum);
  if (!fits) {
    input.Error = minimum < 0 ? OutOfRange(caption, text, minimum, qint64(maximum))
                              : OutOfRange(caption, text, quint64(minimum), maximum);
    return input;
  }
  // A negative value is stored as its two's-complement bit pattern.
  input.Value = unsignedValue ? *unsignedValue : quint64(*signedValue);
  return input;
}

}  // namespace

TFieldInput ParseFieldText(const QString &caption, const QString &text, int width) {
  return ParseRangedText(caption, text, 0, MaxOfWidth(width));
}

TFieldInput ParseBoundedFieldText(const QString &caption, const QString &text, qint64 minimum,
                                  qint64 maximum) {
  return ParseRangedText(caption, text, minimum, quint64(std::max<qint64>(maximum, 0)));
}

TConfigInput ParseConfigurationTexts(TConfigLayout layout, const TConfigGates &gates,
                                     const TConfigTexts &texts, int singleturnBits) {
  TConfigInput input;
  for (int field = 0; field < ConfigFieldCount; ++field) {
    const auto id = TConfigField(field);
    if (!ConfigFieldWritten(layout, gates, id)) continue;
    // The offset lies within one turn, which names its range.
    quint64 maximum = MaxOfWidth(ConfigFieldSpan(layout, id)->Width);
    // The offset's limit is the smaller of the register's reach and one turn; with 13 singleturn
    // bits it may not pass 8191.
    if (id == ConfigOffset) maximum = std::min(maximum, MaxZeroPosition(singleturnBits));
    const TFieldInput parsed = ParseRangedText(ConfigFieldCaption(id), texts[field], 0, maximum);
    if (!parsed.Error.isEmpty()) {
      input.Error = parsed.Error;
      return input;
    }
    input.Values[field] = parsed.Value;
  }
  return input;
}

QString ConfigValuesError(const TConfigValues &values, int singleturnBits) {
  const std::optional<quint64> &offset = values[ConfigOffset];
  const quint64 largest = MaxZeroPosition(singleturnBits);
  if (offset && *offset > largest)
    return OutOfRange(ConfigFieldCaption(ConfigOffset), QString::number(*offset), quint64(0), largest);
  return {};
}

quint64 MaxZeroPosition(int singleturnBits) {
  // Zero or negative bit counts give 0, so only offset 0 is accepted.
  if (singleturnBits <= 0) return 0;
  return singleturnBits >= 64 ? std::numeric_limits<quint64>::max() : (quint64(1) << singleturnBits) - 1;
}
