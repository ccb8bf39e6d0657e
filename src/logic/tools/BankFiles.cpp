#include "logic/tools/BankFiles.h"

#include "logic/TextHelpers.h"

#include <array>
#include <charconv>

namespace {

constexpr char LineEnd[] = "\r\n";

// Formatted in place, without a temporary: an export writes over eight thousand lines.
void AppendNumber(QByteArray &out, int value) {
  char digits[12];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr - digits);
}

}  // namespace

QByteArray BankFileHeader(TBankFileKind kind, const TEncoderIdentity &identity) {
  QByteArray header = kind == TBankFileKind::AllBanks ? "NivUX banks" : "NivUX user memory";
  header += IdentityFields(identity);
  header += LineEnd;
  header += "Bank;Address;Value";
  header += LineEnd;
  return header;
}

void AppendBankLines(QByteArray &lines, int bank, int base, const TBiSS_bank &bytes) {
  for (int index = 0; index < int(bytes.size()); ++index) {
    AppendNumber(lines, bank);
    lines.append(';');
    AppendNumber(lines, base + index);
    lines.append(';');
    AppendNumber(lines, bytes[index]);
    lines.append(LineEnd);
  }
}

QByteArray RefusedBankLine(int bank, int selected) {
  return QByteArray::number(bank) + ";Selected: " + QByteArray::number(selected) + LineEnd;
}

void TUserMemoryLoad::addLine(int number, const QString &line) {
  const auto refuse = [&](const char *reason, const char *separator) {
    Errors += QLatin1String(reason) + QString::number(number) + QLatin1String(separator) + line +
              QStringLiteral("\r\n");
  };
  const QStringList fields = SplitFields(CommaToPoint(line), QLatin1Char(';'));
  if (fields.size() != 3) return refuse("Ignoring data at line ", ": ");
  std::array<quint64, 3> numbers{};
  for (int index = 0; index < 3; ++index) {
    const std::optional<quint64> value = StrictNumberText(fields.at(index));
    if (!value) return refuse("Convert Error at line ", ": ");
    numbers[index] = *value;
  }
  const auto [bank, address, value] = numbers;
  if (!Banks.contains(int(std::min<quint64>(bank, 0x10000))))
    return refuse("Bank number out of allowed range at line ", "): ");
  if (address >= quint64(TBiSS_bank().size())) return refuse("Address out of allowed range at line ", ": ");
  auto image = Images.try_emplace(quint16(bank)).first;
  image->second[address] = quint8(value);
}
