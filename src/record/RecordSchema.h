#pragma once

// The record's one schema, for SQLite and PostgreSQL alike: the table of records with
// its indexes, and the schema version the table record_schema keeps. A store brings
// an older schema up to date, step by step, on first use; a newer one (a newer
// program's record) it refuses to write, rather than guess at it.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

enum class TRecordDialect { Sqlite, PostgreSql };

// The version this program writes.
inline constexpr int RecordSchemaVersion = 1;

// The columns of the records table in the order every query selects them (what one
// looks for first, first), with the caption the History view and the CSV export give
// each.
struct TRecordColumn {
  const char *Name;
  const char *Caption;
};
const QList<TRecordColumn> &RecordColumns();
// "started_utc, completed_utc, ...": the select list of RecordColumns().
QString RecordColumnList();

// The statements that take a schema of version from to from + 1.
QStringList RecordMigration(TRecordDialect dialect, int from);

// Brings the schema of db up to RecordSchemaVersion inside one transaction that
// excludes every other writer, so programs starting together create it once. False
// with the reason in error; a schema newer than this program's is refused.
bool EnsureRecordSchema(QSqlDatabase &db, TRecordDialect dialect, QString *error);
