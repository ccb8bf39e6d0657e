// Saving the CSV files of the bank tools, shared by the all-banks export and the
// user-memory save: the signature, the dialog, the file with its header, the data
// lines with their progress, and the collected errors at the end.

#include "link/U380_BiSS_bidirectional.h"
#include "window/Main.h"
#include "window/shell/FileDialogs.h"
#include "window/shell/OperationScope.h"
#include "window/shell/UserMessage.h"

#include <QDir>
#include <QFile>

void TMainForm::SaveBankFile(const TBankFileSave &save) {
  const TOperationScope scope(*this);
  if (!scope.started()) return;
  if (!ReadEncoderSignature())
    return ShowUserMessage(this, QStringLiteral("Error reading encoder signature!"));

  TBankExport result;
  QFile file(AskCsvFileToSave(SaveDialogTxt, save.Title));
  if (!file.fileName().isEmpty()) {
    const TBusyCursor busy;
    const QByteArray header = BankFileHeader(save.Kind, Encoder.Identity());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(header) != header.size())
      return ShowUserMessage(this, QStringLiteral("Cannot create the file %1:\r\n%2")
                                       .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    result = save.WriteLines(file, [&save](int bank) {
      save.Progress->setText(QStringLiteral("Reading Bank ") + QString::number(bank));
      save.Progress->repaint();
    });
    if (!file.flush())
      result.Errors += QStringLiteral("File write error: ") + file.errorString() + QStringLiteral("\r\n");
    file.close();
  }
  save.Progress->setText(QStringLiteral("Reading finished."));
  if (result.CommFailed) ReportCommError();
  if (!result.Errors.isEmpty()) ShowUserMessage(this, save.ErrorsHeading + result.Errors);
}
