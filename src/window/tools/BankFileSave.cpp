// Saving the CSV files of the bank tools, shared by the all-banks export and the
// user-memory save: the signature, the dialog, the file with its header, the data
// lines with their progress, and the collected errors at the end. The file goes to a
// temporary file that replaces the chosen one only once it is complete, so a failure
// or a crash halfway leaves any older file of that name as it was; the progress label
// ends with where the file went, or why it did not.

#include "link/U380_BiSS_bidirectional.h"
#include "logic/LoadedFile.h"
#include "logic/WholeFile.h"
#include "logic/WriteFailure.h"
#include "window/Main.h"
#include "window/shell/FileDialogs.h"
#include "window/shell/OperationScope.h"
#include "window/shell/UserMessage.h"

#include <QDir>
#include <QSaveFile>

namespace {

// Why a file that was written lacks lines: empty when it has them all.
QString Incompleteness(const TBankExport &result) {
  QStringList reasons;
  if (!result.Missing.isEmpty()) reasons << BanksText(result.Missing) + QStringLiteral(" could not be read");
  if (result.StoppedAt)
    reasons << QStringLiteral("stopped at bank %1, which could not be read").arg(*result.StoppedAt);
  return reasons.join(QStringLiteral("; "));
}

}  // namespace

void TMainForm::SaveBankFile(const TBankFileSave &save) {
  const TOperationScope scope(*this);
  if (!scope.started()) return;
  if (!ReadEncoderSignature())
    return ShowUserMessage(this, QStringLiteral("Error reading encoder signature!"));

  const QString fileName = AskCsvFileToSave(SaveDialogTxt, save.Title);
  if (fileName.isEmpty())
    return save.Progress->setText(QStringLiteral("Reading finished.\r\n") +
                                  NotSavedFileText({}, QStringLiteral("no file was chosen.")));

  const TBusyCursor busy;
  QSaveFile file(fileName);
  const QByteArray header = BankFileHeader(save.Kind, Encoder.Identity());
  if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size()) {
    save.Progress->setText(NotSavedFileText(fileName, file.errorString()));
    return ShowUserMessage(this, QStringLiteral("Cannot create the file %1:\r\n%2")
                                     .arg(QDir::toNativeSeparators(fileName), file.errorString()));
  }
  TBankExport result = save.WriteLines(file, [this, &save](int bank) {
    ShowProgress(save.Progress, QStringLiteral("Reading Bank ") + QString::number(bank));
  });
  QString outcome;
  if (file.commit()) {
    outcome = SavedFileText(fileName, Incompleteness(result));
  } else {
    outcome = NotSavedFileText(fileName, file.errorString());
    result.Errors += QStringLiteral("File write error: ") + file.errorString() + QStringLiteral("\r\n");
  }
  save.Progress->setText(QStringLiteral("Reading finished.\r\n") + outcome);
  if (result.CommFailed) ReportCommError();
  if (!result.Errors.isEmpty()) ShowUserMessage(this, save.ErrorsHeading + LimitedErrorList(result.Errors));
}
