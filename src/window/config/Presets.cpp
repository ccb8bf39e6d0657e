// The multiturn preset and the factory reset of pages 7 and 11 (the zero preset is in
// ZeroPresetGroup.cpp). Each acts only on an encoder whose layout the shown page
// serves, and stops at its first failure or refusal.

#include "logic/config/ConfigFields.h"
#include "operations/config/ConfigurationOperations.h"
#include "window/Main.h"
#include "window/record/RecordScope.h"
#include "window/shell/OperationScope.h"
#include "window/shell/UserMessage.h"

#include <QLineEdit>

namespace {

// Asked before the record starts, so declining the factory reset leaves no record.
const QString FactoryResetQuestion = QStringLiteral(
    "Reset the complete encoder to factory settings?\r\nFilters, zero position, error map, auto-calibration "
    "will be reset!\r\nAre you sure?");
const QString CounterCaption = QStringLiteral("New Multiturn counter");
const QString PresetOperation = QStringLiteral("The multiturn preset");
const QString ResetOperation = QStringLiteral("The factory reset");
const QString CounterWords = QStringLiteral("the multiturn counter");
const QString PresetWords = QStringLiteral("the preset command");
const QString ResetWords = QStringLiteral("the factory reset command");
const QString ResetUnconfirmed = QStringLiteral("the encoder may not have been reset to factory settings");

}  // namespace

// Checks run in order: another operation, a served layout and the counter text, then the record, a
// fresh configuration read and the preset. Input mistakes are refused before anything is recorded.
void TMainForm::btnAC_NewMultiturnClick() {
  const TOperationScope operation(*this);
  if (!operation.started()) return;
  const std::optional<TConfigLayout> layout = ServedLayout(PresetOperation);
  if (!layout) return;

  // The layout picks which page's counter edit is read: edOC_multiturn for layout C, and
  // edAC_multiturn for any other.
  const QLineEdit *edit = *layout == TConfigLayout::C ? edOC_multiturn : edAC_multiturn;
  // The width of the layout's preset span is passed to the parse together with the caption used in
  // its error text.
  const TFieldInput counter =
      ParseFieldText(CounterCaption, edit->text(), MultiturnPresetSpan(*layout).Width);
  if (!counter.Error.isEmpty()) return ShowUserMessage(this, counter.Error);
  // With no error and no value, the user is asked for a value and nothing is recorded.
  if (!counter.Value)
    return ShowUserMessage(this, CounterCaption + QStringLiteral(": enter a value. Nothing was sent."));

  TRecordScope record(*this, TRecordOperation::MultiturnPreset,
                      {{QStringLiteral("counter"), qulonglong(*counter.Value)}});
  if (!record.started()) return;
  // Without a fresh configuration read, the report states that neither the counter nor the preset
  // command was sent.
  if (!ReadConfiguration())
    return ShowChangeFailure(PresetOperation, NothingSent({CounterWords, PresetWords}));
  WarnIfWriteProtected();
  // The record is completed here only on success, with the status text. A failure has already been
  // shown by PresetMultiturn.
  if (PresetMultiturn(*layout, quint32(*counter.Value)))
    record.Complete(TRecordOutcome::Done, lblStatus->text());
}

// Any outcome other than Done is a failure, shown with the report that PresetMultiturnCounter
// filled.
bool TMainForm::PresetMultiturn(TConfigLayout layout, quint32 counter) {
  TChangeReport report;
  if (PresetMultiturnCounter(layout, counter, RestartSteps().Supply, &report) == TChangeOutcome::Done) {
    ReportCommOk();
    return true;
  }
  ReportCommError();
  ShowChangeFailure(PresetOperation, report, QStringLiteral("the counter may not have been applied"));
  return false;
}

void TMainForm::btnAC_ResetToFactoryClick() {
  const TOperationScope operation(*this);
  if (!operation.started()) return;
  const std::optional<TConfigLayout> layout = ServedLayout(ResetOperation);
  if (!layout) return;
  if (!AskUser(this, FactoryResetQuestion)) return;

  // Every way out that does not complete the record completes it as failed, with the
  // message shown.
  TRecordScope record(*this, TRecordOperation::FactoryReset);
  if (!record.started()) return;
  const TBusyCursor busy;
  if (!ReadConfiguration()) return ShowChangeFailure(ResetOperation, NothingSent({ResetWords}));
  // The configuration from before the reset goes into the record, to set against the one recorded
  // after it.
  record.AddBefore(RecordedConfiguration(LastConfigurationRead));
  WarnIfWriteProtected();
  TChangeReport report;
  const TChangeOutcome outcome = ResetToFactorySettings(RestartSteps(), &report);
  // NothingChanged ends here. Any other outcome goes on to the read-back, which also decides
  // whether the encoder was locked.
  if (outcome == TChangeOutcome::NothingChanged) {
    ReportCommError();
    return ShowChangeFailure(ResetOperation, report);
  }
  // The reset command was sent but its effect cannot be checked, so the report lists it as written
  // with the save unconfirmed.
  if (!ReadConfiguration()) {
    report = {.Written = {ResetWords},
              .NotWritten = {},
              .Left = TEncoderLeft::SaveUnconfirmed,
              .Reason = CommErrorText};
    return ShowChangeFailure(QStringLiteral("Reading the encoder back after the factory reset"), report,
                             ResetUnconfirmed);
  }
  // A locked encoder takes the command and keeps its settings.
  if (EncoderReadLocked())
    return ShowUserMessage(this,
                           QStringLiteral("Encoder is write protected: the reset to factory settings was "
                                          "not carried out."));
  // Checked only after the read-back and the lock test, so a locked encoder is reported as locked
  // rather than as unconfirmed.
  if (outcome == TChangeOutcome::Unconfirmed)
    return ShowChangeFailure(ResetOperation, report, ResetUnconfirmed);
  const QString complete = QStringLiteral("Reset to factory settings is complete.");
  ShowUserMessage(this, complete, QMessageBox::Information);
  record.Complete(TRecordOutcome::Done, complete, RecordedConfiguration(LastConfigurationRead));
}

// A report for a change stopped before sending: nothing written, the encoder left unchanged, and
// the last comm error as the reason.
TChangeReport TMainForm::NothingSent(const QStringList &notWritten) const {
  return {.Written = {}, .NotWritten = notWritten, .Left = TEncoderLeft::Unchanged, .Reason = CommErrorText};
}
