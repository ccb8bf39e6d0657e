/*
 * Turns a TWriteFailure into the message shown to the user, and words lists of register banks.
 * LeftText picks the sentence for the state the encoder is left in. WriteFailureText builds the
 * lines around that sentence, joined by CR LF.
 */
#include "logic/WriteFailure.h"

namespace {

QString ListText(const QStringList &items) {
  return items.isEmpty() ? QStringLiteral("nothing") : items.join(QStringLiteral(", "));
}

QString LeftText(const TWriteFailure &failure) {
  switch (failure.Left) {
    case TEncoderLeft::Unchanged:
      return QStringLiteral("The encoder was not changed.");
    case TEncoderLeft::Restarted:
      return QStringLiteral("The encoder was restarted and runs its %1 as before.").arg(failure.SavedData);
    case TEncoderLeft::NotRestarted:
      return QStringLiteral(
          "The encoder could not be restarted (the interface did not answer): until it is switched off "
          "it may run the values written, which were not saved.");
    case TEncoderLeft::SaveUnconfirmed:
      return QStringLiteral(
                 "The command was sent but its reply is missing: %1. Read the encoder back to "
                 "see what it holds.")
          .arg(failure.Unconfirmed);
    case TEncoderLeft::NotSaved:
      return QStringLiteral("The new values are in the encoder's RAM only: they were NOT saved.");
    case TEncoderLeft::Saved:
      return QStringLiteral("The new values were saved in the encoder.");
  }
  return {};
}

}  // namespace

QString WriteFailureText(const TWriteFailure &failure) {
  // simplified folds line breaks and runs of blanks in the reason into single spaces, so it stays
  // on the first line; an empty reason becomes "no reason given".
  QString reason = failure.Reason.simplified();
  return QStringLiteral("%1 failed: %2\r\nWritten: %3.\r\nNot written: %4.\r\n%5")
      .arg(failure.Operation, reason.isEmpty() ? QStringLiteral("no reason given") : reason,
           ListText(failure.Written), ListText(failure.NotWritten), LeftText(failure));
}

QString BanksText(const QList<int> &banks) {
  if (banks.isEmpty()) return {};
  if (banks.size() == 1) return QStringLiteral("bank %1").arg(banks.first());
  QStringList parts;
  for (qsizetype first = 0; first < banks.size();) {
    qsizetype last = first;
    while (last + 1 < banks.size() && banks[last + 1] == banks[last] + 1) ++last;
    // Only runs of three or more consecutive numbers become a range. Example: 3, 4, 7 gives "banks
    // 3, 4, 7". A repeat or a descending step ends a run.
    if (last - first >= 2) {
      parts << QStringLiteral("%1 to %2").arg(banks[first]).arg(banks[last]);
    } else {
      for (qsizetype index = first; index <= last; ++index) parts << QString::number(banks[index]);
    }
    first = last + 1;
  }
  return QStringLiteral("banks ") + parts.join(QStringLiteral(", "));
}
