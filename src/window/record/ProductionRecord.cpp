// The window's side of the production record: the recorder it writes through, the
// start and completion of an operation's record with what the user is told, and the
// History view.

#include "window/Main.h"
#include "window/record/HistoryDialog.h"
#include "window/shell/UserMessage.h"

// The history dialog was built over the store that the current recorder handed out. So the dialog
// goes first, then the recorder. The next Recorder() call builds a new recorder at location, with
// the new required flag.
void TMainForm::UseRecord(const TRecordLocation &location, bool required) {
  delete HistoryView;
  HistoryView = nullptr;
  RecorderMade.reset();
  RecordPlace = location;
  RecordRequired = required;
}

// Builds the recorder on first use and keeps it until UseRecord resets it.
TRecorder &TMainForm::Recorder() {
  if (!RecorderMade) {
    if (!RecordPlace) {
      // main.cpp refuses a mistaken LUMIVATRA_RECORD before the window exists.
      const TRecordLocationParse chosen = ChooseRecordLocation({});
      // With no place given, the chosen location is used. When choosing reports an error, the
      // location parsed from an empty text is used instead.
      RecordPlace = chosen.Error.isEmpty() ? chosen.Location : ParseRecordLocation({}).Location;
    }
    // The record is required when UseRecord asked for it or when the window is in production mode.
    RecorderMade = std::make_unique<TRecorder>(*RecordPlace, RecordRequired || ProductionMode);
  }
  return *RecorderMade;
}

// Returns no record when Begin gives none; TRecordScope::started() reports exactly this. Any text
// Begin wants told is shown first.
std::optional<TOperationRecord> TMainForm::StartRecord(TRecordOperation operation,
                                                       const QVariantMap &parameters) {
  TRecordBegin begin = Recorder().Begin({.Operation = operation,
                                         .Encoder = RecordedEncoder(Encoder),
                                         .Interface = ConnectedInterface,
                                         .Parameters = parameters});
  if (!begin.Tell.isEmpty()) ShowUserMessage(this, begin.Tell);
  return std::move(begin.Record);
}

void TMainForm::CompleteRecord(TOperationRecord &record, TRecordOutcome outcome, const QString &message,
                               const QVariantMap &after) {
  // Complete returns the text to tell the user, which is empty when there is nothing to say.
  if (const QString told = record.Complete(outcome, message, after); !told.isEmpty())
    ShowUserMessage(this, told);
}

// Opens the store before showing anything, so a record that cannot be read gives a message naming
// its location and reason, and no dialog.
void TMainForm::btnHistoryClick() {
  TRecordStore &store = Recorder().Store();
  QString error;
  if (!store.Open(&error))
    return ShowUserMessage(this, QStringLiteral("The production record at %1 cannot be read (%2).")
                                     .arg(store.Location().Text(), error));
  // The dialog is built once and then kept. Later clicks re-run its query so rows written since
  // the last click appear.
  if (HistoryView == nullptr)
    HistoryView = new THistoryDialog(store, SaveDialogTxt, this);
  else
    HistoryView->Refresh();
  HistoryView->show();
  HistoryView->raise();
  HistoryView->activateWindow();
}
