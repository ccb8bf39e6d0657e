// libFuzzer target over the lines of a user-memory file loaded into the encoder. The
// first two bytes give the user banks the data sheet names; the rest, split at line
// feeds, gives the file's lines. Whatever the lines hold, only user banks get an image.

#include "logic/tools/BankFiles.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 2) return 0;
  const TUserBanks banks{data[0], data[1]};
  const QString input = QString::fromLatin1(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
  const QStringList lines = input.split(QChar('\n'));

  TUserMemoryLoad load(banks);
  for (int index = 0; index < lines.size(); ++index) load.addLine(index + 1, lines.at(index));

  for (const auto &[bank, image] : load.images())
    if (!banks.contains(bank)) std::abort();
  if (!load.errors().isEmpty() && !load.errors().endsWith(QLatin1String("\r\n"))) std::abort();
  return 0;
}
