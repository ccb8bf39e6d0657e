/*
 * Reads, writes and saves an encoder's configuration registers, applies the multiturn preset and
 * runs the factory reset, all over the shared register link and its RegisterBuffer. A read selects
 * the layout's bank, reads single fields, then reads the whole bank and takes further fields from
 * the buffer that read left behind. A write selects the bank, writes each field in field order,
 * then sends the save command, waits and power-cycles the encoder. Every path that stops early
 * fills the optional TChangeReport with what got written and what did not, and CommErrorText is
 * saved before a restart and restored after it, so the first failure's words survive.
 */
#include "operations/config/ConfigurationOperations.h"

#include <QThread>

namespace {

// Between the save (or reset) command and the restart, so the encoder finishes
// writing its non-volatile memory.
constexpr quint32 SettleMs = 500;

// Reads Width registers from Address, so the value sits at buffer offset 0; nullopt when the
// exchange fails.
std::optional<quint64> ReadSpan(TRegisterSpan span) {
  if (!ReadRegisters(span.Address, span.Width)) return std::nullopt;
  return BufferValue(0, span.Width);
}

// Reads one field into its slot; false when the read failed.
bool ReadInto(std::optional<quint64> &slot, TRegisterSpan span) {
  slot = ReadSpan(span);
  return slot.has_value();
}

// bankStarting hears of the bank before the read, so a front end can show progress while it waits.
bool ReadWholeBank(quint8 bank, TConfiguration &config, const TBankReadStarting &bankStarting) {
  if (bankStarting) bankStarting(bank);
  TBiSS_bank bytes{};
  if (!ReadBank(bank, bytes)) return false;
  config.Bank = bytes;
  return true;
}

// A field of the bank the last read brought in whole.
quint64 BankValue(TRegisterSpan span) { return BufferValue(span.Address, span.Width); }

// Selects the configuration bank once, reads the five fields every firmware has, then the
// firmware-gated ones, and ends with the whole bank; any failed read stops at once and leaves
// earlier slots filled.
bool ReadLayoutA(quint32 firmwareBuild, TConfiguration &config, const TBankReadStarting &bankStarting) {
  constexpr TConfigLayout layout = TConfigLayout::A;
  const TConfigGates gates = ConfigGates(layout, firmwareBuild);
  if (!SelectBank(ConfigBank(layout))) return false;
  for (const TConfigField field :
       {ConfigOffset, ConfigPosFilterValue, ConfigPosFilterSpeed, ConfigVelFilterValue, ConfigVelFilterSpeed})
    if (!ReadInto(config.Fields[field], *ConfigFieldSpan(layout, field))) return false;
  // The multiturn arc, calibration and write-protect fields are read only when ConfigGates says
  // this firmware build has them, so their slots otherwise stay nullopt.
  if (gates.MultiturnArc &&
      !ReadInto(config.Fields[ConfigMultiturnArc], *ConfigFieldSpan(layout, ConfigMultiturnArc)))
    return false;
  if (gates.CalibrationArc && !ReadInto(config.CalibrationArc, CalibrationArcSpanA)) return false;
  if (gates.CalibrationTimeout && !ReadInto(config.CalibrationTimeout, CalibrationTimeoutSpanA)) return false;
  if (gates.ReadWriteProtect &&
      !ReadInto(config.Fields[ConfigWriteProtect], *ConfigFieldSpan(layout, ConfigWriteProtect)))
    return false;
  return ReadWholeBank(ConfigBank(layout), config, bankStarting);
}

// Layout B is read from its bank image, after the self-calibration bank.
bool ReadLayoutB(TConfiguration &config, const TBankReadStarting &bankStarting) {
  constexpr TConfigLayout layout = TConfigLayout::B;
  // bankStarting is told the calibration bank here and the configuration bank again inside
  // ReadWholeBank, so it hears two banks in turn.
  if (bankStarting) bankStarting(CalibrationBankB);
  if (!SelectBank(CalibrationBankB) || !ReadInto(config.CalibrationTimeout, CalibrationTimeoutSpanB) ||
      !ReadInto(config.CalibrationArc, CalibrationArcSpanB))
    return false;
  if (!ReadWholeBank(ConfigBank(layout), config, bankStarting)) return false;
  // Every field the layout places in the bank is taken from the buffer the whole-bank read just
  // filled; a field with no span in layout B stays nullopt.
  for (int field = 0; field < ConfigFieldCount; ++field)
    if (const auto span = ConfigFieldSpan(layout, TConfigField(field)))
      config.Fields[field] = BankValue(*span);
  return true;
}

bool ReadLayoutC(TConfiguration &config, const TBankReadStarting &bankStarting) {
  constexpr TConfigLayout layout = TConfigLayout::C;
  if (!SelectBank(ConfigBank(layout)) ||
      !ReadInto(config.Fields[ConfigOffset], *ConfigFieldSpan(layout, ConfigOffset)) ||
      !ReadWholeBank(ConfigBank(layout), config, bankStarting))
    return false;
  // Write-protect needs no exchange of its own: it comes from the buffer the whole-bank read left
  // behind, so this line must follow ReadWholeBank.
  config.Fields[ConfigWriteProtect] = BankValue(*ConfigFieldSpan(layout, ConfigWriteProtect));
  return true;
}

// Fills the report, when one is asked for, with what is known when a change stops.
void Report(TChangeReport *report, TChangeReport facts) {
  // Reason always takes the link's current words, whatever the caller put in facts.
  facts.Reason = CommErrorText;
  if (report) *report = std::move(facts);
}

// After a failure that may have left new values in RAM: the encoder runs its stored
// ones again, if the interface takes the restart.
TChangeOutcome RestartAfterFailure(const TSupplySwitch &supply, TChangeReport *report, TChangeReport facts) {
  // PowerCycleEncoder may overwrite CommErrorText, so the failure's words are kept and put back,
  // and the report and the caller see the failure, not the restart's result.
  const QString failure = CommErrorText;
  // Left is Restarted only when the power cycle reports success; the outcome is Restarted either
  // way, since registers may have changed.
  facts.Left = PowerCycleEncoder(supply) ? TEncoderLeft::Restarted : TEncoderLeft::NotRestarted;
  CommErrorText = failure;
  Report(report, std::move(facts));
  return TChangeOutcome::Restarted;
}

// The user's words for the steps that are not registers, placed in Written and NotWritten beside
// the field captions.
const QString SaveCommandWords = QStringLiteral("the save command");
const QString PresetCommandWords = QStringLiteral("the preset command");
const QString ResetCommandWords = QStringLiteral("the factory reset command");
const QString CounterWords = QStringLiteral("the multiturn counter");

// Uses the front end's wait when it lends one, so a window stays alive for the pause; otherwise
// the thread sleeps.
void Wait(const TRestartSteps &steps, quint32 ms) {
  if (steps.Wait)
    steps.Wait(ms);
  else
    QThread::msleep(ms);
}

}  // namespace

bool ReadConfigurationRegisters(TConfigLayout layout, quint32 firmwareBuild, TConfiguration &config,
                                const TBankReadStarting &bankStarting) {
  // Starts from an empty configuration, so a field the layout or firmware lacks reads as nullopt
  // and nothing from an earlier read survives.
  config = TConfiguration{};
  switch (layout) {
    case TConfigLayout::A:
      return ReadLayoutA(firmwareBuild, config, bankStarting);
    case TConfigLayout::B:
      return ReadLayoutB(config, bankStarting);
    case TConfigLayout::C:
      return ReadLayoutC(config, bankStarting);
  }
  // Reached only for a layout value outside the three cases.
  return false;
}

TWriteFailure ChangeFailure(const QString &operation, const TChangeReport &report,
                            const QString &unconfirmed) {
  TWriteFailure failure{.Operation = operation,
                        .Reason = report.Reason,
                        .Written = report.Written,
                        .NotWritten = report.NotWritten,
                        .Left = report.Left,
                        .SavedData = QStringLiteral("saved configuration")};
  // Unconfirmed stays at its default when no words are given, so only a caller that knows what may
  // not have happened sets it.
  if (!unconfirmed.isEmpty()) failure.Unconfirmed = unconfirmed;
  return failure;
}

TChangeOutcome WriteConfigurationRegisters(TConfigLayout layout, quint32 firmwareBuild,
                                           const TConfigValues &values, const TRestartSteps &steps,
                                           TChangeReport *report) {
  const TConfigGates gates = ConfigGates(layout, firmwareBuild);
  // Collects the captions of the fields that will be written, in the same order and with the same
  // filter as the write loop below, so that list and loop line up.
  QStringList fields;
  for (int field = 0; field < ConfigFieldCount; ++field)
    if (values[field] && ConfigFieldWritten(layout, gates, TConfigField(field)))
      fields << ConfigFieldCaption(TConfigField(field));
  // A failed bank select changes no register, so the report lists every field and the save as not
  // written, and no restart follows.
  if (!SelectBank(ConfigBank(layout))) {
    Report(report,
           {.Written = {}, .NotWritten = fields << SaveCommandWords, .Left = TEncoderLeft::Unchanged});
    return TChangeOutcome::NothingChanged;
  }
  QStringList written;
  for (int field = 0; field < ConfigFieldCount; ++field) {
    const auto id = TConfigField(field);
    if (!values[field] || !ConfigFieldWritten(layout, gates, id)) continue;
    const TRegisterSpan span = *ConfigFieldSpan(layout, id);
    // Example: fields lists Offset, PosFilterValue and VelFilterValue; a failure on the third
    // after two writes gives Written the first two and NotWritten fields.mid(2), that is
    // VelFilterValue, then the save command.
    if (!WriteValue(*values[field], span.Address, span.Width))
      return RestartAfterFailure(
          steps.Supply, report,
          {.Written = written, .NotWritten = fields.mid(written.size()) << SaveCommandWords});
    written << ConfigFieldCaption(id);
  }
  // A save that was not sent restarts the encoder, so the values already written to RAM are
  // dropped.
  const TSaveOutcome save = SaveToNonVolatile(EncoderCommand::SaveConfiguration);
  if (save == TSaveOutcome::NotSent)
    return RestartAfterFailure(steps.Supply, report, {.Written = written, .NotWritten = {SaveCommandWords}});
  // A save whose reply is missing may have been carried out: the encoder is restarted
  // as after a save, and the read-back shows what it holds.
  const QString reason = CommErrorText;
  // Saved and Unconfirmed both wait SettleMs and power-cycle the encoder; the restart's result is
  // not checked here, and the caller's read-back shows what the encoder runs.
  Wait(steps, SettleMs);
  PowerCycleEncoder(steps.Supply);
  // After Done the report, when given, lists every field and the save as written.
  if (save == TSaveOutcome::Saved) {
    Report(report, {.Written = written << SaveCommandWords, .NotWritten = {}, .Left = TEncoderLeft::Saved});
    return TChangeOutcome::Done;
  }
  // Restores the missing reply's words, which the wait or the restart may have replaced.
  CommErrorText = reason;
  Report(report,
         {.Written = written << SaveCommandWords, .NotWritten = {}, .Left = TEncoderLeft::SaveUnconfirmed});
  return TChangeOutcome::Unconfirmed;
}

TChangeOutcome PresetMultiturnCounter(TConfigLayout layout, quint32 counter, const TSupplySwitch &supply,
                                      TChangeReport *report) {
  // The preset bank depends on the layout; failing to select it changes nothing, so no restart
  // follows.
  if (!SelectBank(MultiturnPresetBank(layout))) {
    Report(
        report,
        {.Written = {}, .NotWritten = {CounterWords, PresetCommandWords}, .Left = TEncoderLeft::Unchanged});
    return TChangeOutcome::NothingChanged;
  }
  const TRegisterSpan span = MultiturnPresetSpan(layout);
  // A failed counter write restarts the encoder so the counter in RAM is dropped; nothing was
  // applied.
  if (!WriteValue(counter, span.Address, span.Width))
    return RestartAfterFailure(supply, report,
                               {.Written = {}, .NotWritten = {CounterWords, PresetCommandWords}});
  // Saved returns Done with the report left as the caller gave it; NotSent restarts, since the
  // counter was written but not applied.
  switch (SaveToNonVolatile(EncoderCommand::ApplyMultiturnPreset)) {
    case TSaveOutcome::Saved:
      return TChangeOutcome::Done;
    case TSaveOutcome::NotSent:
      return RestartAfterFailure(supply, report,
                                 {.Written = {CounterWords}, .NotWritten = {PresetCommandWords}});
    case TSaveOutcome::Unconfirmed:
      break;
  }
  // A missing reply leaves the encoder running as it is, with no restart, and both the counter and
  // the command counted as written.
  Report(report, {.Written = {CounterWords, PresetCommandWords},
                  .NotWritten = {},
                  .Left = TEncoderLeft::SaveUnconfirmed});
  return TChangeOutcome::Unconfirmed;
}

TChangeOutcome ResetToFactorySettings(const TRestartSteps &steps, TChangeReport *report) {
  // The reset sends a command only and writes no register, so a command that was not sent leaves
  // the encoder unchanged and no restart follows.
  const TSaveOutcome reset = SaveToNonVolatile(EncoderCommand::FactoryReset);
  if (reset == TSaveOutcome::NotSent) {
    Report(report, {.Written = {}, .NotWritten = {ResetCommandWords}, .Left = TEncoderLeft::Unchanged});
    return TChangeOutcome::NothingChanged;
  }
  // Kept across the wait and the restart, which may replace CommErrorText, so a missing reply is
  // reported in its own words.
  const QString reason = CommErrorText;
  Wait(steps, SettleMs);
  PowerCycleEncoder(steps.Supply);
  // Done returns with the report left as the caller gave it.
  if (reset == TSaveOutcome::Saved) return TChangeOutcome::Done;
  CommErrorText = reason;
  Report(report, {.Written = {ResetCommandWords}, .NotWritten = {}, .Left = TEncoderLeft::SaveUnconfirmed});
  return TChangeOutcome::Unconfirmed;
}
