/*
 * Helpers that the command handlers share for the checks before a write and the reports after it.
 * ServedLayout looks up the configuration layout of the identified family. RequireYes demands the
 * overwrite flag. ReadUnlockedConfiguration reads the configuration, stores it in the run's record
 * as the before values and refuses a write-protected encoder. Each failure path reports through
 * run.Out.fail and returns a TExit that the handler can pass straight on. Refuse also marks the
 * record's outcome as refused, so ServedLayout and the write-protect check both leave a refused
 * record behind.
 */
#include "cli/CommandSupport.h"

#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/record/CommandRecord.h"
#include "logic/WholeFile.h"
#include "logic/config/ConfigFields.h"

#include <QFile>

// The caller's status is set only when the family has no layout. When a layout exists, status
// keeps whatever the caller gave it, so callers must test the returned optional rather than
// status.
std::optional<TConfigLayout> ServedLayout(TCommandRun &run, const QString &operation, TExit &status) {
  const std::optional<TConfigLayout> layout = ConfigLayoutOf(run.encoder().Family);
  if (!layout)
    status = Refuse(run, operation + QStringLiteral(" is not supported for this encoder. Nothing was sent."));
  return layout;
}

TExit RequireYes(TCommandRun &run, const QString &overwrite) {
  if (run.Call.has(YesOption)) return TExit::Done;
  return run.Out.fail(
      TExit::Usage,
      QStringLiteral("This overwrites %1; give %2 to do it. Nothing was written.").arg(overwrite, YesOption));
}

quint32 FirmwareBuild(TCommandRun &run) { return run.encoder().Signature.KVT_FWverSVN; }

TExit ReadUnlockedConfiguration(TCommandRun &run, TConfigLayout layout, TConfiguration &config,
                                const QString &operation) {
  // A failed read ends the operation before anything is written, with CommErrorText appended to
  // the message.
  if (!ReadConfigurationRegisters(layout, FirmwareBuild(run), config))
    return run.Out.fail(TExit::Failed, QStringLiteral("%1 failed: the configuration could not be read: %2 "
                                                      "Nothing was written.")
                                           .arg(operation, CommErrorText));
  TRecord before(QStringLiteral("configuration"));
  AddConfigurationFields(before, layout, FirmwareBuild(run), config);
  // The before values keep only the field values. The writable list that AddConfigurationFields
  // adds describes the firmware and is removed here.
  QVariantMap values = before.values();
  values.remove(QStringLiteral("writable"));
  run.Record.addBefore(values);
  // A layout whose configuration has no write-protect value (nullopt) counts as unlocked. Only a
  // present value other than WriteAllowed refuses, and the message gives both its text and its
  // caption.
  const std::optional<quint64> &writeProtect = config.Fields[ConfigWriteProtect];
  if (!writeProtect || *writeProtect == WriteAllowed) return TExit::Done;
  return Refuse(run, QStringLiteral("%1 refused: the encoder is write protected (%2, %3); it "
                                    "takes no configuration. Nothing was written.")
                         .arg(operation, WriteProtectText(quint8(*writeProtect)),
                              WriteProtectCaption(WriteProtectText(quint8(*writeProtect)))));
}

TExit Refuse(TCommandRun &run, const QString &reason) {
  run.Record.refuse();
  return run.Out.fail(TExit::Failed, reason);
}

TExit WriteWholeFile(TCommandRun &run, const QString &fileName, const QByteArray &data) {
  QString error;
  if (WriteFileWhole(fileName, data, &error)) return TExit::Done;
  return run.Out.fail(TExit::FileProblem,
                      QStringLiteral("Cannot write the file %1: %2").arg(fileName, error));
}

std::optional<QByteArray> ReadWholeFile(TCommandRun &run, const QString &fileName, TExit &status) {
  QFile file(fileName);
  if (file.open(QIODevice::ReadOnly)) return file.readAll();
  status = run.Out.fail(
      TExit::FileProblem,
      QStringLiteral("Cannot read the file %1: %2 Nothing was written.").arg(fileName, file.errorString()));
  return std::nullopt;
}

TExit FailWrite(TCommandRun &run, const TWriteFailure &failure) {
  return run.Out.fail(TExit::Failed, WriteFailureText(failure));
}

// Done and NothingChanged fall through to the return after the switch and give Unchanged, as would
// any value outside the four enumerators.
TEncoderLeft EncoderLeftAfter(TChangeOutcome outcome) {
  switch (outcome) {
    case TChangeOutcome::Restarted:
      return TEncoderLeft::Restarted;
    case TChangeOutcome::Unconfirmed:
      return TEncoderLeft::SaveUnconfirmed;
    case TChangeOutcome::Done:
    case TChangeOutcome::NothingChanged:
      break;
  }
  return TEncoderLeft::Unchanged;
}

void AddConfigurationFields(TRecord &record, TConfigLayout layout, quint32 firmwareBuild,
                            const TConfiguration &config) {
  // Every field index below ConfigFieldCount is visited. Its shell name joins writable whenever
  // the layout and firmware gates say it is written, even if the encoder returned no value for it.
  // A field with no value adds no entry of its own.
  const TConfigGates gates = ConfigGates(layout, firmwareBuild);
  QStringList writable;
  for (int field = 0; field < ConfigFieldCount; ++field) {
    const auto id = TConfigField(field);
    if (ConfigFieldWritten(layout, gates, id)) writable << ConfigFieldShellName(id);
    const std::optional<quint64> &value = config.Fields[field];
    if (!value) continue;
    // The write-protect byte is recorded as text plus a write-protect-state caption. Every other
    // field is stored as a double, which holds whole numbers exactly only up to 2^53.
    if (id == ConfigWriteProtect) {
      const QString text = WriteProtectText(quint8(*value));
      record.add(ConfigFieldShellName(id), text)
          .add(QStringLiteral("write-protect-state"), WriteProtectCaption(text));
    } else {
      record.add(ConfigFieldShellName(id), double(*value));
    }
  }
  if (config.CalibrationArc) record.add(QStringLiteral("calibration-arc"), double(*config.CalibrationArc));
  if (config.CalibrationTimeout)
    record.add(QStringLiteral("calibration-timeout"), double(*config.CalibrationTimeout));
  record.add(QStringLiteral("writable"), JsonTexts(writable));
}
