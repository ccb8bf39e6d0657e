#include "logic/config/ConfigFields.h"

#include "logic/TextHelpers.h"

#include <limits>

namespace {

quint64 MaxOfWidth(int width) {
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

}  // namespace

TFieldInput ParseFieldText(const QString &caption, const QString &text, int width) {
  TFieldInput input;
  if (text.trimmed().isEmpty()) return input;
  const std::optional<quint64> value = StrictNumberText(text);
  if (!value)
    input.Error = NotANumber(caption, text);
  else if (*value > MaxOfWidth(width))
    input.Error = OutOfRange(caption, text, quint64(0), MaxOfWidth(width));
  else
    input.Value = value;
  return input;
}

TFieldInput ParseBoundedFieldText(const QString &caption, const QString &text, qint64 minimum,
                                  qint64 maximum) {
  TFieldInput input;
  if (text.trimmed().isEmpty()) return input;
  const std::optional<qint64> value = StrictIntegerText(text);
  if (!value)
    input.Error = NotANumber(caption, text);
  else if (*value < minimum || *value > maximum)
    input.Error = OutOfRange(caption, text, minimum, maximum);
  else
    input.Value = quint64(*value);
  return input;
}

TConfigInput ParseConfigurationTexts(TConfigLayout layout, const TConfigGates &gates,
                                     const TConfigTexts &texts, int singleturnBits) {
  TConfigInput input;
  for (int field = 0; field < ConfigFieldCount; ++field) {
    const auto id = TConfigField(field);
    if (!ConfigFieldWritten(layout, gates, id)) continue;
    const TFieldInput parsed =
        ParseFieldText(ConfigFieldCaption(id), texts[field], ConfigFieldSpan(layout, id)->Width);
    if (!parsed.Error.isEmpty()) {
      input.Error = parsed.Error;
      return input;
    }
    input.Values[field] = parsed.Value;
  }
  input.Error = ConfigValuesError(input.Values, singleturnBits);
  return input;
}

QString ConfigValuesError(const TConfigValues &values, int singleturnBits) {
  const std::optional<quint64> &offset = values[ConfigOffset];
  if (offset && *offset > MaxZeroPosition(singleturnBits))
    return QStringLiteral("Zero position is out of range");
  return {};
}

quint64 MaxZeroPosition(int singleturnBits) {
  if (singleturnBits <= 0) return 0;
  return singleturnBits >= 64 ? std::numeric_limits<quint64>::max() : (quint64(1) << singleturnBits) - 1;
}

bool LocksEncoder(const QString &writeProtectText) {
  if (writeProtectText.trimmed().isEmpty()) return false;
  return StrictNumberText(writeProtectText) != std::optional<quint64>(WriteAllowed);
}
