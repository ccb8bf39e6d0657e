// history: the production record looked back at, as the window's History view shows
// it, newest first.

#include "cli/Commands.h"
#include "cli/Handlers.h"
#include "cli/Help.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "cli/record/CommandRecord.h"
#include "record/RecordQuery.h"
#include "record/RecordStore.h"

#include <QJsonObject>

namespace {

// A day (its start) or a moment, in UTC; invalid for anything else.
QDateTime SinceOf(const QString &text) {
  // "2026-12-01" becomes that day at 00:00 UTC. A moment with no zone is relabelled as UTC, not
  // converted, and a moment with an offset keeps it. Any other text is invalid.
  const QDate day = QDate::fromString(text, Qt::ISODate);
  if (day.isValid()) return QDateTime(day, QTime(0, 0), Qt::UTC);
  QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
  if (moment.isValid() && moment.timeSpec() == Qt::LocalTime) moment.setTimeSpec(Qt::UTC);
  return moment;
}

QJsonValue TimeValue(const QDateTime &time) {
  // An invalid time, such as a missing completion time, becomes null rather than a string.
  return time.isValid() ? QJsonValue(time.toUTC().toString(Qt::ISODate)) : QJsonValue();
}

TRecord HistoryRecord(const TRecordRow &row) {
  const TRecordedEncoder &encoder = row.Encoder;
  const QString started = row.Started.toUTC().toString(Qt::ISODate);
  // Continuation lines of the message are indented four spaces to line up under the summary line.
  const QString message = PlainText(row.Message).replace(u'\n', QLatin1String("\n    "));
  const QString text = QStringLiteral("%1  %2  %3  serial %4  %5  %6@%7\n    %8\n")
                           .arg(started, row.Operation, row.Outcome, encoder.Serial, encoder.PartNumber,
                                row.OsUser, row.Station, message);
  return TRecord(QStringLiteral("history"))
      .add(QStringLiteral("uid"), row.Uid)
      .add(QStringLiteral("started"), TimeValue(row.Started))
      .add(QStringLiteral("completed"), TimeValue(row.Completed))
      .add(QStringLiteral("operation"), row.Operation)
      .add(QStringLiteral("outcome"), row.Outcome)
      .add(QStringLiteral("family"), encoder.Family)
      .add(QStringLiteral("part-number"), encoder.PartNumber)
      .add(QStringLiteral("serial"), encoder.Serial)
      .add(QStringLiteral("serial-number"), BissSerialText(encoder.BissSerial))
      .add(QStringLiteral("extended-serial"), encoder.ExtendedSerial)
      .add(QStringLiteral("firmware"), encoder.Firmware)
      .add(QStringLiteral("station"), row.Station)
      .add(QStringLiteral("user"), row.OsUser)
      .add(QStringLiteral("program-version"), row.ProgramVersion)
      .add(QStringLiteral("port"), row.Interface.Port)
      .add(QStringLiteral("interface"), row.Interface.Version)
      .add(QStringLiteral("parameters"), QJsonObject::fromVariantMap(row.Parameters))
      .add(QStringLiteral("before"), QJsonObject::fromVariantMap(row.Before))
      .add(QStringLiteral("after"), QJsonObject::fromVariantMap(row.After))
      .add(QStringLiteral("message"), row.Message)
      .text(text);
}

}  // namespace

// Builds the filter from --serial, --part, --since and --limit, then reads the store at the
// command record's location. Rows are printed in the order FindRecords returns them.
TExit RunHistory(TCommandRun &run) {
  const TInvocation &call = run.Call;
  TRecordFilter filter{.Serial = call.Options.value(QStringLiteral("--serial")),
                       .PartNumber = call.Options.value(QStringLiteral("--part"))};
  if (call.has(QStringLiteral("--since"))) {
    const QString since = call.Options.value(QStringLiteral("--since"));
    filter.Since = SinceOf(since);
    // Text that is neither a date nor a moment is a usage error, and the command's usage is
    // appended to the message.
    if (!filter.Since.isValid())
      return run.Out.fail(TExit::Usage,
                          QStringLiteral("--since takes a date or a moment in UTC, such as 2026-12-01 or "
                                         "2026-12-01T08:00:00, not \"%1\"")
                                  .arg(since) +
                              QStringLiteral("\nUsage: ") + CommandUsage(*call.Command));
  }
  // --limit is set only when given. A missing value falls back to 0.
  if (call.has(QStringLiteral("--limit"))) filter.Limit = call.number(QStringLiteral("--limit"), 0);

  TRecordStore store(run.Record.location());
  QString error;
  const std::optional<std::vector<TRecordRow>> rows = FindRecords(store, filter, &error);
  // An unreadable store ends with FileProblem and names its location.
  if (!rows)
    return run.Out.fail(
        TExit::FileProblem,
        QStringLiteral("The production record at %1 cannot be read: %2").arg(store.Location().Text(), error));
  for (const TRecordRow &row : *rows) run.Out.print(HistoryRecord(row));
  return TExit::Done;
}
