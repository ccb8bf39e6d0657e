/*
 * Brackets one operation's record around a handler in TMainForm's window: the constructor starts
 * the record through the form, AddBefore and Complete forward to the record only when it exists,
 * and the destructor reports a failure.
 */
#include "window/record/RecordScope.h"

#include "window/Main.h"

TRecordScope::TRecordScope(TMainForm &form, TRecordOperation operation, const QVariantMap &parameters)
    : Form(form), Record(form.StartRecord(operation, parameters)) {}

// Runs on every way out of the scope, passing Failed with a fixed message.
TRecordScope::~TRecordScope() {
  Complete(TRecordOutcome::Failed, QStringLiteral("The operation ended without a result."));
}

void TRecordScope::AddBefore(const QVariantMap &values) {
  if (Record) Record->AddBefore(values);
}

void TRecordScope::Complete(TRecordOutcome outcome, const QString &message, const QVariantMap &after) {
  if (Record) Form.CompleteRecord(*Record, outcome, message, after);
}
