#pragma once

// What happens to an operation when its record cannot be written (disk full, file
// locked, server down). In production mode (the window's "/PROIZVODNJA" switch, the
// command line's --require-record) the operation does not start, and the user is told
// why. Otherwise it goes on unrecorded, and the user is warned once per run of the
// program, not at every operation.

#include <QString>

class TRecordPolicy {
 public:
  explicit TRecordPolicy(bool required) : Required(required) {}

  bool IsRequired() const { return Required; }

  struct TVerdict {
    bool Start = true;
    QString Tell{};  // what the user is told now; empty: nothing
  };
  // The record of operation ("Zero preset") could not be started at location.
  TVerdict CannotStart(const QString &operation, const QString &location, const QString &reason);
  // The operation ran, but its record could not be completed: it stays "unfinished".
  // What the user is told; empty once a user outside production mode was warned.
  QString CannotComplete(const QString &operation, const QString &location, const QString &reason);

 private:
  bool Required;
  bool Warned = false;
};
