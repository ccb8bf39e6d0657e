// The file tools of page 8: saving the map read from the encoder to a CSV file, loading
// such a file into the encoder, and filling the map with zeros. A file is checked as a
// whole before anything is written, and both writes ask first: they replace the
// encoder's map for good once saved. A write that fails part way saves nothing and
// restarts the encoder; one that succeeds is read back and charted.

#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "logic/LoadedFile.h"
#include "logic/WholeFile.h"
#include "logic/WriteFailure.h"
#include "logic/config/ErrorMapFile.h"
#include "operations/config/ErrorMapOperations.h"
#include "window/Main.h"
#include "window/record/RecordScope.h"
#include "window/shell/FileDialogs.h"
#include "window/shell/OperationScope.h"
#include "window/shell/Orodja.h"
#include "window/shell/UserMessage.h"

#include <QDir>
#include <QFile>

namespace {

// Heading placed above the parse errors when a file is refused. The message then ends by stating
// that nothing was written.
const QString MapLoadErrorsHeading =
    QStringLiteral("Errors were encountered during loading / writting error map:\r\n");
// Shown in the progress label on each way the load stops before writing: no record, parse errors,
// or a declined question.
const QString NothingWrittenStatus = QStringLiteral("Nothing was written.");

// Bank numbers of the layout in index order, from layout.bank(0) to layout.bank(Banks - 1). The
// list is empty when Banks is zero.
QList<int> MapBanks(const TErrorMapLayout &layout) {
  QList<int> banks;
  for (int index = 0; index < layout.Banks; ++index) banks << layout.bank(index);
  return banks;
}

// The question names the banks about to be overwritten, in the form BanksText writes them.
QString ZeroQuestion(const TErrorMapLayout &layout) {
  return QStringLiteral(
             "Fill the encoder's error map (%1) with zeros and save it?\r\n"
             "The encoder's present error map will be lost!\r\nAre you sure?")
      .arg(BanksText(MapBanks(layout)));
}

// "8, 9, ..., 15, ": the banks of the map as the load's success names them.
QString BankNumbers(const TErrorMapLayout &layout) {
  QString banks;
  // Every bank, the last one included, is followed by ", ". The text is appended straight after
  // the load's success words.
  for (const int bank : MapBanks(layout)) banks += QStringLiteral("%1, ").arg(bank);
  return banks;
}

// Joins action, file and reason, with the name in the platform's separators. For example, "Cannot
// read the file", "maps/a.csv" and "denied" give "Cannot read the file maps\a.csv:" on Windows,
// with "denied" on the next line.
QString FileProblem(const QString &what, const QString &fileName, const QString &reason) {
  return QStringLiteral("%1 %2:\r\n%3").arg(what, QDir::toNativeSeparators(fileName), reason);
}

// Where and why a map write stopped, in the user's words.
QString WriteStopReason(const TErrorMapWrite &write) {
  // WriteFailed names the bank and, when known, the register. The two save ends name the command.
  // NotWritable and Saved fall through to the bare reason.
  switch (write.End) {
    case TErrorMapWriteEnd::WriteFailed:
      // For bank 9, register 12 and reason "timeout" this gives "bank 9, register 12 could not be
      // written (timeout)". Without a register, the text says the bank could not be selected.
      return (write.FailedRegister ? QStringLiteral("bank %1, register %2 could not be written")
                                         .arg(write.FailedBank)
                                         .arg(*write.FailedRegister)
                                   : QStringLiteral("bank %1 could not be selected").arg(write.FailedBank)) +
             QStringLiteral(" (%1)").arg(write.Reason);
    case TErrorMapWriteEnd::SaveNotSent:
      return QStringLiteral("the save command was not taken (%1)").arg(write.Reason);
    case TErrorMapWriteEnd::SaveUnconfirmed:
      return QStringLiteral("the reply to the save command is missing (%1)").arg(write.Reason);
    case TErrorMapWriteEnd::NotWritable:
    case TErrorMapWriteEnd::Saved:
      break;
  }
  return write.Reason;
}

// Turns the write's result into the shared failure form. Left stays Unchanged only for
// NotWritable.
TWriteFailure MapWriteFailure(const QString &operation, const TErrorMapWrite &write) {
  TWriteFailure failure{.Operation = operation,
                        .Reason = WriteStopReason(write),
                        .Written = {},
                        .NotWritten = {},
                        .Left = TEncoderLeft::Unchanged,
                        .SavedData = QStringLiteral("saved error map")};
  if (!write.Written.isEmpty()) failure.Written << BanksText(write.Written);
  if (!write.NotWritten.isEmpty()) failure.NotWritten << BanksText(write.NotWritten);
  // With the reply to the save missing, the save may have happened, so it is not listed as
  // unwritten. The other ends except NotWritable list the save as unwritten and record whether the
  // encoder was restarted.
  if (write.End == TErrorMapWriteEnd::SaveUnconfirmed) {
    failure.Left = TEncoderLeft::SaveUnconfirmed;
  } else if (write.End != TErrorMapWriteEnd::NotWritable) {
    failure.NotWritten << QStringLiteral("the save to non-volatile memory");
    failure.Left = write.Restarted ? TEncoderLeft::Restarted : TEncoderLeft::NotRestarted;
  }
  return failure;
}

}  // namespace

// The signature and a read with good checksums come before the file dialog, so the user picks a
// file only for a map that can be saved.
void TMainForm::btnErrorMapSaveFileClick() {
  const TOperationScope operation(*this);
  if (!operation.started()) return;
  if (!ReadEncoderSignature()) {
    ShowUserMessage(this, QStringLiteral("Error reading encoder signature!"));
    return;
  }
  // The file names the encoder as it answered just now.
  Encoder.Signature = EncoderSignature;
  TErrorMapRead read;
  bool checksumsOk = false;
  // The short circuit consults checksumsOk only after a read that succeeded, which is the only
  // path that sets it.
  if (!ReadErrorMapToChart(read, checksumsOk) || !checksumsOk) {
    lblErrMapFile->setText(
        NotSavedFileText({}, QStringLiteral("the map could not be read with good checksums.")));
    ShowUserMessage(this, QStringLiteral("Error reading Error Map from encoder!"));
    return;
  }
  const QString fileName = AskCsvFileToSave(SaveDialogTxt, QStringLiteral("Save Error Map data"));
  // setText returns void, so the label is set and the handler returns in one statement.
  if (fileName.isEmpty())
    return lblErrMapFile->setText(NotSavedFileText({}, QStringLiteral("no file was chosen.")));

  const TBusyCursor busy;
  // A read that succeeded had a layout.
  const TErrorMapLayout layout = *ErrorMapLayoutOf(EncoderFamily, EncoderSignature.KVT_FWverMinor);
  QString error;
  // The text is built from the banks just read and the identity set from the fresh signature. On
  // failure, error holds the reason, which is shown both in the label and in the dialog.
  if (WriteFileWhole(fileName, ErrorMapFileText(Encoder.Identity(), layout, read.Banks), &error))
    return lblErrMapFile->setText(SavedFileText(fileName));
  lblErrMapFile->setText(NotSavedFileText(fileName, error));
  ShowUserMessage(this, FileProblem(QStringLiteral("Cannot write the file"), fileName, error));
}

// A load runs in this order: a writable layout, a file, a parse of the whole file, and a record.
// It then refuses on any parse error, asks the user with OtherEncoderWarning's text, and finally
// writes.
void TMainForm::btnErroMapLoadFileClick() {
  const TOperationScope operation(*this);
  if (!operation.started()) return;
  const std::optional<TErrorMapLayout> layout =
      WritableErrorMapLayout(QStringLiteral("Loading an error map"));
  if (!layout) return;
  const QString fileName = AskFileToOpen(OpenDialogTxt, QStringLiteral("Load error map"));
  if (fileName.isEmpty()) return;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowUserMessage(this, FileProblem(QStringLiteral("Cannot read the file"), fileName, file.errorString()));
    return;
  }

  TErrorMapFileContent content;
  {
    // The busy cursor lives only through the parse, so it is gone before any dialog opens.
    const TBusyCursor busy;
    // The parse expects layout->points() values and reports each line number as it goes.
    content = ParseErrorMapFile(ErrorMapFileLines(file.readAll()), layout->points(), [this](int line) {
      ShowErrorMapProgress(QStringLiteral("Loading Line %1").arg(line));
    });
  }
  // The record opens after the parse, so a refused file is still recorded together with its
  // errors.
  TRecordScope record(*this, TRecordOperation::ErrorMapLoad,
                      {{QStringLiteral("file"), QDir::toNativeSeparators(fileName)},
                       {QStringLiteral("banks"), BanksText(MapBanks(*layout))},
                       {QStringLiteral("points"), layout->points()}});
  if (!record.started()) return ShowErrorMapProgress(NothingWrittenStatus);
  if (!content.Errors.isEmpty()) {
    ShowErrorMapProgress(NothingWrittenStatus);
    const QString message = MapLoadErrorsHeading + LimitedErrorList(content.Errors) +
                            QStringLiteral("Nothing was written to the encoder.");
    record.Complete(TRecordOutcome::Refused, message);
    return ShowUserMessage(this, message);
  }
  const QString warning = OtherEncoderWarning(content.Origin, Encoder.Identity());
  if (!AskUser(this, ErrorMapLoadQuestion(*layout, fileName, warning))) {
    ShowErrorMapProgress(NothingWrittenStatus);
    return record.Complete(TRecordOutcome::Cancelled, NothingWrittenStatus);
  }
  WriteErrorMapBytes(*layout, content.Bytes, QStringLiteral("Loading the error map"),
                     QStringLiteral("Sucessfully written banks: ") + BankNumbers(*layout), record);
}

// Writes points() zero bytes with no success words, so on success the record takes its text from
// the checksum label.
void TMainForm::btn1Click() {
  const TOperationScope operation(*this);
  if (!operation.started()) return;
  const std::optional<TErrorMapLayout> layout =
      WritableErrorMapLayout(QStringLiteral("Filling the error map with zeros"));
  if (!layout) return;
  TRecordScope record(*this, TRecordOperation::ErrorMapZero,
                      {{QStringLiteral("banks"), BanksText(MapBanks(*layout))},
                       {QStringLiteral("points"), layout->points()}});
  if (!record.started()) return;
  // Asked after the record starts, so a cancel is recorded too.
  if (!AskUser(this, ZeroQuestion(*layout)))
    return record.Complete(TRecordOutcome::Cancelled, QStringLiteral("Nothing was written."));
  WriteErrorMapBytes(*layout, std::vector<qint8>(std::size_t(layout->points()), 0),
                     QStringLiteral("Filling the error map with zeros"), {}, record);
}

// On any end but Saved, the failure is shown and recorded. On Saved, the map is read back, charted
// and compared point by point with what was sent.
void TMainForm::WriteErrorMapBytes(const TErrorMapLayout &layout, const std::vector<qint8> &bytes,
                                   const QString &operation, const QString &success, TRecordScope &record) {
  TErrorMapWrite write;
  {
    const TBusyCursor busy;
    const TErrorMapWriteSteps steps{
        .Restart = RestartSteps(),
        .BankStarting =
            [this](quint8 bank) {
              ShowErrorMapProgress(QStringLiteral("Writing Bank %1").arg(bank));
              ToggleCommLight();
            },
        .Saving = [this] { ShowErrorMapProgress(QStringLiteral("Saving to non-volatile memory...")); }};
    write = LoadErrorMap(layout, bytes, steps);
  }
  // Empty when no bank was written, so the records and messages then show an empty list.
  const QString written = write.Written.isEmpty() ? QString() : BanksText(write.Written);
  if (write.End != TErrorMapWriteEnd::Saved) {
    const QString failure = WriteFailureText(MapWriteFailure(operation, write));
    // Only the text up to the first CR LF goes to the progress label; the full failure goes to the
    // record and the dialog.
    ShowErrorMapProgress(failure.section(QStringLiteral("\r\n"), 0, 0));
    lblErrMapChecksum->setColor(Colors::LightRed);
    ReportCommError();
    record.Complete(TRecordOutcome::Failed, failure, {{QStringLiteral("written"), written}});
    return ShowUserMessage(this, failure);
  }

  // What the encoder holds now, charted, with its checksums.
  TErrorMapRead read;
  bool checksumsOk = false;
  // The map was saved, so a failed read-back is recorded as failed with the comm error, without
  // claiming the map itself is wrong.
  if (!ReadErrorMapToChart(read, checksumsOk)) {
    const QString message =
        QStringLiteral("The error map was written and saved (%1), but reading it back failed: %2")
            .arg(written, CommErrorText);
    record.Complete(TRecordOutcome::Failed, message, {{QStringLiteral("written"), written}});
    return ShowUserMessage(this, message);
  }
  // Bytes of all banks in bank order, reinterpreted as signed: a stored 200 becomes -56.
  std::vector<qint8> held;
  for (const TBiSS_bank &bank : read.Banks)
    for (const quint8 byte : bank) held.push_back(qint8(byte));
  int differing = 0;
  // Each unequal point adds 1, since the comparison yields a bool. Three mismatches leave
  // differing at 3.
  for (std::size_t point = 0; point < bytes.size(); ++point) differing += held[point] != bytes[point];
  const QVariantMap after{{QStringLiteral("written"), written},
                          {QStringLiteral("differing points"), differing},
                          {QStringLiteral("checksums agree"), checksumsOk}};
  // The checksum result goes into the record only. The outcome rests on the point comparison
  // alone.
  if (differing == 0) {
    // Without words of its own, the page's chart and checksum report are what the user sees.
    record.Complete(TRecordOutcome::Done, success.isEmpty() ? lblErrMapChecksum->text() : success, after);
    if (!success.isEmpty()) ShowUserMessage(this, success, QMessageBox::Information);
    return;
  }
  const QString message = QStringLiteral(
                              "The error map was written and saved (%1), but reading it back "
                              "shows %2 points that differ from what was written.")
                              .arg(written)
                              .arg(differing);
  record.Complete(TRecordOutcome::Failed, message, after);
  ShowUserMessage(this, message);
}

// Only the 8-bit map of family 2 takes a map from a file or zeros: its bytes are what a
// file's values stand for, and a 16-bit map would take them as halves of its values.
std::optional<TErrorMapLayout> TMainForm::WritableErrorMapLayout(const QString &operation) {
  const std::optional<TErrorMapLayout> layout =
      ErrorMapLayoutOf(EncoderFamily, EncoderSignature.KVT_FWverMinor);
  // A missing layout and a sixteen-bit one get the same not-supported message.
  if (layout && layout->eightBit()) return layout;
  TellNotSupported(this, operation);
  return std::nullopt;
}
