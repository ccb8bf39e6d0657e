#include "logic/tools/UserMemoryFile.h"

#include "logic/LoadedFile.h"
#include "logic/TextHelpers.h"
#include "logic/WriteFailure.h"
#include "logic/tools/BankFiles.h"

#include <QDir>

#include <array>
#include <bit>
#include <optional>

namespace {

constexpr int FieldCount = 3;
constexpr int BankSize = int(TBiSS_bank().size());

QString LineMessage(const char *message, int number, const char *separator, const QString &line) {
  return QLatin1String(message) + QString::number(number) + QLatin1String(separator) + QuotedLine(line) +
         QStringLiteral("\r\n");
}

QStringList DataFields(const QString &line) { return SplitFields(CommaToPoint(line), QChar(';')); }

// The file's own header lines: line 1 names the encoder, the column line follows it.
bool IsHeader(int number, const QString &line) {
  if (number == 1 && line.startsWith(QLatin1StringView(UserMemoryFileTitle))) return true;
  return number <= 2 && line.trimmed() == QLatin1StringView(BankFileColumns);
}

// A file none of whose first data lines has the format's fields is another kind of
// file: the message names the first of them.
QString WrongFormat(const QStringList &lines) {
  int probed = 0;
  std::optional<int> first;
  // Only non-header lines are probed, up to FormatProbeLines of them; a single line with three
  // fields accepts the file.
  for (int index = 0; index < lines.size() && probed < FormatProbeLines; ++index) {
    if (IsHeader(index + 1, lines[index])) continue;
    if (DataFields(lines[index]).size() == FieldCount) return {};
    if (!first) first = index;
    ++probed;
  }
  // No line was probed, because the file is empty or holds only header lines.
  if (!first) return QStringLiteral("The file holds no user-memory data.\r\n");
  return QStringLiteral(
             "This is not a user-memory file: its data lines hold no Bank;Address;Value, "
             "line %1 reads: %2\r\n")
      .arg(*first + 1)
      .arg(QuotedLine(lines[*first]));
}

}  // namespace

// The mask has one set bit per named address, so the count is the number of named bytes.
int TUserBankImage::count() const { return std::popcount(Named); }

TBiSS_bank TUserBankImage::over(const TBiSS_bank &present) const {
  TBiSS_bank bank = present;
  for (int address = 0; address < BankSize; ++address)
    if (names(address)) bank[address] = Bytes[address];
  return bank;
}

int TUserMemoryFileContent::values() const {
  int count = 0;
  for (const auto &[bank, image] : Banks) count += image.count();
  return count;
}

TUserMemoryFileContent ParseUserMemoryFile(const QStringList &lines, const TUserBanks &banks,
                                           const std::function<void(int line)> &lineStarting) {
  TUserMemoryFileContent file;
  if (!lines.isEmpty() && lines.first().startsWith(QLatin1StringView(UserMemoryFileTitle)))
    file.Origin = FileOriginOf(lines.first());
  file.Errors = WrongFormat(lines);
  if (!file.Errors.isEmpty()) return file;

  // The line that named each byte first, for the message of a second one.
  std::map<quint16, std::array<int, BankSize>> namedAt;
  for (int index = 0; index < lines.size(); ++index) {
    const int number = index + 1;
    const QString &line = lines[index];
    // Called before the header test, so the callback sees every line number.
    if (lineStarting) lineStarting(number);
    if (IsHeader(number, line)) continue;

    const QStringList fields = DataFields(line);
    if (fields.size() != FieldCount) {
      file.Errors += LineMessage("Ignoring data at line ", number, ": ", line);
      continue;
    }
    std::array<quint64, FieldCount> numbers{};
    bool converted = true;
    // Conversion stops at the first field that is not a number.
    for (int field = 0; field < FieldCount && converted; ++field) {
      const std::optional<quint64> value = StrictNumberText(fields[field]);
      converted = value.has_value();
      numbers[field] = value.value_or(0);
    }
    const auto [bank, address, value] = numbers;
    if (!converted) {
      file.Errors += LineMessage("Convert Error at line ", number, ": ", line);
    } else if (!banks.contains(int(std::min<quint64>(bank, 0x10000)))) {
      file.Errors += LineMessage("Bank number out of allowed range at line ", number, "): ", line);
    } else if (address >= quint64(BankSize)) {
      file.Errors += LineMessage("Address out of allowed range at line ", number, ": ", line);
    } else if (TUserBankImage &image = file.Banks[quint16(bank)]; image.names(int(address))) {
      file.Errors += QStringLiteral("Bank %1, address %2 given again at line %3 (first at line %4): %5\r\n")
                         .arg(bank)
                         .arg(address)
                         .arg(number)
                         .arg(namedAt[quint16(bank)][address])
                         .arg(QuotedLine(line));
    } else {
      image.Bytes[address] = quint8(value);
      // Address 9 sets bit 9 of the mask.
      image.Named |= quint64(1) << address;
      namedAt[quint16(bank)][address] = number;
    }
  }
  // One bad line empties Banks, so the result holds no data to write.
  if (!file.Errors.isEmpty()) file.Banks.clear();
  return file;
}

QString UserMemoryLoadQuestion(const TUserMemoryFileContent &file, const QString &fileName,
                               const QString &originWarning) {
  QList<int> banks;
  bool partial = false;
  for (const auto &[bank, image] : file.Banks) {
    banks << bank;
    // A single bank that does not name all its bytes adds the note that its other bytes keep their
    // values.
    partial = partial || !image.complete();
  }
  QString question = originWarning.isEmpty() ? QString() : originWarning + QStringLiteral("\r\n\r\n");
  const int values = file.values();
  question +=
      QStringLiteral("Write the %1 %2 of %3 to the user memory of the encoder (%4) and save them?\r\n")
          .arg(values)
          .arg(values == 1 ? QStringLiteral("value") : QStringLiteral("values"),
               QDir::toNativeSeparators(fileName), BanksText(banks));
  if (partial)
    question +=
        QStringLiteral("The bytes of these banks that the file does not name keep their present values.\r\n");
  return question + QStringLiteral("The present data of these bytes will be overwritten!\r\nAre you sure?");
}
