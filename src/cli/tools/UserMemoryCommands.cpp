// usermem save, load and test: the "User mem" page's bulk transfers and its test.

#include "cli/CommandSupport.h"
#include "cli/Handlers.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "logic/LoadedFile.h"
#include "logic/tools/BankFiles.h"
#include "logic/tools/UserMemoryFile.h"
#include "operations/tools/UserMemoryOperations.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QThread>

namespace {

// The user banks of the data sheet; nullopt, with status, when it names none or when
// (writes) the range cannot be trusted with writes.
std::optional<TUserBanks> UserBanks(TCommandRun &run, bool writes, TExit &status) {
  const TConnectedEncoder &encoder = run.encoder();
  const std::optional<TUserBanks> banks = NamedUserBanks(encoder.UserBankStart, encoder.UserBankEnd);
  // The exit status goes back through the out-parameter, since the return value only says whether
  // banks exist.
  if (!banks) {
    status = Refuse(run, QStringLiteral("The encoder's data sheet names no user memory. Nothing was sent."));
    return std::nullopt;
  }
  // Reads need only the named range; writes also pass UserBanksRefusal with the common checksum,
  // common bank and profile bank, and any non-empty text refuses.
  if (!writes) return banks;
  const QString refusal = UserBanksRefusal(*banks, {.CommonChecksumOk = encoder.EdsCommonChecksumOk,
                                                    .CommonBank = encoder.Signature.EDS_Common_bank_num,
                                                    .ProfileBank = encoder.EdsProfileBank});
  if (refusal.isEmpty()) return banks;
  status = run.Out.fail(TExit::Failed, refusal);
  return std::nullopt;
}

// Turns bank numbers into report words in the same order: [3, 5] gives ["bank 3", "bank 5"].
QStringList BankNames(const QList<int> &banks) {
  QStringList names;
  for (const int bank : banks) names << QStringLiteral("bank %1").arg(bank);
  return names;
}

}  // namespace

TExit RunUserMemorySave(TCommandRun &run) {
  TExit status = TExit::Done;
  const std::optional<TUserBanks> banks = UserBanks(run, false, status);
  if (!banks) return status;
  // Bank lines are collected in memory, so the file is written only after every bank was read
  // without error.
  QBuffer lines;
  lines.open(QIODevice::WriteOnly);
  const TBankExport result = SaveUserBanks(*banks, lines, [&run, &banks](int bank) {
    // The progress step is 1-based within the range: with First 4, bank 6 is step 3 of count().
    run.Progress.show(QStringLiteral("Reading bank %1").arg(bank), bank - banks->First + 1, banks->count());
  });
  run.Progress.finish();
  // A stop is checked before errors, so a stopped run reports the stop rather than the read errors
  // it caused.
  if (TProgress::StopRequested())
    return run.Out.fail(TExit::Failed, QStringLiteral("Stopped; no file was written."));
  if (!result.Errors.isEmpty())
    return run.Out.fail(TExit::Failed,
                        QStringLiteral("Errors were encountered during reading user memory; the "
                                       "file was not written:\n") +
                            result.Errors);
  const QString fileName = run.Call.Arguments[0];
  const QByteArray data = BankFileHeader(TBankFileKind::UserMemory, run.encoder().Identity()) + lines.data();
  // WriteWholeFile's own non-Done status is passed through unchanged.
  if (const TExit written = WriteWholeFile(run, fileName, data); written != TExit::Done) return written;
  run.Out.print(
      TRecord(QStringLiteral("file"))
          .add(QStringLiteral("file"), fileName)
          .add(QStringLiteral("bytes"), double(data.size()))
          .add(QStringLiteral("banks"), QStringLiteral("%1-%2").arg(banks->First).arg(banks->Last))
          .text(QStringLiteral("Saved banks %1-%2 to %3").arg(banks->First).arg(banks->Last).arg(fileName)));
  return TExit::Done;
}

TExit RunUserMemoryLoad(TCommandRun &run) {
  const QString operation = QStringLiteral("Loading the user memory");
  TExit status = TExit::Done;
  const std::optional<TUserBanks> banks = UserBanks(run, true, status);
  if (!banks) return status;
  const QString fileName = run.Call.Arguments[0];
  const std::optional<QByteArray> content = ReadWholeFile(run, fileName, status);
  if (!content) return status;

  // The whole file is checked before the first bank is written.
  const TUserMemoryFileContent file = ParseUserMemoryFile(LoadedFileLines(*content), *banks);
  // A bad file exits with FileProblem rather than Failed, and nothing has been sent to the encoder
  // yet.
  if (!file.Errors.isEmpty())
    return run.Out.fail(
        TExit::FileProblem,
        QStringLiteral("%1 cannot be loaded; nothing was written:\n").arg(fileName) + file.Errors);

  const int count = int(file.Banks.size());
  int started = 0;
  // Restarts block the thread with msleep and switch the supply with the interface's own commands;
  // read-back shows no progress.
  const TUserMemoryLoadSteps steps{
      .Restart = {.Wait = [](quint32 ms) { QThread::msleep(ms); }, .Supply = SwitchSupply},
      .BankReading = {},
      .BankWriting =
          [&](int bank) { run.Progress.show(QStringLiteral("Writing bank %1").arg(bank), ++started, count); },
      .Saving = [&run] { run.Progress.show(QStringLiteral("Saving to non-volatile memory")); }};
  const TUserMemoryLoad load = LoadUserMemory(file.Banks, steps);
  run.Progress.finish();
  // The failure is prefilled for the common case; the cases below adjust what is left unwritten
  // and the encoder's state.
  TWriteFailure failure{.Operation = operation,
                        .Reason = load.Reason,
                        .Written = BankNames(load.Written),
                        .NotWritten = BankNames(load.NotWritten),
                        .Left = TEncoderLeft::Unchanged,
                        .SavedData = QStringLiteral("saved user memory")};
  switch (load.End) {
    case TUserLoadEnd::Saved:
      break;
    // A failure before any write leaves the encoder as it was, which matches the prefilled Left.
    case TUserLoadEnd::ReadFailed:
      return FailWrite(run, failure);
    case TUserLoadEnd::WriteFailed:
    // The save never happened here, so it is listed as not written; whether the encoder was
    // restarted comes from the load.
    case TUserLoadEnd::SaveNotSent:
      failure.NotWritten << QStringLiteral("the save");
      failure.Left = load.Restarted ? TEncoderLeft::Restarted : TEncoderLeft::NotRestarted;
      return FailWrite(run, failure);
    case TUserLoadEnd::SaveUnconfirmed:
      failure.Left = TEncoderLeft::SaveUnconfirmed;
      return FailWrite(run, failure);
    // Written and saved but not verified, so this is a plain failure with the reason rather than a
    // write failure.
    case TUserLoadEnd::ReadBackFailed:
      return run.Out.fail(TExit::Failed, QStringLiteral("The user memory was written and saved, but it could "
                                                        "not be read back: %1")
                                             .arg(load.Reason));
  }

  // Nothing is reported written that was not read back.
  QList<int> differing;
  // Each bank is kept once, in order of its first difference: differences in banks 5, 5 and 7 give
  // [5, 7].
  for (const TByteDifference &byte : load.Differences)
    if (!differing.contains(byte.Bank)) differing << byte.Bank;
  // The written banks are reported first; a verify failure is then reported separately with its
  // own status.
  run.Out.print(TRecord(QStringLiteral("user-memory"))
                    .add(QStringLiteral("file"), fileName)
                    .add(QStringLiteral("written"), JsonTexts(BankNames(load.Written)))
                    .add(QStringLiteral("differing"), JsonTexts(BankNames(differing)))
                    .text(QStringLiteral("Written and saved: %1")
                              .arg(BankNames(load.Written).join(QStringLiteral(", ")))));
  if (!differing.isEmpty())
    return run.Out.fail(TExit::Failed,
                        QStringLiteral("Verify failed: %1 read back other values than written.")
                            .arg(BankNames(differing).join(QStringLiteral(", "))));
  return TExit::Done;
}

TExit RunUserMemoryTest(TCommandRun &run) {
  TExit status = TExit::Done;
  const std::optional<TUserBanks> banks = UserBanks(run, true, status);
  if (!banks) return status;
  // Confirmation is required because the test overwrites every user bank, which end up holding
  // zeros.
  if (const TExit yes = RequireYes(run, QStringLiteral("every user bank (banks %1-%2), which then hold zeros")
                                            .arg(banks->First)
                                            .arg(banks->Last));
      yes != TExit::Done)
    return yes;
  QRandomGenerator random = QRandomGenerator::securelySeeded();
  const TUserTestOutcome outcome = TestUserMemory(
      *banks, [&random] { return quint8(random.bounded(255)); }, SwitchSupply,
      [&run, &banks](const TUserTestProgress &progress) {
        // The total assumes four steps per bank: eight banks give 32; the result of show is handed
        // back to TestUserMemory.
        return run.Progress.show(UserMemoryTestText(progress).simplified(), progress.Done,
                                 4 * banks->count());
      });
  run.Progress.finish();
  switch (outcome) {
    case TUserTestOutcome::Passed:
      run.Out.print(
          TRecord(QStringLiteral("user-memory-test"))
              .add(QStringLiteral("banks"), QStringLiteral("%1-%2").arg(banks->First).arg(banks->Last))
              .add(QStringLiteral("passed"), true)
              .text(QStringLiteral("Verify OK.")));
      return TExit::Done;
    // Both failure and stop leave the banks holding test data, as both messages say.
    case TUserTestOutcome::Failed:
      return run.Out.fail(TExit::Failed,
                          QStringLiteral("The user-memory test failed: %1\nThe user banks hold "
                                         "test data now.")
                              .arg(CommErrorText));
    case TUserTestOutcome::Stopped:
      return run.Out.fail(TExit::Failed,
                          QStringLiteral("The user-memory test was stopped; the user banks hold "
                                         "test data now."));
  }
  // Reached only for an outcome value none of the cases name.
  return TExit::Failed;
}
