// errmap save, load and zero: the Error Map page's file tools and its zero map. A map
// is written only when the whole file is good, --yes was given and the encoder is not
// write protected, and it is read back after the save.

#include "cli/CommandSupport.h"
#include "cli/Handlers.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "logic/config/ErrorMapFile.h"
#include "operations/config/ErrorMapOperations.h"

#include <QThread>

namespace {

// Looks the map's layout up from the encoder family and the firmware minor number. A read (writes
// false) accepts any known layout, while a write also needs the 8-bit one. On refusal it sets
// status from Refuse and returns nullopt, so callers return that status unchanged.
std::optional<TErrorMapLayout> MapLayout(TCommandRun &run, const QString &operation, bool writes,
                                         TExit &status) {
  const TConnectedEncoder &encoder = run.encoder();
  const std::optional<TErrorMapLayout> layout =
      ErrorMapLayoutOf(encoder.Family, encoder.Signature.KVT_FWverMinor);
  // Only the 8-bit map takes a map from a file or zeros: a 16-bit map would take the
  // bytes as halves of its values.
  if (layout && (!writes || layout->eightBit())) return layout;
  status = Refuse(run, operation + QStringLiteral(" is not supported for this encoder. Nothing was sent."));
  return std::nullopt;
}

// Builds the per-bank progress callback: the step shown is bank - FirstBank + 1 of Banks, so with
// FirstBank 4 and Banks 8, bank 4 shows 1 of 8 and bank 11 shows 8 of 8. The callback holds run by
// reference and must not outlive it.
TErrorMapBankStarting BankProgress(TCommandRun &run, const TErrorMapLayout &layout, const QString &what) {
  return [&run, layout, what](quint8 bank) {
    run.Progress.show(what.arg(bank), bank - layout.FirstBank + 1, layout.Banks);
  };
}

// Reads the map; an empty text when it was read with good checksums, else why not.
QString ReadCheckedMap(TCommandRun &run, const TErrorMapLayout &layout, TErrorMapRead &read) {
  const bool complete =
      ReadErrorMap(layout, read, BankProgress(run, layout, QStringLiteral("Reading bank %1")));
  // Finished before any message is returned, so the text is not printed over the progress line.
  run.Progress.finish();
  if (!complete) return QStringLiteral("the error map could not be read: ") + CommErrorText;
  std::vector<quint8> sums;
  // Takes one checksum per bank in the order read, and the report sets these against the checksums
  // stored in the encoder.
  for (const TBiSS_bank &bank : read.Banks) sums.push_back(ErrorMapBankChecksum(bank));
  const TErrorMapChecksumReport report = ErrorMapChecksumReport(layout, sums, read.Stored);
  if (report.Ok) return {};
  return QStringLiteral("the error map's checksums are wrong:\n") +
         PlainText(report.FirstColumn + u'\n' + report.SecondColumn).trimmed();
}

// After a save: the map read back with good checksums, holding bytes.
TExit VerifyMap(TCommandRun &run, const TErrorMapLayout &layout, const std::vector<qint8> &bytes,
                const QString &operation) {
  TErrorMapRead read;
  const QString problem = ReadCheckedMap(run, layout, read);
  if (!problem.isEmpty())
    return run.Out.fail(TExit::Failed,
                        QStringLiteral("%1: the map was written and saved, but %2").arg(operation, problem));
  // Point n sits in bank n / 64 at place n % 64, so point 130 is place 2 of the third bank read.
  // Each byte is compared as unsigned, so a value of -1 matches a read 255, and the message shows
  // the read byte as signed to match the expected one.
  for (std::size_t point = 0; point < bytes.size(); ++point)
    if (read.Banks[point / 64][point % 64] != quint8(bytes[point]))
      return run.Out.fail(TExit::Failed, QStringLiteral("Verify failed after %1: point %2 reads %3, not %4.")
                                             .arg(operation.toLower())
                                             .arg(point)
                                             .arg(qint8(read.Banks[point / 64][point % 64]))
                                             .arg(bytes[point]));
  // Printed only when every point matched.
  run.Out.print(
      TRecord(QStringLiteral("error-map"))
          .add(QStringLiteral("points"), int(bytes.size()))
          .add(QStringLiteral("first-bank"), layout.FirstBank)
          .add(QStringLiteral("banks"), layout.Banks)
          .add(QStringLiteral("verified"), true)
          .text(QStringLiteral("Error map of %1 points written, saved and read back.").arg(bytes.size())));
  return TExit::Done;
}

// The restart waits by sleeping this thread and powers the encoder through SwitchSupply, and the
// Saving callback shows a line without a count. Both progress callbacks hold run by reference.
TErrorMapWriteSteps MapWriteSteps(TCommandRun &run, const TErrorMapLayout &layout) {
  return {.Restart = {.Wait = [](quint32 ms) { QThread::msleep(ms); }, .Supply = SwitchSupply},
          .BankStarting = BankProgress(run, layout, QStringLiteral("Writing bank %1")),
          .Saving = [&run] { run.Progress.show(QStringLiteral("Saving to non-volatile memory")); }};
}

// A map write that did not end saved: what was written, and the state it left.
TExit FailMapWrite(TCommandRun &run, const QString &operation, const TErrorMapWrite &write) {
  // Written and NotWritten each hold one text naming the banks, or nothing when that list is
  // empty.
  TWriteFailure failure{
      .Operation = operation,
      .Reason = write.Reason,
      .Written = write.Written.isEmpty() ? QStringList() : QStringList{BanksText(write.Written)},
      .NotWritten = write.NotWritten.isEmpty() ? QStringList() : QStringList{BanksText(write.NotWritten)},
      .Left = TEncoderLeft::Unchanged,
      .SavedData = QStringLiteral("saved error map")};
  // An unconfirmed save keeps the bank lists as they are, and a not-writable end leaves the
  // encoder marked unchanged. Every other end adds the save to what was not done and reports
  // whether the encoder was restarted.
  if (write.End == TErrorMapWriteEnd::SaveUnconfirmed) {
    failure.Left = TEncoderLeft::SaveUnconfirmed;
  } else if (write.End != TErrorMapWriteEnd::NotWritable) {
    failure.NotWritten << QStringLiteral("the save");
    failure.Left = write.Restarted ? TEncoderLeft::Restarted : TEncoderLeft::NotRestarted;
  }
  return FailWrite(run, failure);
}

// The checks every map write makes before its first register: the family, the
// encoder's write protection and --yes.
TExit CheckMapWrite(TCommandRun &run, const QString &operation, const QString &overwrite) {
  TExit status = TExit::Done;
  const std::optional<TConfigLayout> layout = ServedLayout(run, operation, status);
  if (!layout) return status;
  TConfiguration config;
  // The configuration read here serves only the write-protection check and is then dropped.
  if (const TExit unlocked = ReadUnlockedConfiguration(run, *layout, config, operation);
      unlocked != TExit::Done)
    return unlocked;
  // --yes is checked last, so a missing flag is reported only after the encoder is found to be
  // served and unlocked.
  return RequireYes(run, overwrite);
}

}  // namespace

TExit RunErrorMapSave(TCommandRun &run) {
  TExit status = TExit::Done;
  // writes is false, so a 16-bit map can be saved to a file even though it cannot be loaded or
  // zeroed.
  const std::optional<TErrorMapLayout> layout =
      MapLayout(run, QStringLiteral("Saving the error map"), false, status);
  if (!layout) return status;
  TErrorMapRead read;
  // A read that fails or has wrong checksums stops before any file is touched.
  if (const QString problem = ReadCheckedMap(run, *layout, read); !problem.isEmpty())
    return run.Out.fail(TExit::Failed, QStringLiteral("No file was saved: ") + problem);
  const QString fileName = run.Call.Arguments[0];
  // The file text is built from the encoder's identity, the layout and the banks just read.
  const QByteArray data = ErrorMapFileText(run.encoder().Identity(), *layout, read.Banks);
  if (const TExit written = WriteWholeFile(run, fileName, data); written != TExit::Done) return written;
  run.Out.print(
      TRecord(QStringLiteral("file"))
          .add(QStringLiteral("file"), fileName)
          .add(QStringLiteral("bytes"), double(data.size()))
          .add(QStringLiteral("points"), layout->points())
          .text(QStringLiteral("Saved the error map (%1 points) to %2").arg(layout->points()).arg(fileName)));
  return TExit::Done;
}

TExit RunErrorMapLoad(TCommandRun &run) {
  const QString operation = QStringLiteral("Loading an error map");
  TExit status = TExit::Done;
  const std::optional<TErrorMapLayout> layout = MapLayout(run, operation, true, status);
  if (!layout) return status;
  const QString fileName = run.Call.Arguments[0];
  const std::optional<QByteArray> content = ReadWholeFile(run, fileName, status);
  if (!content) return status;
  // Parsed against the layout's point count. Any error stops with FileProblem before the flag
  // checks or any write.
  const TErrorMapFileContent file = ParseErrorMapFile(ErrorMapFileLines(*content), layout->points());
  if (!file.Errors.isEmpty())
    return run.Out.fail(
        TExit::FileProblem,
        QStringLiteral("%1 cannot be loaded; nothing was written:\n").arg(fileName) + file.Errors);
  // Told before the flag is asked for, as the window puts it into its question.
  if (const QString warning = OtherEncoderWarning(file.Origin, run.encoder().Identity()); !warning.isEmpty())
    run.Out.note(PlainText(warning));
  // Checked after the file is parsed, so a bad file is reported even without --yes.
  if (const TExit checked = CheckMapWrite(run, operation, QStringLiteral("the encoder's error map"));
      checked != TExit::Done)
    return checked;

  const TErrorMapWrite write = LoadErrorMap(*layout, file.Bytes, MapWriteSteps(run, *layout));
  run.Progress.finish();
  // Any end other than Saved is reported by FailMapWrite and skips the read-back.
  if (write.End != TErrorMapWriteEnd::Saved) return FailMapWrite(run, operation, write);
  // The read-back compares against the file's bytes and checks the checksums again.
  return VerifyMap(run, *layout, file.Bytes, operation);
}

TExit RunErrorMapZero(TCommandRun &run) {
  const QString operation = QStringLiteral("Filling the error map with zeros");
  TExit status = TExit::Done;
  const std::optional<TErrorMapLayout> layout = MapLayout(run, operation, true, status);
  if (!layout) return status;
  if (const TExit checked =
          CheckMapWrite(run, operation, QStringLiteral("the encoder's error map with zeros"));
      checked != TExit::Done)
    return checked;
  const TErrorMapWrite write = ZeroErrorMap(*layout, MapWriteSteps(run, *layout));
  run.Progress.finish();
  if (write.End != TErrorMapWriteEnd::Saved) return FailMapWrite(run, operation, write);
  // The expected map holds one zero for each point of the layout.
  return VerifyMap(run, *layout, std::vector<qint8>(std::size_t(layout->points()), 0), operation);
}
