// The multiturn preset and the factory reset of pages 7 and 11 (the zero preset is in
// ZeroPresetGroup.cpp). Each acts only on an encoder whose layout the shown page
// serves, and stops at its first failure or refusal.

#include "logic/config/ConfigFields.h"
#include "operations/config/ConfigurationOperations.h"
#include "window/Main.h"
#include "window/shell/OperationScope.h"
#include "window/shell/UserMessage.h"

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
