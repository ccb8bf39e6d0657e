/*
 * Decides from the production switch and one shared Warned flag whether an operation starts and
 * what the user is told when its record fails. The first message outside production mode sets
 * Warned, and that silences later start and completion warnings alike for the life of the object.
 */
#include "record/RecordPolicy.h"

TRecordPolicy::TVerdict TRecordPolicy::CannotStart(const QString &operation, const QString &location,
                                                   const QString &reason) {
  if (Required)
    return {.Start = false,
            .Tell = QStringLiteral("%1 was not started: the production record at %2 cannot be written (%3). "
                                   "In production mode no operation runs unrecorded; nothing was sent to "
                                   "the encoder.")
                        .arg(operation, location, reason)};
  // Outside production mode, a later failure starts the operation silently: the default verdict
  // starts it with nothing to tell.
  if (Warned) return {};
  Warned = true;
  return {.Start = true,
          .Tell = QStringLiteral("The production record at %1 cannot be written (%2). %3 and the operations "
                                 "after it go on unrecorded; this warning is not repeated until the program "
                                 "starts again.")
                      .arg(location, reason, operation)};
}

QString TRecordPolicy::CannotComplete(const QString &operation, const QString &location,
                                      const QString &reason) {
  // In production mode the completion failure is told every time.
  if (!Required && Warned) return {};
  Warned = true;
  QString text = QStringLiteral(
                     "%1 has ended, but its record at %2 could not be completed (%3): the record "
                     "shows it as unfinished.")
                     .arg(operation, location, reason);
  if (!Required)
    text += QStringLiteral(
        " Operations go on unrecorded while the record cannot be written; this warning is "
        "not repeated until the program starts again.");
  return text;
}
