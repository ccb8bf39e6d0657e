#include "operations/config/ZeroPresetOperations.h"

#include "link/U380_BiSS_bidirectional.h"
#include "logic/config/ConfigFields.h"
#include "logic/config/ZeroPreset.h"

TConfigValues ZeroPresetValues(TConfigLayout layout, quint32 firmwareBuild, const TConfiguration &read,
                               quint64 newZero) {
  const TConfigGates gates = ConfigGates(layout, firmwareBuild);
  TConfigValues values;
  for (int field = 0; field < ConfigFieldCount; ++field)
    if (ConfigFieldWritten(layout, gates, TConfigField(field))) values[field] = read.Fields[field];
  values[ConfigOffset] = newZero;
  return values;
}

TZeroPresetResult PresetZero(TConnectedEncoder &encoder, TConfigLayout layout,
                             const TZeroPresetSteps &steps) {
  const quint32 build = encoder.Signature.KVT_FWverSVN;
  const auto readConfiguration = [&](TConfiguration &config) {
    return steps.ReadConfiguration ? steps.ReadConfiguration(config)
                                   : ReadConfigurationRegisters(layout, build, config);
  };
  TZeroPresetResult result;
  const auto end = [&result](TZeroPresetEnd where) {
    result.End = where;
    return result;
  };
  // The restart of the step that ran last, if it had one: whether the interface
  // confirmed both of its supply switches.
  std::optional<bool> restarted;
  bool switchedOff = false;
  TRestartSteps restart = steps.Restart;
  restart.Supply = [&](bool on) {
    const bool confirmed = steps.Restart.Supply ? steps.Restart.Supply(on) : SwitchSupply(on);
    if (on)
      restarted = switchedOff && confirmed;
    else
      switchedOff = confirmed;
    return confirmed;
  };
  const auto failed = [&](TZeroPresetEnd where) {
    result.Reason = CommErrorText.section(QStringLiteral("\r\n"), 0, 0);
    result.Restarted = restarted;
    return end(where);
  };

  if (steps.ReadDataSheet)
    steps.ReadDataSheet();
  else
    ReadEncoderDataSheet(encoder);
  const quint64 modulus = ZeroModulus(SingleturnBits);
  RequestPosition();
  result.FrameErrors = ZeroPresetErrors(EncoderPosition, EdsCommonChecksumOk, EdsProfileChecksumOk);
  if (!result.FrameErrors.isEmpty()) return end(TZeroPresetEnd::UnfitFrame);
  const quint64 position = EncoderPosition.ST_value;

  TConfiguration config;
  if (!readConfiguration(config)) return end(TZeroPresetEnd::ReadFailed);
  // A read that succeeded has read the offset of every layout.
  const quint64 offset = *config.Fields[ConfigOffset];
  const quint64 zero = NewZeroPosition(offset, position, modulus);
  result.Positions = TZeroPositions{.OldOffset = offset, .Position = position, .NewZero = zero};
  if (steps.PositionsKnown) steps.PositionsKnown(*result.Positions);

  const TConfigValues values = ZeroPresetValues(layout, build, config, zero);
  result.Refusal = ConfigValuesError(values, SingleturnBits);
  if (!result.Refusal.isEmpty()) return end(TZeroPresetEnd::ValuesRefused);
  if (steps.ApproveWrite && !steps.ApproveWrite(values)) return end(TZeroPresetEnd::NotApproved);

  const bool multiturn = MultiturnBits > 0;
  if (multiturn) {
    const TChangeOutcome counter = PresetMultiturnCounter(layout, 0, restart.Supply);
    if (counter == TChangeOutcome::Unconfirmed) {
      // The preset command's reply is missing: the zero preset stops there, and the
      // encoder is restarted to run its saved data, as after any failed step.
      const QString reason = CommErrorText;
      PowerCycleEncoder(restart.Supply);
      CommErrorText = reason;
    }
    if (counter != TChangeOutcome::Done) return failed(TZeroPresetEnd::MultiturnPresetFailed);
  }
  result.CounterPreset = multiturn;
  restarted.reset();
  result.Write = WriteConfigurationRegisters(layout, build, values, restart);
  if (result.Write != TChangeOutcome::Done) {
    failed(TZeroPresetEnd::WriteFailed);
    // The save may have been carried out with its reply lost: the encoder says which
    // zero it runs after the restart.
    result.HoldsNewZero.reset();
    if (TConfiguration after; readConfiguration(after))
      result.HoldsNewZero = after.Fields[ConfigOffset] == zero;
    return result;
  }
  result.HoldsNewZero = true;
  if (!readConfiguration(config)) return failed(TZeroPresetEnd::ReadBackFailed);
  // The restart may have reloaded the counter; it is preset again.
  restarted.reset();
  if (multiturn && PresetMultiturnCounter(layout, 0, restart.Supply) != TChangeOutcome::Done)
    return failed(TZeroPresetEnd::SecondMultiturnPresetFailed);
  return end(TZeroPresetEnd::Done);
}
