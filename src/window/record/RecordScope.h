#pragma once

// One operation's production record in the window, from before its first write to the
// encoder until the handler returns. The handler opens the scope once it knows the
// operation's parameters and returns at once when started() is false (production
// mode, and the record cannot be written; the user was told). It completes the record
// with the outcome and the message the user saw; a way out that completed nothing
// records the operation as failed, so no early return leaves it "unfinished".

#include "record/Recorder.h"

#include <optional>

class TMainForm;

class TRecordScope {
 public:
  TRecordScope(TMainForm &form, TRecordOperation operation, const QVariantMap &parameters = {});
  ~TRecordScope();
  TRecordScope(const TRecordScope &) = delete;
  TRecordScope &operator=(const TRecordScope &) = delete;

  bool started() const { return Record.has_value(); }
  // Values read before the first write, once known.
  void AddBefore(const QVariantMap &values);
  // The first completion counts; later ones do nothing.
  void Complete(TRecordOutcome outcome, const QString &message, const QVariantMap &after = {});

 private:
  TMainForm &Form;
  std::optional<TOperationRecord> Record;
};
