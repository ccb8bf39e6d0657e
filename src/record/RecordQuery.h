#pragma once

// Looking back: the records that match a filter, newest first, every one unless a
// limit cuts the list; their count; and the CSV text of the rows. The filter's values
// are bound to the query, never written into it, and the filtering happens in the
// database, so the History view and the command line show 100,000 records as fast as
// ten.

#include "record/RecordTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <optional>
#include <vector>

class TRecordStore;

struct TRecordFilter {
  QString Serial{};      // the maker's serial text, whole; empty: any
  QString PartNumber{};  // the part number's beginning ("QD049" finds "QD049-R06-..."); empty: any
  std::optional<TRecordOperation> Operation{};
  std::optional<TRecordOutcome> Outcome{};
  QDateTime Since{};  // started at or after; invalid: no bound
  QDateTime Until{};  // started before; invalid: no bound
  std::optional<qint64> Limit{};
};

// The query of the rows the filter matches, newest first, with RecordColumns() as its
// columns (bound, not yet run). count: the query of their number instead.
QSqlQuery PrepareRecordQuery(const QSqlDatabase &db, const TRecordFilter &filter);
QSqlQuery PrepareRecordCount(const QSqlDatabase &db, const TRecordFilter &filter);

// A row of a query from PrepareRecordQuery.
TRecordRow RecordRowAt(const QSqlQuery &query);

// Runs the filter on the store (opening it when needed); nullopt with the reason in
// error when the record cannot be read.
std::optional<std::vector<TRecordRow>> FindRecords(TRecordStore &store, const TRecordFilter &filter,
                                                   QString *error);
std::optional<qint64> CountRecords(TRecordStore &store, const TRecordFilter &filter, QString *error);

// The rows as the program's CSV files are written: a heading line of the column
// captions, then one line per record in the order given; ";" between fields, CR LF
// after each line, UTF-8. A field holding ";", a double quote or a line break is put
// in double quotes, its own quotes doubled, so a message of several lines stays one
// field.
QByteArray RecordsCsv(const std::vector<TRecordRow> &rows);
