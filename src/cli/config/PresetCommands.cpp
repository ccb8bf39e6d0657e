// zero, multiturn, factory-reset and selfcal: the presets of the configuration pages
// and the Calibration page's start, each refused before its first write where the
// window would warn or ask.

#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/Handlers.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "logic/config/ConfigFields.h"
#include "logic/config/SelfCalibration.h"
#include "logic/config/ZeroPreset.h"
#include "operations/config/ConfigurationWriteOperations.h"
#include "operations/config/SelfCalibrationOperations.h"
#include "operations/config/ZeroPresetOperations.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

namespace {

// Restart steps shared by the zero preset and the factory reset: a wait sleeps this thread, and
// the supply is switched through SwitchSupply.
const TRestartSteps PlainRestart{.Wait = [](quint32 ms) { QThread::msleep(ms); }, .Supply = SwitchSupply};

// The multiturn count read after a preset, against the count preset: the shaft may
// have crossed the zero of a turn meanwhile, so one count either way is the same.
bool CounterAsPreset(qint64 read, qint64 preset, int multiturnBits) {
  // Needs multiturnBits below 63 so the shift fits in qint64; with 12 bits the modulus is 4096.
  const qint64 modulus = qint64(1) << multiturnBits;
  // C++ % keeps the sign of read - preset, so adding modulus and taking % again brings the
  // difference into 0..modulus-1. With 12 bits, preset 4095 and read 0 give (-4095 % 4096 + 4096)
  // % 4096 = 1.
  const qint64 difference = ((read - preset) % modulus + modulus) % modulus;
  // Accepts 0, 1 and modulus - 1. With preset 0, a read of 4095 gives 4095 and passes, while a
  // read of 2 gives 2 and fails.
  return difference <= 1 || difference == modulus - 1;
}

TExit ZeroPresetFailure(TCommandRun &run, const TZeroPresetResult &result) {
  const QString operation = QStringLiteral("The zero preset");
  const QString counter = QStringLiteral("the multiturn counter");
  const QString zero = QStringLiteral("the new zero position");
  const QString unable = QStringLiteral("Unable to set zero position. Errors encountered: ");
  // Maps each failed end to its message and exit. RunZero handles Done and NotApproved before
  // calling this, so those two fall through to the final Failed.
  switch (result.End) {
    case TZeroPresetEnd::Done:
    case TZeroPresetEnd::NotApproved:
      break;
    case TZeroPresetEnd::UnfitFrame:
      return Refuse(run, unable + result.FrameErrors + QStringLiteral("\nNothing was written."));
    case TZeroPresetEnd::ReadFailed:
      return run.Out.fail(TExit::Failed, unable + CommErrorText + QStringLiteral("\nNothing was written."));
    case TZeroPresetEnd::ValuesRefused:
      return Refuse(run, result.Refusal);
    case TZeroPresetEnd::MultiturnPresetFailed:
      // The counter preset failed first, so neither the counter nor the zero was written and the
      // encoder is reported unchanged.
      return FailWrite(run, {.Operation = operation,
                             .Reason = result.Reason,
                             .Written = {},
                             .NotWritten = {counter, zero},
                             .Left = TEncoderLeft::Unchanged});
    case TZeroPresetEnd::WriteFailed:
      // The counter is listed as written, with its value 0, only when its preset went through. The
      // state the encoder was left in comes from the configuration write's own result.
      return FailWrite(run, {.Operation = operation,
                             .Reason = result.Reason,
                             .Written = result.CounterPreset ? QStringList{counter + QStringLiteral(" (0)")}
                                                             : QStringList(),
                             .NotWritten = {zero},
                             .Left = EncoderLeftAfter(result.Write),
                             .SavedData = QStringLiteral("saved configuration")});
    // The save and restart are done here, so this is a plain failure rather than a write failure
    // that lists parts.
    case TZeroPresetEnd::ReadBackFailed:
      return run.Out.fail(TExit::Failed,
                          QStringLiteral("The zero preset wrote and saved the new zero position "
                                         "and restarted the encoder, but reading it back failed: ") +
                              result.Reason);
    case TZeroPresetEnd::SecondMultiturnPresetFailed:
      // The new zero is saved; only the counter preset repeated after the restart is missing.
      return FailWrite(run, {.Operation = operation,
                             .Reason = result.Reason,
                             .Written = {zero},
                             .NotWritten = {counter + QStringLiteral(" after the restart")},
                             .Left = TEncoderLeft::Saved});
  }
  // Reached only for Done and NotApproved.
  return TExit::Failed;
}

// Skips lamps without a state. Each lamp that has one is added to the JSON array and also,
// indented by two spaces, to text, which the caller has already filled.
QJsonArray SelfCalLampStates(const TSelfCalLamps &lamps, quint32 limitMs, QString &text) {
  QJsonArray states;
  for (int lamp = 0; lamp < SelfCalLampCount; ++lamp) {
    if (!lamps[lamp]) continue;
    // The timeout lamp's caption names the time limit, so it is built from limitMs.
    const QString name = lamp == int(SelfCalLamp::Timeout) ? SelfCalTimeoutCaption(limitMs)
                                                           : SelfCalLampCaption(SelfCalLamp(lamp));
    const QString state = LampWord(*lamps[lamp]);
    states.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("state"), state}});
    text += QStringLiteral("  %1: %2\n").arg(name, state);
  }
  return states;
}

}  // namespace

TExit RunZero(TCommandRun &run) {
  const QString operation = QStringLiteral("The zero preset");
  TExit status = TExit::Done;
  const std::optional<TConfigLayout> layout = ServedLayout(run, operation, status);
  if (!layout) return status;
  TConfiguration present;
  // Refuses a write-protected encoder before PresetZero sends anything; the configuration read
  // here is not used afterwards.
  if (const TExit unlocked = ReadUnlockedConfiguration(run, *layout, present, operation);
      unlocked != TExit::Done)
    return unlocked;

  // ApproveWrite fills refusal, and every configuration read PresetZero makes fills lastRead.
  // After PresetZero returns, lastRead is the last state read from the encoder.
  QString refusal;
  TConfiguration lastRead;
  const TZeroPresetSteps steps{
      .ReadDataSheet = {},
      .ReadConfiguration =
          [&](TConfiguration &config) {
            // Returns the read result unchanged; the copy is kept even when the read failed.
            const bool read = ReadConfigurationRegisters(*layout, FirmwareBuild(run), config);
            lastRead = config;
            return read;
          },
      .PositionsKnown = {},
      .ApproveWrite =
          [&](const TConfigValues &values) {
            // Returning false here makes PresetZero end NotApproved before any write, and the
            // refusal text then becomes the usage error below.
            if (ValuesLockEncoder(values) && !run.Call.has(AllowLockOption))
              refusal = QStringLiteral(
                            "The zero preset refused: it would write a write-protect value other than "
                            "0xC6, which locks the encoder for good; give %1 to do it. Nothing was "
                            "written.")
                            .arg(AllowLockOption);
            return refusal.isEmpty();
          },
      .Restart = PlainRestart};
  const TZeroPresetResult result = PresetZero(run.encoder(), *layout, steps);
  // A refused lock value is a usage error, not a failure of the encoder.
  if (result.End == TZeroPresetEnd::NotApproved) return run.Out.fail(TExit::Usage, refusal);
  if (result.End != TZeroPresetEnd::Done) return ZeroPresetFailure(run, result);

  const TZeroPositions &positions = *result.Positions;
  // The multiturn-preset field reports only whether the encoder has counter bits.
  run.Out.print(TRecord(QStringLiteral("zero"))
                    .add(QStringLiteral("old-offset"), double(positions.OldOffset))
                    .add(QStringLiteral("position"), double(positions.Position))
                    .add(QStringLiteral("new-zero"), double(positions.NewZero))
                    .add(QStringLiteral("multiturn-preset"), MultiturnBits > 0)
                    .text(PlainText(ZeroPositionsText(positions.OldOffset, positions.Position) +
                                    NewZeroText(positions.NewZero))));
  // Checks the offset in the last configuration read. An absent field never equals NewZero, so it
  // fails too and prints as 0.
  if (lastRead.Fields[ConfigOffset] != positions.NewZero)
    return run.Out.fail(TExit::Failed,
                        QStringLiteral("Verify failed: the encoder holds the offset %1, not %2.")
                            .arg(lastRead.Fields[ConfigOffset].value_or(0))
                            .arg(positions.NewZero));
  return TExit::Done;
}

TExit RunMultiturn(TCommandRun &run) {
  const QString operation = QStringLiteral("The multiturn preset");
  TExit status = TExit::Done;
  const std::optional<TConfigLayout> layout = ServedLayout(run, operation, status);
  if (!layout) return status;
  // Refused before any read or write when the encoder has no counter bits.
  if (MultiturnBits == 0)
    return Refuse(run, QStringLiteral("This encoder has no multiturn counter. Nothing was sent."));
  TConfiguration present;
  if (const TExit unlocked = ReadUnlockedConfiguration(run, *layout, present, operation);
      unlocked != TExit::Done)
    return unlocked;

  // The argument goes through toULongLong and is cut to 32 bits, so text that is not a number
  // becomes 0.
  const quint32 counter = quint32(run.Call.Arguments[0].toULongLong());
  TChangeReport report;
  // Any outcome but Done is reported as a write failure built from the change report, with the
  // note that the counter may not be applied.
  if (PresetMultiturnCounter(*layout, counter, SwitchSupply, &report) != TChangeOutcome::Done)
    return FailWrite(
        run, ChangeFailure(operation, report, QStringLiteral("the counter may not have been applied")));
  // Cleared so the failure message carries only the error of the position request that follows.
  CommErrorText.clear();
  RequestPosition();
  if (EncoderPosition.ErrComm != TransactOk || EncoderPosition.ErrTimeout)
    return run.Out.fail(TExit::Failed,
                        QStringLiteral("The multiturn counter was preset, but no position could be "
                                       "read to check it: ") +
                            CommErrorText);
  run.Out.print(TRecord(QStringLiteral("multiturn"))
                    .add(QStringLiteral("preset"), double(counter))
                    .add(QStringLiteral("mt"), EncoderPosition.MT_value)
                    .text(QStringLiteral("Multiturn counter preset to %1; it reads %2.")
                              .arg(counter)
                              .arg(EncoderPosition.MT_value)));
  if (!CounterAsPreset(EncoderPosition.MT_value, counter, MultiturnBits))
    return run.Out.fail(TExit::Failed,
                        QStringLiteral("Verify failed: the counter reads %1 after the preset to %2.")
                            .arg(EncoderPosition.MT_value)
                            .arg(counter));
  return TExit::Done;
}

TExit RunFactoryReset(TCommandRun &run) {
  const QString operation = QStringLiteral("The factory reset");
  TExit status = TExit::Done;
  const std::optional<TConfigLayout> layout = ServedLayout(run, operation, status);
  if (!layout) return status;
  // --yes is required before the encoder is read at all, and its message lists what the reset
  // overwrites.
  if (const TExit yes =
          RequireYes(run, QStringLiteral("filters, zero position, error map and self-calibration"));
      yes != TExit::Done)
    return yes;
  TConfiguration config;
  if (const TExit unlocked = ReadUnlockedConfiguration(run, *layout, config, operation);
      unlocked != TExit::Done)
    return unlocked;
  run.Out.note(QStringLiteral("Resetting to factory settings; the encoder is restarted afterwards."));
  TChangeReport report;
  // NothingChanged stops here, before any read-back.
  const TChangeOutcome outcome = ResetToFactorySettings(PlainRestart, &report);
  if (outcome == TChangeOutcome::NothingChanged) return FailWrite(run, ChangeFailure(operation, report));
  const QString unconfirmed = QStringLiteral("the encoder may not have been reset to factory settings");
  // Reads the configuration again to show what the encoder now holds. If that read fails, an
  // unconfirmed reset is reported as unconfirmed, and a confirmed one is reported as reset and
  // restarted but unreadable.
  if (!ReadConfigurationRegisters(*layout, FirmwareBuild(run), config)) {
    if (outcome == TChangeOutcome::Unconfirmed)
      return FailWrite(run, ChangeFailure(operation, report, unconfirmed));
    return run.Out.fail(TExit::Failed, QStringLiteral("The encoder was reset and restarted, but reading its "
                                                      "configuration failed: ") +
                                           CommErrorText);
  }
  // Printed even when the reset is unconfirmed, so the values read are shown before that failure.
  TRecord record(QStringLiteral("configuration"));
  AddConfigurationFields(record, *layout, FirmwareBuild(run), config);
  run.Out.print(record);
  // The configuration read shows the values, not whether they are the factory's.
  if (outcome == TChangeOutcome::Unconfirmed)
    return FailWrite(run, ChangeFailure(operation, report, unconfirmed));
  return TExit::Done;
}

TExit RunSelfCalibration(TCommandRun &run) {
  const QString operation = QStringLiteral("The self-calibration");
  TConnectedEncoder &encoder = run.encoder();
  // The status place is looked up first but refused only after ServedLayout, so an encoder without
  // a served layout gets that refusal instead.
  const std::optional<TSelfCalStatusPlace> place = SelfCalStatusPlace(encoder.Family);
  TExit status = TExit::Done;
  const std::optional<TConfigLayout> layout = ServedLayout(run, operation, status);
  if (!layout) return status;
  if (!place)
    return Refuse(run, operation + QStringLiteral(" is not supported for this encoder. Nothing was sent."));
  TConfiguration config;
  // Refuses a write-protected encoder before the start command is sent.
  if (const TExit unlocked = ReadUnlockedConfiguration(run, *layout, config, operation);
      unlocked != TExit::Done)
    return unlocked;

  QElapsedTimer clock;
  // Started before the steps are built, because TickMs reports the milliseconds since this point
  // as 32 bits.
  clock.start();
  const TSelfCalRunSteps steps{
      .Starting =
          [&run](const TSelfCalStart &start) {
            // The limit shows in whole seconds, so 90500 ms prints as 90 s.
            run.Out.note(
                QStringLiteral("Self-calibration started; waiting up to %1 s.").arg(start.LimitMs / 1000));
            return true;
          },
      .Started = {},
      .Wait = {.TickMs = [&clock] { return quint32(clock.elapsed()); },
               .Wait = [](quint32 ms) { QThread::msleep(ms); },
               .Progress =
                   [&run](quint32 startMs, quint32 nowMs) {
                     // The seconds shown count from the start tick the wait passes in, and show's
                     // result is handed back to the wait.
                     return run.Progress.show(
                         QStringLiteral("Calibrating %1 s").arg((nowMs - startMs) / 1000));
                   }}};
  // --arc and --timeout are passed as raw option text, which is empty when the option is not
  // given. A Refused end carries the text that is shown as a usage error.
  const TSelfCalRun started =
      RunSelfCalibration(encoder.Family, encoder.Signature, run.Call.Options.value(QStringLiteral("--arc")),
                         run.Call.Options.value(QStringLiteral("--timeout")), steps);
  run.Progress.finish();
  switch (started.End) {
    case TSelfCalRunEnd::NotSupported:
      return Refuse(run, operation + QStringLiteral(" is not supported for this encoder. Nothing was sent."));
    case TSelfCalRunEnd::Refused:
      return run.Out.fail(TExit::Usage, started.Refusal);
    case TSelfCalRunEnd::StartFailed:
      // The start command failed, so nothing was saved and the wait never began.
      return FailWrite(run, {.Operation = operation,
                             .Reason = CommErrorText,
                             .Written = {},
                             .NotWritten = {QStringLiteral("the start command")},
                             .Left = TEncoderLeft::NotSaved,
                             .SavedData = {}});
    case TSelfCalRunEnd::NotStarted:  // not asked for here: its Starting always goes on
      return run.Out.fail(TExit::Failed, operation + QStringLiteral(" was not started. Nothing was sent."));
    case TSelfCalRunEnd::TimeLimit:
      return run.Out.fail(TExit::Failed, SelfCalTimeLimitText(started.Start.LimitMs));
    case TSelfCalRunEnd::Cancelled:
      return run.Out.fail(TExit::Failed,
                          QStringLiteral("Stopped. The wait for the self-calibration was ended; the "
                                         "encoder's procedure is not stopped by it: it may still be "
                                         "calibrating."));
    case TSelfCalRunEnd::InterfaceLost:
      return run.Out.fail(
          TExit::Failed, QStringLiteral("The interface was lost while waiting for the self-calibration (%1); "
                                        "the encoder may still be calibrating.")
                             .arg(CommErrorText.simplified()));
    case TSelfCalRunEnd::Answered:
      break;
  }

  // The error bit of a fresh frame decides, as on the page, whether success shows.
  RequestPosition();
  TSelfCalReading reading;
  // Whether results are read depends on the family and the firmware's SVN number. Any outcome but
  // Read fails with the communication text.
  if (ReadSelfCalibration(*place, SelfCalHasResults(encoder.Family, encoder.Signature.KVT_FWverSVN),
                          reading) != TSelfCalReadOutcome::Read)
    return run.Out.fail(
        TExit::Failed,
        QStringLiteral("The self-calibration ended, but its status could not be read: ") + CommErrorText);
  const TSelfCalStatus decoded = DecodeSelfCalStatus(encoder.Family, reading.Raw);
  // The procedure counter moving from its value at the start is what shows that a calibration
  // finished.
  const bool completed = decoded.Counter != started.CounterStart;
  // Success needs the finish, a status the family counts as clear, and no error bit in the frame
  // just requested.
  const bool successful =
      completed && SelfCalStatusClear(encoder.Family, decoded.Status) && !EncoderPosition.ErrBit;
  // The status is printed as eight upper-case hex digits, so 0x2A becomes 0x0000002A.
  QString text = PlainText(SelfCalResultText(decoded.Counter, reading.Results, encoder.Derived.RingDiameter,
                                             encoder.Family, decoded.Status)) +
                 QStringLiteral("\nStatus: 0x%1\n")
                     .arg(QString::number(decoded.Status, 16).toUpper().rightJustified(8, u'0'));
  // The lamp lines are appended to text, so they follow the status line in the printed record.
  const QJsonArray lamps =
      SelfCalLampStates(SelfCalStatusLamps(encoder.Family, decoded.Status, completed, EncoderPosition.ErrBit),
                        started.Start.LimitMs, text);
  TRecord record(QStringLiteral("self-calibration"));
  record.add(QStringLiteral("completed"), completed)
      .add(QStringLiteral("successful"), successful)
      .add(QStringLiteral("status"), double(decoded.Status))
      .add(QStringLiteral("counter"), decoded.Counter)
      .add(QStringLiteral("indicators"), lamps);
  // The result fields are added only when the encoder's results were read.
  if (reading.Results)
    record.add(QStringLiteral("eccentricity-um"), reading.Results->Eccentricity)
        .add(QStringLiteral("eccentricity-angle-deg"), reading.Results->Angle)
        .add(QStringLiteral("radial-shift-um"), reading.Results->RadialShift);
  run.Out.print(record.text(text));
  // The record is printed before these checks, so an unfinished or failed run still shows its
  // status and lamps.
  if (!completed)
    return run.Out.fail(TExit::Failed,
                        QStringLiteral("The encoder answers again, but its procedure counter did not "
                                       "move: no self-calibration has finished."));
  if (!successful)
    return run.Out.fail(TExit::Failed, QStringLiteral("The self-calibration did not succeed."));
  return TExit::Done;
}
