#pragma once

// One operation's production record in the window, from before its first write to
// the encoder to its end. The handler opens the scope where it is about to write and
// returns when started() is false (production mode and the record cannot be written;
// the user was told). Complete() gives the outcome and the message the user saw; a
// way out that gives none completes the record as failed with the last message shown
// since the scope opened, so no ordinary exit leaves it "unfinished".

#include "logic/config/ConfigRegisters.h"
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
  quint64 MessagesBefore;
  bool Completed = false;
};

// The configuration fields present, as the record keeps them: by caption.
QVariantMap RecordedConfiguration(const TConfigValues &values);
