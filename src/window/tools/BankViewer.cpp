// The "BiSS Banks" page: one bank in the grid, and every bank into one CSV file. The
// encoder-side steps are ReadBankChecked and ExportAllBanks; only the bank select
// register is ever written.

#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "logic/tools/BankFiles.h"
#include "logic/tools/EncoderData.h"
#include "operations/tools/BankOperations.h"
#include "window/Main.h"

#include <QSpinBox>
#include <QTableWidget>

void TMainForm::btnBankReadClick() {
  for (int row = 0; row < stgrBank->rowCount(); ++row)
    for (int column = 0; column < stgrBank->columnCount(); ++column) stgrBank->item(row, column)->setText({});

  // The read's result stays on the page; the status panel keeps to the link.
  const int bank = seBankSelect->value();
  TBiSS_bank bytes{};
  quint8 selected = 0;
  switch (ReadBankChecked(quint8(bank), bytes, selected)) {
    case TBankReadOutcome::Failed:
      lblBankReadResult->setText(
          QStringLiteral("Bank %1 could not be read: %2").arg(bank).arg(CommErrorText.simplified()));
      lblBankReadResult->setColor(Colors::LightRed);
      return ShowStatusError(QStringLiteral("Error\r\n") + CommErrorText);
    case TBankReadOutcome::Refused:
      lblBankReadResult->setText(
          QStringLiteral("Bank %1 not available (selected: %2)").arg(bank).arg(selected));
      lblBankReadResult->setColor(Colors::LightRed);
      return ReportCommOk();
    case TBankReadOutcome::Read:
      break;
  }
  for (int row = 0; row < int(bytes.size()); ++row) {
    stgrBank->item(row, 0)->setText(RegisterHexText(quint8(row)));
    stgrBank->item(row, 1)->setText(RegisterHexText(bytes[row]));
    stgrBank->item(row, 2)->setText(QString::number(bytes[row]));
  }
  lblBankReadResult->setText(QStringLiteral("Bank %1 read.").arg(bank));
  lblBankReadResult->setColor(Colors::LightGreen);
  ReportCommOk();
}

void TMainForm::btnSaveAllBanksClick() {
  SaveBankFile({.Kind = TBankFileKind::AllBanks,
                .Title = QStringLiteral("Save data from all banks"),
                .Progress = lblSaveAllBanks,
                .ErrorsHeading = QStringLiteral("Errors were encountered during reading banks:\r\n"),
                .WriteLines = ExportAllBanks});
}
