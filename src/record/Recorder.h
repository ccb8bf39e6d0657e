#pragma once

// The production record as a front end uses it around one operation:
//
//   TRecordBegin begin = recorder.Begin({.Operation = TRecordOperation::ZeroPreset,
//                                        .Encoder = RecordedEncoder(encoder), ...});
//   if (!begin.Tell.isEmpty()) tell the user begin.Tell;
//   if (!begin.Record) return;   // production mode without a record: not started
//   ... the operation, which writes to the encoder ...
//   begin.Record->AddBefore({{"offset", oldOffset}});
//   tell the user begin.Record->Complete(TRecordOutcome::Done, messageShown, {{"offset", newZero}});
//
// Begin inserts the record as unfinished before anything is written; Complete sets
// the outcome afterwards, each in a transaction of its own. When the record cannot be
// written, the policy (record/RecordPolicy.h) decides whether the operation may start.

#include "record/RecordPolicy.h"
#include "record/RecordStore.h"

#include <optional>

class TRecorder;

// One operation's record between its start and its completion. An operation that
// goes on unrecorded (the record could not be written, outside production mode) has
// a handle too, whose completion does nothing, so a front end has one path.
class TOperationRecord {
 public:
  // False: the operation runs unrecorded.
  bool Recorded() const { return !Uid.isEmpty(); }
  const QString &RecordId() const { return Uid; }
  // Values the operation read before it wrote, once known; they join the start's.
  void AddBefore(const QVariantMap &values);
  // Sets the outcome and the message the user saw, once; later calls do nothing.
  // Returns what the user must be told when the record could not be completed (it then
  // stays "unfinished"), else an empty text.
  QString Complete(TRecordOutcome outcome, const QString &message, const QVariantMap &after = {});

 private:
  friend class TRecorder;
  TOperationRecord(TRecorder &owner, TRecordOperation operation, QString uid, QVariantMap before)
      : Owner(&owner), Operation(operation), Uid(std::move(uid)), Before(std::move(before)) {}

  TRecorder *Owner;
  TRecordOperation Operation;
  QString Uid;  // empty: unrecorded
  QVariantMap Before;
  bool Completed = false;
};

struct TRecordBegin {
  std::optional<TOperationRecord> Record{};  // nullopt: the operation must not start
  QString Tell{};  // what the user is told before the operation: the refusal or the warning
};

class TRecorder {
 public:
  // required: production mode.
  TRecorder(TRecordLocation location, bool required);

  TRecordBegin Begin(const TRecordStart &start);

  TRecordStore &Store() { return Records; }
  bool IsRequired() const { return Policy.IsRequired(); }

 private:
  friend class TOperationRecord;
  QString Complete(const TOperationRecord &record, const TRecordEnd &end);

  TRecordStore Records;
  TRecordPolicy Policy;
};
