#pragma once

// Running the record's statements when other programs write the same record: a
// statement that finds the record busy (another process holds SQLite's write lock, or
// PostgreSQL reports a lock conflict) waits a few milliseconds and runs again, until
// it succeeds or the record stayed busy for RecordBusyLimitMs. The user never sees the
// database's own "database is locked"; only a record that stays busy that long is
// reported, in the program's words.

#include "record/RecordSchema.h"

#include <QSqlQuery>
#include <QString>

inline constexpr int RecordBusyLimitMs = 30000;

// Runs the prepared query (or, with text, that statement) again while the record is
// busy. False with the reason in error.
bool ExecRecordQuery(QSqlQuery &query, TRecordDialect dialect, QString *error);
bool ExecRecordStatement(QSqlQuery &query, const QString &text, TRecordDialect dialect, QString *error);

// The database's words of a failure, for the reasons the user is shown.
QString RecordErrorText(const QSqlError &error);
