// The "User mem" page's bulk transfers: every user bank into a CSV file, and a CSV
// file back into the encoder. The encoder-side steps are SaveUserBanks and
// LoadUserMemory. A load file is read and checked whole before anything is sent: a
// file with any fault, or none of the format, writes nothing; a good one is written
// only once the user has seen which file, banks and encoder it is about.

#include "link/U380_BiSS_bidirectional.h"
#include "logic/LoadedFile.h"
#include "logic/WriteFailure.h"
#include "logic/tools/UserMemoryFile.h"
#include "operations/tools/UserMemoryOperations.h"
#include "window/Main.h"
#include "window/record/RecordScope.h"
#include "window/shell/FileDialogs.h"
#include "window/shell/OperationScope.h"
#include "window/shell/UserMessage.h"

#include <QDir>
#include <QFile>

namespace {

// Heads the list of file faults; the same heading starts both the message and the record of a
// refused load.
const QString UserMemoryLoadErrorsHeading =
    QStringLiteral("Errors were encountered during loading / writting user memory data:\r\n");
// Status and record text for every path that stops before LoadUserMemory runs: a record that did
// not start, a faulty file or a declined question.
const QString NothingWritten = QStringLiteral("Nothing was written to the encoder.");

// Each number is followed by a comma and a space, so {3, 4} gives "3, 4, "; only the full-success
// message uses it.
QString BankNumbers(const QList<int> &banks) {
  QString text;
  for (const int bank : banks) text += QString::number(bank) + QStringLiteral(", ");
  return text;
}

// The message of a load that did not end saved, and the state it leaves the encoder in.
TWriteFailure LoadFailure(const TUserMemoryLoad &load) {
  // Starts from an encoder left unchanged, listing the banks the load wrote and did not write; the
  // switch then adds the save and the encoder's state for ends past the reading.
  TWriteFailure failure{.Operation = QStringLiteral("Loading the user memory"),
                        .Reason = load.Reason,
                        .Written = {},
                        .NotWritten = {},
                        .Left = TEncoderLeft::Unchanged,
                        .SavedData = QStringLiteral("saved user memory")};
  if (!load.Written.isEmpty()) failure.Written << BanksText(load.Written);
  if (!load.NotWritten.isEmpty()) failure.NotWritten << BanksText(load.NotWritten);
  const bool restarted = load.Restarted;
  switch (load.End) {
    case TUserLoadEnd::ReadFailed:
      break;
    case TUserLoadEnd::WriteFailed:
    case TUserLoadEnd::SaveNotSent:
      failure.NotWritten << QStringLiteral("the save to non-volatile memory");
      // The save was never made, so what remains depends on whether the load restarted the
      // encoder.
      failure.Left = restarted ? TEncoderLeft::Restarted : TEncoderLeft::NotRestarted;
      break;
    case TUserLoadEnd::SaveUnconfirmed:
      failure.Left = TEncoderLeft::SaveUnconfirmed;
      break;
    case TUserLoadEnd::Saved:
    case TUserLoadEnd::ReadBackFailed:
      failure.Left = TEncoderLeft::Saved;
      break;
  }
  return failure;
}

}  // namespace

void TMainForm::btnUserMemSaveFileClick() {
  // Without banks nothing is asked or saved; the banks decide which lines SaveBankFile writes.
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
  // The banks are checked before the operation scope, so a load with no writable banks never
  // starts one.
  const std::optional<TUserBanks> banks = WritableUserBanks();
  if (!banks) return;
  const TOperationScope scope(*this);
  if (!scope.started()) return;

  const QString fileName = AskFileToOpen(OpenDialogTxt, QStringLiteral("Load user memmory data"));
  // An empty name means no file was chosen; nothing is shown.
  if (fileName.isEmpty()) return;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return ShowUserMessage(this, QStringLiteral("Cannot open the file %1:\r\n%2")
                                     .arg(QDir::toNativeSeparators(fileName), file.errorString()));
  // The whole file is parsed and checked before anything is sent. The busy cursor covers only the
  // parse, so it is gone before any message or question appears.
  TUserMemoryFileContent content;
  {
    const TBusyCursor busy;
    content = ParseUserMemoryFile(LoadedFileLines(file.readAll()), *banks, [this](int line) {
      ShowProgress(lblUserMemBulkStatus, QStringLiteral("Reading Line ") + QString::number(line));
    });
  }
  file.close();

  QList<int> named;
  for (const auto &[bank, image] : content.Banks) named << bank;
  // The record starts before the faults are checked, so a refused file is recorded too, with its
  // file, banks and values.
  TRecordScope record(*this, TRecordOperation::UserMemoryLoad,
                      {{QStringLiteral("file"), QDir::toNativeSeparators(fileName)},
                       {QStringLiteral("banks"), named.isEmpty() ? QString() : BanksText(named)},
                       {QStringLiteral("values"), content.values()}});
  // If the record cannot start, the load stops with nothing written.
  if (!record.started()) return lblUserMemBulkStatus->setText(NothingWritten);
  if (!content.Errors.isEmpty()) {
    lblUserMemBulkStatus->setText(NothingWritten);
    const QString message = UserMemoryLoadErrorsHeading + LimitedErrorList(content.Errors) + NothingWritten;
    record.Complete(TRecordOutcome::Refused, message);
    return ShowUserMessage(this, message);
  }
  const QString question =
      UserMemoryLoadQuestion(content, fileName, OtherEncoderWarning(content.Origin, Encoder.Identity()));
  // The question names the file and its banks and carries whatever OtherEncoderWarning gives for
  // the file's origin against this encoder; declining is recorded as cancelled.
  if (!AskUser(this, question)) {
    lblUserMemBulkStatus->setText(NothingWritten);
    return record.Complete(TRecordOutcome::Cancelled, NothingWritten);
  }

  TUserMemoryLoad load;
  {
    const TBusyCursor busy;
    const TUserMemoryLoadSteps steps{
        .Restart = RestartSteps(),
        .BankReading =
            [this](int bank) {
              ShowProgress(lblUserMemBulkStatus, QStringLiteral("Reading Bank ") + QString::number(bank));
            },
        .BankWriting =
            [this](int bank) {
              ShowProgress(lblUserMemBulkStatus, QStringLiteral("Writing Bank  ") + QString::number(bank));
            },
        .Saving =
            [this] {
              ShowProgress(lblUserMemBulkStatus, QStringLiteral("Saving to non-volatile memory..."));
            }};
    // The progress callbacks update the status label for each bank read, each bank written and the
    // save.
    load = LoadUserMemory(content.Banks, steps);
  }

  // Recorded with the outcome: the banks written and how many read-back bytes differ.
  const QVariantMap after{
      {QStringLiteral("written"), load.Written.isEmpty() ? QString() : BanksText(load.Written)},
      {QStringLiteral("differing bytes"), qulonglong(load.Differences.size())}};
  QString status, message;
  bool linkFailed = false;
  // Four endings: saved and read back equal; saved but some bytes differ; saved but not read back;
  // and any earlier stop, which LoadFailure describes.
  if (load.End == TUserLoadEnd::Saved && load.Differences.empty()) {
    status = QStringLiteral("Write finished.");
    message = QStringLiteral("Sucessfully written banks: ") + BankNumbers(load.Written);
  } else if (load.End == TUserLoadEnd::Saved) {
    QString differences;
    for (const TByteDifference &byte : load.Differences)
      differences +=
          ReadBackDifferenceText(byte.Bank, byte.Address, byte.Written, byte.Read) + QStringLiteral("\r\n");
    status = QStringLiteral("Write finished; the read-back differs.");
    const std::size_t count = load.Differences.size();
    // With one difference the text reads "1 byte differs", with three it reads "3 bytes differ";
    // the differences follow through LimitedErrorList.
    message = QStringLiteral("Written and saved: %1. Read back, %2 %3:\r\n")
                  .arg(BanksText(load.Written))
                  .arg(count)
                  .arg(count == 1 ? QStringLiteral("byte differs") : QStringLiteral("bytes differ")) +
              LimitedErrorList(differences);
  } else if (load.End == TUserLoadEnd::ReadBackFailed) {
    status = QStringLiteral("Write finished; not read back.");
    message = QStringLiteral("Written and saved: %1. Reading them back failed: %2")
                  .arg(BanksText(load.Written), load.Reason);
    linkFailed = true;
  } else {
    message = WriteFailureText(LoadFailure(load));
    // The status label takes only the first line of the failure message.
    status = message.section(QStringLiteral("\r\n"), 0, 0);
    linkFailed = true;
  }
  // Only a saved load with no differing byte counts as done. A differing read-back is recorded as
  // failed and shown as a warning, though the link still reports OK.
  const bool done = load.End == TUserLoadEnd::Saved && load.Differences.empty();
  record.Complete(done ? TRecordOutcome::Done : TRecordOutcome::Failed, message, after);
  lblUserMemBulkStatus->setText(status);
  if (linkFailed)
    ReportCommError();
  else
    ReportCommOk();
  ShowUserMessage(this, message, done ? QMessageBox::Information : QMessageBox::Warning);
}
