// libFuzzer target over a user-memory file as the load reads it. The first two bytes
// give the user banks the data sheet names; the rest is the file. Whatever it holds,
// only user banks get an image, a file with errors gives nothing to write, and a file
// that passes writes back, through the bulk save's lines, as the same banks.

#include "logic/LoadedFile.h"
#include "logic/tools/BankFiles.h"
#include "logic/tools/UserMemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 2) return 0;
  const TUserBanks banks{data[0], data[1]};
  const QByteArray content(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
  const TUserMemoryFileContent file = ParseUserMemoryFile(LoadedFileLines(content), banks);

  if (!file.Errors.isEmpty()) {
    if (!file.Banks.empty() || !file.Errors.endsWith(QLatin1String("\r\n"))) std::abort();
    return 0;
  }
  QByteArray saved = BankFileHeader(TBankFileKind::UserMemory, {});
  for (const auto &[bank, image] : file.Banks) {
    if (!banks.contains(bank) || image.count() == 0) std::abort();
    AppendBankLines(saved, bank, 0, image.over(image.Bytes));
  }
  const TUserMemoryFileContent again = ParseUserMemoryFile(LoadedFileLines(saved), banks);
  if (!again.Errors.isEmpty() || again.Banks.size() != file.Banks.size()) std::abort();
  for (const auto &[bank, image] : file.Banks) {
    const TUserBankImage &written = again.Banks.at(bank);
    if (!written.complete() || written.over({}) != image.over(image.Bytes)) std::abort();
  }
  return 0;
}
