/*
 * Keeps the production record around one command. start creates the recorder on first use and
 * begins a record with the operation, the identified encoder, the port, the trimmed interface
 * version and the parameters. addBefore adds what was read before writing, and complete closes the
 * record with an outcome derived from the exit status, the refusal mark and the stop. It also
 * stores the message and values the user was last shown. addBefore and complete do nothing when no
 * record was started. RecordParameters turns the parsed command line into the parameter map.
 */
#include "cli/record/CommandRecord.h"

#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "logic/TextHelpers.h"

#include <QFileInfo>

namespace {

TRecordOutcome OutcomeOf(TExit status, bool refused, bool stopped) {
  // A stop outranks any status. Failed, NoInterface and NoEncoder become Refused only when the
  // handler called refuse().
  if (stopped) return TRecordOutcome::Cancelled;
  switch (status) {
    case TExit::Done:
      return TRecordOutcome::Done;
    // A missing flag, a value out of range, a file refused: all before the first write.
    case TExit::Usage:
    case TExit::FileProblem:
      return TRecordOutcome::Refused;
    case TExit::Failed:
    case TExit::NoInterface:
    case TExit::NoEncoder:
      break;
  }
  return refused ? TRecordOutcome::Refused : TRecordOutcome::Failed;
}

// A whole number (decimal or 0x) as a number, else the text as given.
QVariant ValueOf(const QString &text) {
  if (const std::optional<qint64> number = StrictIntegerText(text)) return *number;
  return text;
}

}  // namespace

bool TCommandRecord::start(TRecordOperation operation, const TSession &session,
                           const QVariantMap &parameters) {
  // The recorder is built once, on the first start, and reused after that.
  if (!Recorder) Recorder = std::make_unique<TRecorder>(Location, Required);
  TRecordBegin begin =
      Recorder->Begin({.Operation = operation,
                       .Encoder = RecordedEncoder(session.Encoder),
                       .Interface = {.Port = session.PortName,
                                     .Version = QString::fromLatin1(session.InterfaceVersion).trimmed()},
                       .Parameters = parameters});
  // With no record, Tell explains why, and the command must not run. With a record, a non-empty
  // Tell is only a warning.
  if (!begin.Record) {
    Out.fail(TExit::FileProblem, begin.Tell);
    return false;
  }
  if (!begin.Tell.isEmpty()) Out.warn(begin.Tell);
  Record = std::move(begin.Record);
  return true;
}

void TCommandRecord::addBefore(const QVariantMap &values) {
  if (Record) Record->AddBefore(values);
}

TExit TCommandRecord::complete(TExit status, bool stopped) {
  if (!Record) return status;
  const std::optional<TRecord> &result = Out.lastResult();
  // A success records the last result's plain text, and any other status records the last failure
  // shown.
  const QString message =
      status == TExit::Done ? (result ? result->plainText().trimmed() : QString()) : Out.lastFailure();
  const QString told = Record->Complete(OutcomeOf(status, Refused, stopped), message,
                                        result ? result->values() : QVariantMap());
  // A non-empty answer from Complete means the record was not finished. In production mode that
  // turns a success into FileProblem.
  if (told.isEmpty()) return status;
  // Production mode: a line controller must not take an unrecorded success for done.
  if (Required && status == TExit::Done) return Out.fail(TExit::FileProblem, told);
  Out.warn(told);
  return status;
}

// Walks the argument rules in order and uses up the arguments as it goes, and a repeating rule
// takes all that remain. With rules File and a repeating Assignment, "out.bin a=5 b=x" gives the
// absolute path of out.bin, a as 5 and b as "x".
QVariantMap RecordParameters(const TInvocation &call) {
  QVariantMap parameters;
  qsizetype given = 0;
  for (const TArgumentRule &rule : call.Command->Arguments) {
    const qsizetype count = rule.Repeats ? call.Arguments.size() - given : 1;
    for (const QString &text : call.Arguments.mid(given, count)) {
      if (rule.Kind == TArgumentKind::Assignment)
        parameters.insert(text.section(u'=', 0, 0), ValueOf(text.section(u'=', 1)));
      else
        parameters.insert(
            rule.Key.isEmpty() ? rule.Name.toLower() : rule.Key,
            rule.Kind == TArgumentKind::File ? QVariant(QFileInfo(text).absoluteFilePath()) : ValueOf(text));
    }
    given += count;
  }
  for (const TOptionRule &rule : call.Command->Options) {
    const auto value = call.Options.constFind(rule.Name);
    if (value == call.Options.cend()) continue;
    // mid(2) drops the leading "--". An option that takes no value is stored as true.
    const QString key = rule.Name.mid(2);
    parameters.insert(key, rule.Value.isEmpty() ? QVariant(true) : ValueOf(*value));
  }
  return parameters;
}
