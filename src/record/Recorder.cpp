/*
 * Runs one operation's record through the store, and asks the policy what happens whenever the
 * store cannot write. Begin gives a handle, recorded or not; the handle's Complete goes back
 * through its owner to the store.
 */
#include "record/Recorder.h"

// insert replaces equal keys, so a value added later wins over the start's.
void TOperationRecord::AddBefore(const QVariantMap &values) { Before.insert(values); }

QString TOperationRecord::Complete(TRecordOutcome outcome, const QString &message, const QVariantMap &after) {
  // Completed is set before the check, so an unrecorded handle also completes only once.
  if (Completed) return {};
  Completed = true;
  if (!Recorded()) return {};
  return Owner->Complete(*this, {.Outcome = outcome, .Message = message, .Before = Before, .After = after});
}

TRecorder::TRecorder(TRecordLocation location, bool required)
    : Records(std::move(location)), Policy(required) {}

TRecordBegin TRecorder::Begin(const TRecordStart &start) {
  QString reason;
  // On failure the policy decides: a verdict that lets it start gives a handle with an empty uid,
  // otherwise Record stays nullopt.
  if (std::optional<QString> uid = Records.Start(start, &reason))
    return {.Record = TOperationRecord(*this, start.Operation, *uid, start.Before)};
  const TRecordPolicy::TVerdict verdict =
      Policy.CannotStart(RecordOperationCaption(start.Operation), Records.Location().Text(), reason);
  TRecordBegin begin{.Tell = verdict.Tell};
  if (verdict.Start) begin.Record = TOperationRecord(*this, start.Operation, QString(), start.Before);
  return begin;
}

QString TRecorder::Complete(const TOperationRecord &record, const TRecordEnd &end) {
  QString reason;
  // An empty text on success, else the policy's message for the user.
  if (Records.Complete(record.Uid, end, &reason)) return {};
  return Policy.CannotComplete(RecordOperationCaption(record.Operation), Records.Location().Text(), reason);
}
