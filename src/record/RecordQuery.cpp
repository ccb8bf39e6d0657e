/*
 * Builds bound SELECT statements from a TRecordFilter, runs them through the retrying executor and
 * maps rows back into TRecordRow by column position. WhereOf yields the WHERE text and its values
 * in the same order, and PrepareRecordQuery adds the LIMIT value last, so positional binding
 * matches the placeholders. RecordRowAt and CsvFields both follow the order of RecordColumns(), so
 * a change to that list must be matched in both.
 */
#include "record/RecordQuery.h"

#include "record/RecordExec.h"
#include "record/RecordSchema.h"
#include "record/RecordStore.h"

#include <QSqlError>

namespace {

struct TWhere {
  QString Sql;  // " WHERE ..." or empty
  QVariantList Values;
};

// Times are kept as UTC ISO text with milliseconds, so the range filters and the ordering compare
// texts in time order.
QString UtcText(const QDateTime &time) { return time.toUTC().toString(Qt::ISODateWithMs); }

TWhere WhereOf(const TRecordFilter &filter) {
  QStringList conditions;
  TWhere where;
  const auto add = [&](const QString &condition, const QVariantList &values) {
    conditions << condition;
    where.Values << values;
  };
  if (!filter.Serial.isEmpty()) add(QStringLiteral("serial = ?"), {filter.Serial});
  if (!filter.PartNumber.isEmpty())
    add(QStringLiteral("substr(part_number, 1, ?) = ?"), {int(filter.PartNumber.size()), filter.PartNumber});
  if (filter.Operation) add(QStringLiteral("operation = ?"), {RecordOperationName(*filter.Operation)});
  if (filter.Outcome) add(QStringLiteral("outcome = ?"), {RecordOutcomeName(*filter.Outcome)});
  if (filter.Since.isValid()) add(QStringLiteral("started_utc >= ?"), {UtcText(filter.Since)});
  // Since is inclusive and Until exclusive, so adjacent ranges never count a record twice.
  if (filter.Until.isValid()) add(QStringLiteral("started_utc < ?"), {UtcText(filter.Until)});
  if (!conditions.isEmpty()) where.Sql = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  return where;
}

QSqlQuery Prepare(const QSqlDatabase &db, const QString &text, const QVariantList &values) {
  QSqlQuery query(db);
  query.prepare(text);
  for (const QVariant &value : values) query.addBindValue(value);
  return query;
}

QDateTime TimeOf(const QVariant &value) {
  // A NULL completion, as an unfinished record has, gives an invalid time.
  return value.isNull() ? QDateTime() : QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

QByteArray CsvField(const QString &text) {
  QByteArray field = text.toUtf8();
  // Fields without a separator, quote or line break go out as they are; the others are quoted with
  // inner quotes doubled, so a"b becomes "a""b".
  if (!field.contains(';') && !field.contains('"') && !field.contains('\r') && !field.contains('\n'))
    return field;
  field.replace('"', "\"\"");
  return '"' + field + '"';
}

QStringList CsvFields(const TRecordRow &row) {
  const auto time = [](const QDateTime &value) { return value.isValid() ? UtcText(value) : QString(); };
  const TRecordedEncoder &encoder = row.Encoder;
  // In the order of RecordColumns().
  return {time(row.Started),
          time(row.Completed),
          row.Operation,
          row.Outcome,
          encoder.Serial,
          encoder.PartNumber,
          row.Station,
          row.OsUser,
          row.Message,
          RecordValuesText(row.Parameters),
          RecordValuesText(row.Before),
          RecordValuesText(row.After),
          QString::number(encoder.Family),
          BissSerialText(encoder.BissSerial),
          encoder.ExtendedSerial,
          encoder.Firmware,
          row.Interface.Port,
          row.Interface.Version,
          row.ProgramVersion,
          row.Uid};
}

}  // namespace

QSqlQuery PrepareRecordQuery(const QSqlDatabase &db, const TRecordFilter &filter) {
  TWhere where = WhereOf(filter);
  // id follows the listed columns, so RecordRowAt reads it last; it also orders records that
  // started in the same millisecond.
  QString text = QStringLiteral("SELECT ") + RecordColumnList() + QStringLiteral(", id FROM records") +
                 where.Sql + QStringLiteral(" ORDER BY started_utc DESC, id DESC");
  if (filter.Limit) {
    text += QStringLiteral(" LIMIT ?");
    where.Values << *filter.Limit;
  }
  return Prepare(db, text, where.Values);
}

QSqlQuery PrepareRecordCount(const QSqlDatabase &db, const TRecordFilter &filter) {
  const TWhere where = WhereOf(filter);
  return Prepare(db, QStringLiteral("SELECT COUNT(*) FROM records") + where.Sql, where.Values);
}

TRecordRow RecordRowAt(const QSqlQuery &query) {
  // In the order of RecordColumns(), then the id.
  int column = 0;
  const auto next = [&] { return query.value(column++); };
  TRecordRow row;
  row.Started = TimeOf(next());
  row.Completed = TimeOf(next());
  row.Operation = next().toString();
  row.Outcome = next().toString();
  row.Encoder.Serial = next().toString();
  row.Encoder.PartNumber = next().toString();
  row.Station = next().toString();
  row.OsUser = next().toString();
  row.Message = next().toString();
  row.Parameters = RecordValuesFromText(next().toString());
  row.Before = RecordValuesFromText(next().toString());
  row.After = RecordValuesFromText(next().toString());
  row.Encoder.Family = quint8(next().toInt());
  // The stored text is read past its first two characters as hexadecimal; text that does not parse
  // gives 0.
  row.Encoder.BissSerial = next().toString().mid(2).toUInt(nullptr, 16);
  row.Encoder.ExtendedSerial = next().toString();
  row.Encoder.Firmware = next().toString();
  row.Interface.Port = next().toString();
  row.Interface.Version = next().toString();
  row.ProgramVersion = next().toString();
  row.Uid = next().toString();
  row.Id = next().toLongLong();
  return row;
}

std::optional<std::vector<TRecordRow>> FindRecords(TRecordStore &store, const TRecordFilter &filter,
                                                   QString *error) {
  if (!store.Open(error)) return std::nullopt;
  QSqlQuery query = PrepareRecordQuery(store.Database(), filter);
  // Forward-only lets the driver hand out the rows in turn instead of keeping them all for
  // scrolling back.
  query.setForwardOnly(true);
  if (!ExecRecordQuery(query, store.Dialect(), error)) return std::nullopt;
  std::vector<TRecordRow> rows;
  while (query.next()) rows.push_back(RecordRowAt(query));
  return rows;
}

std::optional<qint64> CountRecords(TRecordStore &store, const TRecordFilter &filter, QString *error) {
  if (!store.Open(error)) return std::nullopt;
  QSqlQuery query = PrepareRecordCount(store.Database(), filter);
  if (!ExecRecordQuery(query, store.Dialect(), error)) return std::nullopt;
  // A query that returns no row reads as zero.
  return query.next() ? query.value(0).toLongLong() : 0;
}

QByteArray RecordsCsv(const std::vector<TRecordRow> &rows) {
  QByteArray csv;
  const auto addLine = [&csv](const QStringList &fields) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
      if (i > 0) csv += ';';
      csv += CsvField(fields[i]);
    }
    csv += "\r\n";
  };
  QStringList captions;
  // The heading takes its captions from RecordColumns(), so it lines up with CsvFields only while
  // both keep that order; an empty row list still yields the heading line.
  for (const TRecordColumn &column : RecordColumns()) captions << QString::fromLatin1(column.Caption);
  addLine(captions);
  for (const TRecordRow &row : rows) addLine(CsvFields(row));
  return csv;
}
