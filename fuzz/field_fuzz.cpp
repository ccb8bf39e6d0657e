// libFuzzer target over the texts a user types into the configuration edits: the
// strict number parser and the checks of a whole configuration write. The first byte
// chooses the layout, the firmware build and the singleturn bits; the rest, split at
// line feeds, gives the field texts.

#include "logic/TextHelpers.h"
#include "logic/config/ConfigFields.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// An accepted text is decimal digits, or "0x" and hexadecimal digits, after trimming.
void CheckStrict(const QString &text) {
  const std::optional<quint64> value = StrictNumberText(text);
  if (!value) return;
  const QString trimmed = text.trimmed();
  const bool hexadecimal = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
  bool ok = false;
  const quint64 again = trimmed.mid(hexadecimal ? 2 : 0).toULongLong(&ok, hexadecimal ? 16 : 10);
  if (!ok || again != *value) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t selector = data[0];
  const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  const QStringList lines = input.split(QChar('\n'));

  TConfigTexts texts;
  for (int field = 0; field < ConfigFieldCount && field < lines.size(); ++field) {
    texts[field] = lines[field];
    CheckStrict(lines[field]);
  }
  const auto layout = TConfigLayout(selector % 3);
  const quint32 build = selector & 0x08 ? 9573 : 1523;
  const int singleturnBits = selector >> 2;
  const TConfigInput checked =
      ParseConfigurationTexts(layout, ConfigGates(layout, build), texts, singleturnBits);
  if (!checked.Error.isEmpty()) return 0;
  for (int field = 0; field < ConfigFieldCount; ++field) {
    const std::optional<quint64> &value = checked.Values[field];
    if (!value) continue;
    const auto span = ConfigFieldSpan(layout, TConfigField(field));
    if (!span || *value >> (8 * span->Width) != 0) std::abort();  // fits its register
  }
  if (const auto &offset = checked.Values[ConfigOffset]; offset && *offset > MaxZeroPosition(singleturnBits))
    std::abort();
  return 0;
}
