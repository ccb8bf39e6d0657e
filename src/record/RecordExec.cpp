/*
 * Every statement runs through one retry loop: an attempt that fails with a lock conflict of the
 * record's dialect sleeps 2 to 19 ms and tries again. Any other failure, or a busy spell longer
 * than RecordBusyLimitMs, ends it with a reason. ExecRecordQuery and ExecRecordStatement differ
 * only in the attempt they pass in, and RecordErrorText gives the text both report.
 */
#include "record/RecordExec.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QThread>

namespace {

// SQLITE_BUSY and SQLITE_LOCKED; PostgreSQL's serialization failure, deadlock and
// lock-not-available states.
bool IsBusy(const QSqlError &error, TRecordDialect dialect) {
  const QString code = error.nativeErrorCode();
  // Only the one-character codes 5 and 6 count as busy; any longer code is reported as an ordinary
  // failure.
  if (dialect == TRecordDialect::Sqlite) return code == u'5' || code == u'6';
  return code == QLatin1String("40001") || code == QLatin1String("40P01") || code == QLatin1String("55P03");
}

template <typename Run>
bool RunRetrying(QSqlQuery &query, TRecordDialect dialect, QString *error, const Run &run) {
  QElapsedTimer busy;
  busy.start();
  for (;;) {
    if (run()) return true;
    const QSqlError failure = query.lastError();
    if (!IsBusy(failure, dialect)) {
      *error = RecordErrorText(failure);
      return false;
    }
    // The clock runs from before the first attempt, sleeps included; with RecordBusyLimitMs at
    // 30000 the reason reads "more than 30 s".
    if (busy.elapsed() > RecordBusyLimitMs) {
      *error = QStringLiteral("another program kept the record busy for more than %1 s")
                   .arg(RecordBusyLimitMs / 1000);
      return false;
    }
    // Apart, so writers that met at the lock do not meet again.
    QThread::msleep(2 + QRandomGenerator::global()->bounded(18));
  }
}

}  // namespace

bool ExecRecordQuery(QSqlQuery &query, TRecordDialect dialect, QString *error) {
  return RunRetrying(query, dialect, error, [&query] { return query.exec(); });
}

bool ExecRecordStatement(QSqlQuery &query, const QString &text, TRecordDialect dialect, QString *error) {
  return RunRetrying(query, dialect, error, [&query, &text] { return query.exec(text); });
}

QString RecordErrorText(const QSqlError &error) {
  QString text = error.databaseText().trimmed();
  // The database's text comes first and the driver's is used when the database gave none; when
  // both are empty a fixed text stands in, so the reason is never empty.
  if (text.isEmpty()) text = error.driverText().trimmed();
  return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}
