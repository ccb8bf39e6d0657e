/*
 * Reads encoder register banks by writing bank select register 0x40 and reading it back to see
 * which bank the encoder kept. ReadBankChecked reads one bank's 64 registers; ExportAllBanks
 * writes every bank to a CSV device, first bank 0's registers 64-127, then registers 0-63 of each
 * bank. A failed select or a refused bank ends the export; a failed read loses only that pass's
 * lines.
 */
#include "tools/BankOperations.h"

#include "tools/BankFiles.h"

#include <QIODevice>

namespace {

constexpr quint8 BankSelectRegister = 0x40;
constexpr quint8 UpperRegisters = 64;

struct TExportPass {
  int Bank;
  quint8 Base;  // the first register address read
};

// Tells which of the two transfers failed, for the export's message.
enum class TSelection { Done, SelectFailed, ReadBackFailed };

// Selects bank and reads back which bank the encoder selected: one it does not have
// leaves the previous one selected.
TSelection SelectAndReadBack(quint8 bank, quint8 &selected) {
  if (!WriteRegister(BankSelectRegister, bank)) return TSelection::SelectFailed;
  if (!ReadRegisters(BankSelectRegister, 1)) return TSelection::ReadBackFailed;
  selected = RegisterBuffer[0];
  return TSelection::Done;
}

QString ReadErrorLine(const TExportPass &pass) {
  // Only the opening pass has a base of 64, so only it names its registers.
  const QString registers = pass.Base == 0 ? QString() : QStringLiteral(" registers 64-127");
  return QStringLiteral("Bank ") + QString::number(pass.Bank) + registers +
         QStringLiteral(" read error! Its lines are missing from the file.\r\n");
}

}  // namespace

// Refused when the encoder kept another bank; selected then holds that bank.
TBankReadOutcome ReadBankChecked(quint8 bank, TBiSS_bank &bytes, quint8 &selected) {
  if (SelectAndReadBack(bank, selected) != TSelection::Done) return TBankReadOutcome::Failed;
  if (selected != bank) return TBankReadOutcome::Refused;
  if (!ReadRegisters(0x00, 64)) return TBankReadOutcome::Failed;
  bytes = RegisterBuffer;
  return TBankReadOutcome::Read;
}

TBankExport ExportAllBanks(QIODevice &file, const TBankPassStarting &passStarting) {
  TBankExport result;
  QByteArray lines;
  lines.reserve(64 * 16);
  // Records the error and returns false, so the loop can stop.
  const auto write = [&](const QByteArray &text) {
    if (file.write(text) == text.size()) return true;
    result.Errors += QStringLiteral("File write error! Process terminated.\r\n");
    return false;
  };

  // Index -1 is the extra first pass {bank 0, base 64}; index 0 gives {0, 0}, index 1 gives {1,
  // 0}.
  for (int index = -1; index < ExportedBankCount; ++index) {
    const TExportPass pass = index < 0 ? TExportPass{0, UpperRegisters} : TExportPass{index, 0};
    if (passStarting) passStarting(pass.Bank);

    quint8 selected = 0;
    const TSelection selection = SelectAndReadBack(quint8(pass.Bank), selected);
    if (selection != TSelection::Done) {
      result.Errors += selection == TSelection::SelectFailed
                           ? QStringLiteral("Bank select error! Process terminated.\r\n")
                           : QStringLiteral("Select bank read error! Process terminated.\r\n");
      result.CommFailed = true;
      break;
    }
    // The refused line names the bank kept; no later bank is tried.
    if (selected != pass.Bank) {
      write(RefusedBankLine(pass.Bank, selected));
      break;
    }
    // A read error skips this pass's lines only; the loop goes on with the next bank.
    if (!ReadRegisters(pass.Base, 64)) {
      result.Errors += ReadErrorLine(pass);
      result.CommFailed = true;
      continue;
    }
    lines.clear();
    AppendBankLines(lines, pass.Bank, pass.Base, RegisterBuffer);
    if (!write(lines)) break;
  }
  return result;
}
