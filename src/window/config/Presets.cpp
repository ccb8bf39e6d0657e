// The multiturn preset, the zero preset and the factory reset of pages 7 and 11. Each
// acts only on an encoder whose layout the shown page serves, and stops at its first
// failure or refusal.

#include "window/Main.h"
#include "window/shell/OperationScope.h"
#include "window/shell/UserMessage.h"
#include "logic/config/ConfigFields.h"
#include "operations/config/ConfigurationOperations.h"
#include "logic/config/ZeroPreset.h"

#include <QLineEdit>

namespace {

const QString FactoryResetQuestion = QStringLiteral(
    "Reset the complete encoder to factory settings?\r\nFilters, zero position, error map, auto-calibration "
    "will be reset!\r\nAre you sure?");
const QString CounterCaption = QStringLiteral("New Multiturn counter");

}  // namespace

void TMainForm::btnAC_NewMultiturnClick() {
  const TOperationScope operation(*this);
  if (!operation.started()) return;
  const std::optional<TConfigLayout> layout = ServedLayout(QStringLiteral("The multiturn preset"));
  if (!layout) return;

  const QLineEdit *edit = *layout == TConfigLayout::C ? edOC_multiturn : edAC_multiturn;
  const TFieldInput counter =
      ParseFieldText(CounterCaption, edit->text(), MultiturnPresetSpan(*layout).Width);
  if (!counter.Error.isEmpty()) return ShowUserMessage(this, counter.Error);
  if (!counter.Value)
    return ShowUserMessage(this, CounterCaption + QStringLiteral(": enter a value. Nothing was sent."));

  if (!ReadConfiguration()) return;
  WarnIfWriteProtected(*layout);
  PresetMultiturn(*layout, quint32(*counter.Value));
}

bool TMainForm::PresetMultiturn(TConfigLayout layout, quint32 counter) {
  if (PresetMultiturnCounter(layout, counter, RestartSteps().Supply) != TChangeOutcome::Done) {
    ReportCommError();
    return false;
  }
  ReportCommOk();
  return true;
}

// The present position becomes the new zero. The frame is taken once, before
// anything is written; the write's checks, warning and question come before the
// first preset, so a refusal presets nothing.
void TMainForm::btnNivuxSetZeroClick() {
  const TOperationScope operation(*this);
  if (!operation.started()) return;
  ShowZeroStatus(QStringLiteral("..."));
  const std::optional<TConfigLayout> layout = ServedLayout(QStringLiteral("The zero preset"));
  if (!layout) return;

  btnReadEDSClick();
  const quint64 modulus = ZeroModulus(SingleturnBits);
  RequestPosition();
  const QString frameErrors = ZeroPresetErrors(EncoderPosition, EdsCommonChecksumOk, EdsProfileChecksumOk);
  if (!frameErrors.isEmpty())
    return StopZeroPreset(QStringLiteral("Unable to set zero position. Errors encountered: ") + frameErrors);
  const quint64 position = EncoderPosition.ST_value;

  TConfiguration config;
  if (!ReadConfigurationInto(config))
    return StopZeroPreset(QStringLiteral("Unable to set zero position. Errors encountered: ") +
                          CommErrorText);
  edAC_multiturn->setText(QStringLiteral("0"));
  edOC_multiturn->setText(QStringLiteral("0"));

  // A read that succeeded has read the offset of every layout.
  const quint64 offset = *config.Fields[ConfigOffset];
  const QString positions = ZeroPositionsText(offset, position);
  ShowZeroStatus(positions);
  const quint64 zero = NewZeroPosition(offset, position, modulus);
  edAC_Offset->setText(QString::number(zero));
  edOC0_00->setText(QString::number(zero));

  const std::optional<TConfigValues> values = PrepareConfigurationWrite(*layout);
  if (!values) return ShowZeroStatus(positions + QStringLiteral("Zero preset stopped: nothing was preset."));
  const bool multiturn = MultiturnBits > 0;
  const QString counterError = QStringLiteral("Error writing new multiturn counter. Errors encountered: ");
  if (multiturn && !PresetMultiturn(*layout, 0)) return StopZeroPreset(counterError + CommErrorText);
  if (!WriteConfiguration(*layout, *values))
    return StopZeroPreset(QStringLiteral("Error writing new zero position. Errors encountered: ") +
                          CommErrorText);
  // The restart may have reloaded the counter; it is preset again.
  if (multiturn && !PresetMultiturn(*layout, 0)) return StopZeroPreset(counterError + CommErrorText);
  ShowZeroStatus(positions + NewZeroText(zero));
}

void TMainForm::ShowZeroStatus(const QString &text) {
  for (TLabel *status : {lblNivuxZeroStatus, lblDravoZeroStatus}) {
    status->setText(text);
    status->repaint();
  }
}

void TMainForm::StopZeroPreset(const QString &reason) {
  const QString shown = lblNivuxZeroStatus->text();
  ShowZeroStatus((shown == QLatin1String("...") ? QString() : shown) + reason);
  ShowUserMessage(this, reason);
}

void TMainForm::btnAC_ResetToFactoryClick() {
  const TOperationScope operation(*this);
  if (!operation.started()) return;
  const std::optional<TConfigLayout> layout = ServedLayout(QStringLiteral("The factory reset"));
  if (!layout) return;
  if (!AskUser(this, FactoryResetQuestion)) return;

  const TBusyCursor busy;
  if (!ReadConfiguration()) return;
  WarnIfWriteProtected(*layout);
  if (!ResetToFactorySettings(RestartSteps())) return ReportCommError();
  if (!ReadConfiguration()) return;
  ShowUserMessage(this, QStringLiteral("Reset to factory settings is complete."), QMessageBox::Information);
}
