#include "operations/config/ConfigurationOperations.h"

#include <QThread>

namespace {

// Between the save (or reset) command and the restart, so the encoder finishes
// writing its non-volatile memory.
constexpr quint32 SettleMs = 500;

std::optional<quint64> ReadSpan(TRegisterSpan span) {
  if (!ReadRegisters(span.Address, span.Width)) return std::nullopt;
  return BufferValue(0, span.Width);
}

// Reads one field into its slot; false when the read failed.
bool ReadInto(std::optional<quint64> &slot, TRegisterSpan span) {
  slot = ReadSpan(span);
  return slot.has_value();
}

bool ReadWholeBank(quint8 bank, TConfiguration &config, const TBankReadStarting &bankStarting) {
  if (bankStarting) bankStarting(bank);
  TBiSS_bank bytes{};
  if (!ReadBank(bank, bytes)) return false;
  config.Bank = bytes;
  return true;
}

// A field of the bank the last read brought in whole.
quint64 BankValue(TRegisterSpan span) { return BufferValue(span.Address, span.Width); }

bool ReadLayoutA(quint32 firmwareBuild, TConfiguration &config, const TBankReadStarting &bankStarting) {
  constexpr TConfigLayout layout = TConfigLayout::A;
  const TConfigGates gates = ConfigGates(layout, firmwareBuild);
  if (!SelectBank(ConfigBank(layout))) return false;
  for (const TConfigField field :
       {ConfigOffset, ConfigPosFilterValue, ConfigPosFilterSpeed, ConfigVelFilterValue, ConfigVelFilterSpeed})
    if (!ReadInto(config.Fields[field], *ConfigFieldSpan(layout, field))) return false;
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
  if (bankStarting) bankStarting(CalibrationBankB);
  if (!SelectBank(CalibrationBankB) || !ReadInto(config.CalibrationTimeout, CalibrationTimeoutSpanB) ||
      !ReadInto(config.CalibrationArc, CalibrationArcSpanB))
    return false;
  if (!ReadWholeBank(ConfigBank(layout), config, bankStarting)) return false;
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
  config.Fields[ConfigWriteProtect] = BankValue(*ConfigFieldSpan(layout, ConfigWriteProtect));
  return true;
}

// After a failure that may have left new values in RAM: the encoder runs its stored
// ones again.
TChangeOutcome RestartAfterFailure(const TSupplySwitch &supply) {
  const QString failure = CommErrorText;
  PowerCycleEncoder(supply);
  CommErrorText = failure + QStringLiteral("\r\nThe encoder was restarted and runs its saved configuration.");
  return TChangeOutcome::Restarted;
}

void Wait(const TRestartSteps &steps, quint32 ms) {
  if (steps.Wait)
    steps.Wait(ms);
  else
    QThread::msleep(ms);
}

}  // namespace

bool ReadConfigurationRegisters(TConfigLayout layout, quint32 firmwareBuild, TConfiguration &config,
                                const TBankReadStarting &bankStarting) {
  config = TConfiguration{};
  switch (layout) {
    case TConfigLayout::A:
      return ReadLayoutA(firmwareBuild, config, bankStarting);
    case TConfigLayout::B:
      return ReadLayoutB(config, bankStarting);
    case TConfigLayout::C:
      return ReadLayoutC(config, bankStarting);
  }
  return false;
}

TChangeOutcome WriteConfigurationRegisters(TConfigLayout layout, quint32 firmwareBuild,
                                           const TConfigValues &values, const TRestartSteps &steps) {
  const TConfigGates gates = ConfigGates(layout, firmwareBuild);
  if (!SelectBank(ConfigBank(layout))) return TChangeOutcome::NothingChanged;
  bool written = true;
  for (int field = 0; field < ConfigFieldCount && written; ++field) {
    const auto id = TConfigField(field);
    if (!values[field] || !ConfigFieldWritten(layout, gates, id)) continue;
    const TRegisterSpan span = *ConfigFieldSpan(layout, id);
    written = WriteValue(*values[field], span.Address, span.Width);
  }
  if (!written || SaveToNonVolatile(EncoderCommand::SaveConfiguration) != TSaveOutcome::Saved)
    return RestartAfterFailure(steps.Supply);
  Wait(steps, SettleMs);
  PowerCycleEncoder(steps.Supply);
  return TChangeOutcome::Done;
}

TChangeOutcome PresetMultiturnCounter(TConfigLayout layout, quint32 counter, const TSupplySwitch &supply) {
  if (!SelectBank(MultiturnPresetBank(layout))) return TChangeOutcome::NothingChanged;
  const TRegisterSpan span = MultiturnPresetSpan(layout);
  if (!WriteValue(counter, span.Address, span.Width) ||
      SaveToNonVolatile(EncoderCommand::ApplyMultiturnPreset) != TSaveOutcome::Saved)
    return RestartAfterFailure(supply);
  return TChangeOutcome::Done;
}

bool ResetToFactorySettings(const TRestartSteps &steps) {
  if (SaveToNonVolatile(EncoderCommand::FactoryReset) != TSaveOutcome::Saved) return false;
  Wait(steps, SettleMs);
  PowerCycleEncoder(steps.Supply);
  return true;
}
