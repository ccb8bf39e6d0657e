// config read, write, save and apply: the configuration pages' read and write, and
// the configuration profile that carries one encoder's settings to the next.

#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/Handlers.h"
#include "cli/Output.h"
#include "logic/config/ConfigProfile.h"
#include "operations/config/ConfigurationWriteOperations.h"

namespace {

// Joins the fields' shell names with ", " for notes and messages.
QString FieldList(const QList<TConfigField> &fields) {
  QStringList names;
  for (const TConfigField field : fields) names << ConfigFieldShellName(field);
  return names.join(QStringLiteral(", "));
}

// An absent value prints as "nothing"; the write-protect field uses its own text and every other
// field its decimal number.
QString ValueText(TConfigField field, const std::optional<quint64> &value) {
  if (!value) return QStringLiteral("nothing");
  return field == ConfigWriteProtect ? WriteProtectText(quint8(*value)) : QString::number(*value);
}

// The read-back as a record, with the fields that differ from what was written.
void PrintReadBack(TCommandRun &run, TConfigLayout layout, const TConfigWriteResult &result) {
  // The record shows what the encoder holds after the write, not what was asked for; "differing"
  // is an empty array when everything matches.
  TRecord record(QStringLiteral("configuration"));
  AddConfigurationFields(record, layout, FirmwareBuild(run), result.ReadBack);
  QStringList differing;
  for (const TConfigField field : result.Differing) differing << ConfigFieldShellName(field);
  run.Out.print(record.add(QStringLiteral("differing"), JsonTexts(differing)));
}

// The write of config write and config apply: everything checked before the first
// register, a value that locks the encoder only with --allow-lock, and the read-back
// compared field by field.
// refusedStatus is what a value that fails its checks ends with.
TExit WriteValues(TCommandRun &run, TConfigLayout layout, const TConfigValues &values,
                  const QString &operation, TExit refusedStatus) {
  // Any status other than Done from this read ends the command before any register is written.
  TConfiguration present;
  if (const TExit unlocked = ReadUnlockedConfiguration(run, layout, present, operation);
      unlocked != TExit::Done)
    return unlocked;
  // The fields that carry a value are the ones written; they are named in the note and in a failed
  // write's report.
  QList<TConfigField> written;
  for (int field = 0; field < ConfigFieldCount; ++field)
    if (values[field]) written << TConfigField(field);

  // Approve fills refusal when it declines, so the NotApproved case below has a message to report.
  QString refusal;
  const TConfigWriteSteps steps{
      .Approve =
          [&](const TConfigValues &, bool locks) {
            // Example: a locking write-protect value without --allow-lock sets refusal and returns
            // false; with --allow-lock it notes the fields and returns true.
            if (locks && !run.Call.has(AllowLockOption))
              refusal =
                  QStringLiteral(
                      "%1 refused: a write-protect value other than 0xC6 locks the encoder for good; give "
                      "%2 to write it. Nothing was written.")
                      .arg(operation, AllowLockOption);
            else
              run.Out.note(
                  QStringLiteral("Writing %1; the encoder is restarted afterwards.").arg(FieldList(written)));
            return refusal.isEmpty();
          },
      .Restart = {},
      .ReadBack = {}};
  const TConfigWriteResult result =
      WriteConfigurationValues(layout, FirmwareBuild(run), values, SingleturnBits, steps);
  // Each end of the write returns from its own case.
  switch (result.End) {
    case TConfigWriteEnd::Done:
      PrintReadBack(run, layout, result);
      return TExit::Done;
    case TConfigWriteEnd::Refused:
      // The values failed their checks before any register was written; this ends as Usage for
      // config write and as Failed for config apply.
      return run.Out.fail(refusedStatus, result.Refusal + QStringLiteral(". Nothing was written."));
    case TConfigWriteEnd::NotApproved:
      return run.Out.fail(TExit::Usage, refusal);
    case TConfigWriteEnd::WriteFailed:
      return FailWrite(run, {.Operation = operation,
                             .Reason = CommErrorText,
                             .Written = {},
                             .NotWritten = {QStringLiteral("the configuration (%1)").arg(FieldList(written))},
                             .Left = EncoderLeftAfter(result.Write),
                             .SavedData = QStringLiteral("saved configuration")});
    case TConfigWriteEnd::ReadBackFailed:
      return run.Out.fail(TExit::Failed,
                          QStringLiteral("%1: the configuration was written and saved, and the "
                                         "encoder restarted, but reading it back failed: %2")
                              .arg(operation, CommErrorText));
    // The read-back is printed first so the held values are on record; then each differing field
    // is listed as "name: written X, the encoder holds Y".
    case TConfigWriteEnd::Differs: {
      PrintReadBack(run, layout, result);
      QStringList lines;
      for (const TConfigField field : result.Differing)
        lines << QStringLiteral("%1: written %2, the encoder holds %3")
                     .arg(ConfigFieldShellName(field), ValueText(field, result.Values[field]),
                          ValueText(field, result.ReadBack.Fields[field]));
      return run.Out.fail(TExit::Failed, QStringLiteral("Verify failed after %1:\n  ").arg(operation) +
                                             lines.join(QStringLiteral("\n  ")));
    }
  }
  // Reached only for an end value that none of the cases names.
  return TExit::Failed;
}

}  // namespace

// Prints the configuration with both checksums; a wrong checksum still prints the record before
// the command fails.
TExit RunConfigRead(TCommandRun &run) {
  TExit status = TExit::Done;
  const std::optional<TConfigLayout> layout =
      ServedLayout(run, QStringLiteral("Reading the configuration"), status);
  if (!layout) return status;
  TConfiguration config;
  if (!ReadConfigurationRegisters(*layout, FirmwareBuild(run), config))
    return run.Out.fail(TExit::Failed,
                        QStringLiteral("The configuration could not be read: ") + CommErrorText);
  TRecord record(QStringLiteral("configuration"));
  AddConfigurationFields(record, *layout, FirmwareBuild(run), config);
  // Byte 63 of the bank is the stored checksum, shown next to the computed one.
  const bool checksumOk = ConfigChecksumOk(*config.Bank);
  record.add(QStringLiteral("checksum-computed"), ConfigBankChecksum(*config.Bank))
      .add(QStringLiteral("checksum-stored"), (*config.Bank)[63])
      .add(QStringLiteral("checksum-ok"), checksumOk);
  run.Out.print(record);
  if (!checksumOk)
    return run.Out.fail(TExit::Failed, QStringLiteral("The configuration bank's checksum is wrong (%1).")
                                           .arg(ConfigChecksumText(*config.Bank)));
  return TExit::Done;
}

TExit RunConfigWrite(TCommandRun &run) {
  const QString operation = QStringLiteral("Writing the configuration");
  TExit status = TExit::Done;
  const std::optional<TConfigLayout> layout = ServedLayout(run, operation, status);
  if (!layout) return status;
  const TConfigGates gates = ConfigGates(*layout, FirmwareBuild(run));
  TConfigValues values;
  // Each argument is name=value; section(u'=', 1) keeps everything after the first '=', so a value
  // may itself contain '='.
  for (const QString &assignment : run.Call.Arguments) {
    // The parser has checked the name.
    const TConfigField field = *ConfigFieldNamed(assignment.section(u'=', 0, 0));
    const QString text = assignment.section(u'=', 1);
    // Every argument is checked and parsed before WriteValues runs, so one bad field leaves
    // nothing written.
    if (!ConfigFieldWritten(*layout, gates, field))
      return Refuse(run, QStringLiteral("This encoder does not take %1 (its layout or firmware "
                                        "build %2). Nothing was written.")
                             .arg(ConfigFieldShellName(field))
                             .arg(FirmwareBuild(run)));
    const TFieldInput input =
        ParseFieldText(ConfigFieldShellName(field), text, ConfigFieldSpan(*layout, field)->Width);
    if (!input.Error.isEmpty()) return run.Out.fail(TExit::Usage, input.Error);
    if (!input.Value)
      return run.Out.fail(
          TExit::Usage,
          QStringLiteral("%1 has no value. Nothing was written.").arg(ConfigFieldShellName(field)));
    values[field] = input.Value;
  }
  // Values that fail their checks here came from the command line, so they end as a usage error.
  return WriteValues(run, *layout, values, operation, TExit::Usage);
}

TExit RunConfigSave(TCommandRun &run) {
  TExit status = TExit::Done;
  const std::optional<TConfigLayout> layout =
      ServedLayout(run, QStringLiteral("Saving the configuration"), status);
  if (!layout) return status;
  TConfiguration config;
  if (!ReadConfigurationRegisters(*layout, FirmwareBuild(run), config))
    return run.Out.fail(TExit::Failed,
                        QStringLiteral("The configuration could not be read: ") + CommErrorText);
  // A bank with a wrong checksum is never saved as a profile.
  if (!ConfigChecksumOk(*config.Bank))
    return run.Out.fail(TExit::Failed,
                        QStringLiteral("The configuration bank's checksum is wrong (%1); no profile "
                                       "was saved.")
                            .arg(ConfigChecksumText(*config.Bank)));
  const TEncoderSignature &signature = run.encoder().Signature;
  TConfigProfile profile{.Layout = *layout,
                         .Fields = {},
                         .PartNumber = signature.KVT_PartNumber,
                         .Serial = signature.KVT_Serial,
                         .Firmware = signature.KVT_FWverStr};
  const TConfigGates gates = ConfigGates(*layout, FirmwareBuild(run));
  // Only the fields that this layout and firmware build write go into the profile; the others stay
  // empty in profile.Fields.
  for (int field = 0; field < ConfigFieldCount; ++field)
    if (ConfigFieldWritten(*layout, gates, TConfigField(field))) profile.Fields[field] = config.Fields[field];
  const QString fileName = run.Call.Arguments[0];
  // The file is written before the record is printed, so a failed write returns its status without
  // a record.
  if (const TExit written = WriteWholeFile(run, fileName, ConfigProfileText(profile)); written != TExit::Done)
    return written;
  TRecord record(QStringLiteral("profile"));
  record.add(QStringLiteral("file"), fileName);
  AddConfigurationFields(record, *layout, FirmwareBuild(run), config);
  run.Out.print(record);
  return TExit::Done;
}

TExit RunConfigApply(TCommandRun &run) {
  const QString operation = QStringLiteral("Applying the configuration profile");
  TExit status = TExit::Done;
  // The file is read and parsed before ServedLayout is called, so an unusable profile fails before
  // that call.
  const std::optional<QByteArray> content = ReadWholeFile(run, run.Call.Arguments[0], status);
  if (!content) return status;
  const TConfigProfileRead read = ParseConfigProfile(*content);
  if (!read.Profile)
    return run.Out.fail(TExit::FileProblem,
                        QStringLiteral("%1 is not a usable configuration profile; nothing was "
                                       "written:\n")
                                .arg(run.Call.Arguments[0]) +
                            read.Errors);
  const std::optional<TConfigLayout> layout = ServedLayout(run, operation, status);
  if (!layout) return status;
  // A profile made for another layout is refused before anything is written.
  if (*layout != read.Profile->Layout)
    return Refuse(run, QStringLiteral("The profile is for configuration layout %1, this encoder has "
                                      "layout %2. Nothing was written.")
                           .arg(ConfigLayoutName(read.Profile->Layout), ConfigLayoutName(*layout)));
  // Values from a profile that fail their checks end as Failed rather than Usage.
  return WriteValues(run, *layout, read.Profile->Fields, operation, TExit::Failed);
}
