// The "User mem" page's bulk transfers: every user bank into a CSV file, and a CSV
// file back into the encoder. The encoder-side steps are SaveUserBanks and
// WriteUserBanks; a load file is checked whole before the first bank is written.

#include "link/U380_BiSS_bidirectional.h"
#include "operations/tools/UserMemoryOperations.h"
#include "window/Main.h"
#include "window/shell/FileDialogs.h"
#include "window/shell/OperationScope.h"
#include "window/shell/UserMessage.h"

#include <QDir>
#include <QFile>

void TMainForm::btnUserMemSaveFileClick() {
  const std::optional<TUserBanks> banks = NamedUserBanks(UserBankStart, UserBankEnd);
  if (!banks) return;
  SaveBankFile({.Kind = TBankFileKind::UserMemory,
                .Title = QStringLiteral("Save user memmory data"),
                .Progress = lblUserMemBulkStatus,
                .ErrorsHeading = QStringLiteral("Errors were encountered during reading user memory:\r\n"),
                .WriteLines = [banks = *banks](QIODevice &file, const TBankPassStarting &bankStarting) {
                  return SaveUserBanks(banks, file, bankStarting);
                }});
}

void TMainForm::btnUserMemLoadFileClick() {
  const std::optional<TUserBanks> banks = WritableUserBanks();
  if (!banks) return;
  const TOperationScope scope(*this);
  if (!scope.started()) return;

  QString errors;
  QString written;
  QFile file(AskFileToOpen(OpenDialogTxt, QStringLiteral("Load user memmory data")));
  if (!file.fileName().isEmpty()) {
    if (!file.open(QIODevice::ReadOnly))
      return ShowUserMessage(this, QStringLiteral("Cannot open the file %1:\r\n%2")
                                       .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    const TBusyCursor busy;
    TUserMemoryLoad load(*banks);
    for (int number = 1; !file.atEnd(); ++number) {
      lblUserMemBulkStatus->setText(QStringLiteral("Reading Line ") + QString::number(number));
      lblUserMemBulkStatus->repaint();
      QByteArray line = file.readLine();
      while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
      load.addLine(number, QString::fromLatin1(line));
    }
    file.close();

    const TUserBanksWrite result = WriteUserBanks(load.images(), [this](int bank) {
      lblUserMemBulkStatus->setText(QStringLiteral("Writing Bank  ") + QString::number(bank));
      lblUserMemBulkStatus->repaint();
    });
    errors = load.errors() + result.Errors;
    for (const int bank : result.Written) written += QString::number(bank) + QStringLiteral(", ");
    lblUserMemBulkStatus->setText(QStringLiteral("Write finished."));
    if (result.CommFailed) ReportCommError();
  }
  if (!errors.isEmpty())
    ShowUserMessage(
        this,
        QStringLiteral("Errors were encountered during loading / writting user memory data:\r\n") + errors);
  ShowUserMessage(this, QStringLiteral("Sucessfully written banks: ") + written, QMessageBox::Information);
}
