/*
 * Selects and reads register banks and writes them as data lines. Each selection reads the bank
 * select register back, because an encoder without that bank keeps its previous one selected.
 * ReadBankChecked and ExportAllBanks use that read-back to tell a refused bank from a failed
 * exchange. ExportAllBanks first reads bank 0's upper registers, then reads banks from 0 upward.
 * It writes each bank through WriteBankLines and gathers every problem in one TBankExport.
 */
#include "operations/tools/BankOperations.h"

#include "link/EncoderCommands.h"
#include "logic/tools/BankFiles.h"

#include <QIODevice>

namespace {

constexpr quint8 UpperRegisters = 64;

QString FileWriteError() { return QStringLiteral("File write error! Process terminated.\r\n"); }

struct TExportPass {
  int Bank;
  quint8 Base;  // the first register address read
};

enum class TSelection { Done, SelectFailed, ReadBackFailed };

// Selects bank and reads back which bank the encoder selected: one it does not have
// leaves the previous one selected.
TSelection SelectAndReadBack(quint8 bank, quint8 &selected) {
  if (!SelectBank(bank)) return TSelection::SelectFailed;
  if (!ReadRegisters(BankSelectRegister, 1)) return TSelection::ReadBackFailed;
  selected = RegisterBuffer[0];
  return TSelection::Done;
}

QString ReadErrorLine(const TExportPass &pass) {
  // A base of 0 names the bank alone. The upper-register pass gives, for example, "Bank 0
  // registers 64-127 read error!".
  const QString registers = pass.Base == 0 ? QString() : QStringLiteral(" registers 64-127");
  return QStringLiteral("Bank ") + QString::number(pass.Bank) + registers +
         QStringLiteral(" read error! Its lines are missing from the file.\r\n");
}

}  // namespace

TBankReadOutcome ReadBankChecked(quint8 bank, TBiSS_bank &bytes, quint8 &selected) {
  if (SelectAndReadBack(bank, selected) != TSelection::Done) return TBankReadOutcome::Failed;
  if (selected != bank) return TBankReadOutcome::Refused;
  if (!ReadRegisters(0x00, 64)) return TBankReadOutcome::Failed;
  bytes = RegisterBuffer;
  return TBankReadOutcome::Read;
}

bool WriteBankLines(QIODevice &file, int bank, int base, const TBiSS_bank &bytes, QString &errors) {
  QByteArray lines;
  lines.reserve(64 * 16);
  AppendBankLines(lines, bank, base, bytes);
  // A short write counts as a failure, the same as an error return.
  if (file.write(lines) == lines.size()) return true;
  errors += FileWriteError();
  return false;
}

TBankExport ExportAllBanks(QIODevice &file, const TBankPassStarting &passStarting) {
  TBankExport result;
  // Index -1 is the extra first pass: bank 0 at base 64. Indices 0 to 127 read each bank from
  // register 0.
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
      result.StoppedAt = pass.Bank;
      break;
    }
    // A refusal ends the bank list rather than signalling an exchange error. CommFailed stays
    // false, and the line naming the kept bank closes the file.
    if (selected != pass.Bank) {
      const QByteArray line = RefusedBankLine(pass.Bank, selected);
      if (file.write(line) != line.size()) result.Errors += FileWriteError();
      break;
    }
    // An unreadable bank is left out of the file, and the loop goes on to the next bank.
    if (!ReadRegisters(pass.Base, 64)) {
      result.Errors += ReadErrorLine(pass);
      result.CommFailed = true;
      result.Missing << pass.Bank;
      continue;
    }
    // A failed file write stops the export with neither CommFailed nor StoppedAt set.
    if (!WriteBankLines(file, pass.Bank, pass.Base, RegisterBuffer, result.Errors)) break;
  }
  return result;
}
