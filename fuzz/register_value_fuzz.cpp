// libFuzzer target over the text of the key and command edits: a value is accepted only
// when the text is, blanks around, decimal digits or "0x" and hexadecimal digits, and
// it is the number written there. Run with -dict=fuzz/register_value.dict.

#include "logic/tools/EncoderData.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  const std::optional<quint8> value = ParseRegisterByte(text);

  static const QRegularExpression Number(QStringLiteral("^(?:0[xX]([0-9a-fA-F]+)|([0-9]+))$"));
  const QRegularExpressionMatch match = Number.match(text.trimmed());
  if (!match.hasMatch()) {
    if (value) std::abort();  // a text that is not a number wrote a value
    return 0;
  }
  const bool hexadecimal = match.capturedLength(1) > 0;
  QString digits = match.captured(hexadecimal ? 1 : 2);
  while (digits.size() > 1 && digits.startsWith(QChar('0'))) digits.remove(0, 1);
  const bool small =
      digits.size() <= (hexadecimal ? 2 : 3) && digits.toUInt(nullptr, hexadecimal ? 16 : 10) <= 255;
  if (small != value.has_value()) std::abort();
  if (value && *value != digits.toUInt(nullptr, hexadecimal ? 16 : 10)) std::abort();
  return 0;
}
