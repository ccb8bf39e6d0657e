/*
 * Assembles the bytes of the bank files. The header holds the kind's title, the encoder's identity
 * fields and the column names. One decimal line follows for each register byte, and a closing line
 * is added when a bank selection was refused.
 */
#include "logic/tools/BankFiles.h"

#include "logic/TextHelpers.h"

#include <charconv>

namespace {

// Formatted in place, without a temporary: an export writes over eight thousand lines.
void AppendNumber(QByteArray &out, int value) {
  // Twelve bytes hold any int's text, which is at most a sign and ten digits; to_chars writes no
  // terminator, so the length is taken from ptr.
  char digits[12];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr - digits);
}

}  // namespace

QByteArray BankFileHeader(TBankFileKind kind, const TEncoderIdentity &identity) {
  QByteArray header = kind == TBankFileKind::AllBanks ? AllBanksFileTitle : UserMemoryFileTitle;
  header += IdentityFields(identity);
  header += LineEndBytes;
  header += BankFileColumns;
  header += LineEndBytes;
  return header;
}

void AppendBankLines(QByteArray &lines, int bank, int base, const TBiSS_bank &bytes) {
  for (int index = 0; index < int(bytes.size()); ++index) {
    AppendNumber(lines, bank);
    lines.append(';');
    AppendNumber(lines, base + index);
    lines.append(';');
    AppendNumber(lines, bytes[index]);
    lines.append(LineEndBytes);
  }
}

QByteArray RefusedBankLine(int bank, int selected) {
  return QByteArray::number(bank) + ";Selected: " + QByteArray::number(selected) + LineEndBytes;
}
