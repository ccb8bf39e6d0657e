// The record's store on SQLite and PostgreSQL: what a record keeps from its start to
// its completion, the schema it creates and refuses, and the queries that look back.

#include "RecordBackends.h"
#include "record/RecordQuery.h"
#include "record/RecordStore.h"

#include <QSqlQuery>
#include <QThread>
#include <QtTest>

namespace {

const TRecordContext Context{.Station = QStringLiteral("bench-7"),
                             .OsUser = QStringLiteral("operator"),
                             .ProgramVersion = QStringLiteral("4.0.0.255")};

std::vector<TRecordRow> AllRows(TRecordStore &store, const TRecordFilter &filter = {}) {
  QString error;
  const std::optional<std::vector<TRecordRow>> rows = FindRecords(store, filter, &error);
  if (!rows) qWarning().noquote() << error;
  return rows.value_or(std::vector<TRecordRow>{});
}

}  // namespace

class TestRecordStore : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void keepsWhatWasStartedAndCompleted_data() { addBackendRows(); }
  void keepsWhatWasStartedAndCompleted();
  void completesOnlyAnUnfinishedRecordOnce_data() { addBackendRows(); }
  void completesOnlyAnUnfinishedRecordOnce();
  void createsTheSchemaWithItsIndexes_data() { addBackendRows(); }
  void createsTheSchemaWithItsIndexes();
  void refusesANewerSchema_data() { addBackendRows(); }
  void refusesANewerSchema();
  void filtersNewestFirst_data();
  void filtersNewestFirst();
  void exportsRowsAsCsv();

 private:
  // The fixture of the filter tests: its records, oldest first, and times between them.
  struct TFilterFixture {
    TRecordLocation Location;
    QStringList Uids;
    QList<QDateTime> After;  // After[i]: a time after record i started, before record i + 1
  };

  TFilterFixture &filterFixture(const QString &backend);

  TRecordBackends Backends;
  QHash<QString, TFilterFixture> FilterFixtures;
};

void TestRecordStore::initTestCase() { Backends.start(); }

// Every value reaches its column as it was given, texts that look like SQL included,
// and the start alone is in the database (for a new connection) before Complete.
void TestRecordStore::keepsWhatWasStartedAndCompleted() {
  FRESH_RECORD(Backends, location);
  const QString awkward = QStringLiteral("O'Brien; \"x\"\r\n'); DROP TABLE records; -- š");
  TRecordStart start = SampleStart(awkward, QStringLiteral("QD049-R06"), TRecordOperation::MultiturnPreset,
                                   {{QStringLiteral("counter"), 4095}, {QStringLiteral("layout"), awkward}});
  start.Before = {{QStringLiteral("offset"), 123}};
  QString error;
  TRecordStore writer(location, Context);
  const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
  const std::optional<QString> uid = writer.Start(start, &error);
  QVERIFY2(uid, qPrintable(error));

  TRecordStore reader(location, Context);
  std::vector<TRecordRow> rows = AllRows(reader);
  QCOMPARE(rows.size(), 1u);
  QCOMPARE(rows[0].Outcome, QStringLiteral("unfinished"));
  QVERIFY(!rows[0].Completed.isValid());

  QVERIFY2(writer.Complete(*uid,
                           {.Outcome = TRecordOutcome::Failed,
                            .Message = QStringLiteral("Error\r\nno reply; \"timeout\""),
                            .Before = {{QStringLiteral("offset"), 123}, {QStringLiteral("counter"), 7}},
                            .After = {{QStringLiteral("offset"), QStringLiteral("unknown")}}},
                           &error),
           qPrintable(error));
  rows = AllRows(reader);
  QCOMPARE(rows.size(), 1u);
  const TRecordRow &row = rows[0];
  QCOMPARE(row.Uid, *uid);
  QVERIFY(row.Started >= before && row.Started <= row.Completed);
  QVERIFY(row.Completed <= QDateTime::currentDateTimeUtc());
  QCOMPARE(row.Started.timeSpec(), Qt::UTC);
  QCOMPARE(row.Station, Context.Station);
  QCOMPARE(row.OsUser, Context.OsUser);
  QCOMPARE(row.ProgramVersion, Context.ProgramVersion);
  QCOMPARE(row.Interface.Port, start.Interface.Port);
  QCOMPARE(row.Interface.Version, start.Interface.Version);
  QCOMPARE(row.Encoder.Family, FamilyNivUX);
  QCOMPARE(row.Encoder.PartNumber, QStringLiteral("QD049-R06"));
  QCOMPARE(row.Encoder.Serial, awkward);
  QCOMPARE(row.Encoder.BissSerial, 0x0123ABCDu);
  QCOMPARE(row.Encoder.ExtendedSerial, QStringLiteral("EXT-0001"));
  QCOMPARE(row.Encoder.Firmware, QStringLiteral("2.5.8.9570"));
  QCOMPARE(row.Operation, QStringLiteral("multiturn-preset"));
  QCOMPARE(row.Parameters.value(QStringLiteral("counter")).toInt(), 4095);
  QCOMPARE(row.Parameters.value(QStringLiteral("layout")).toString(), awkward);
  QCOMPARE(row.Before.value(QStringLiteral("counter")).toInt(), 7);
  QCOMPARE(row.After.value(QStringLiteral("offset")).toString(), QStringLiteral("unknown"));
  QCOMPARE(row.Outcome, QStringLiteral("failed"));
  QCOMPARE(row.Message, QStringLiteral("Error\r\nno reply; \"timeout\""));
}

void TestRecordStore::completesOnlyAnUnfinishedRecordOnce() {
  FRESH_RECORD(Backends, location);
  TRecordStore store(location, Context);
  QString error;
  const std::optional<QString> uid = store.Start(SampleStart(), &error);
  QVERIFY2(uid, qPrintable(error));
  QVERIFY(!store.Complete(*uid, {.Outcome = TRecordOutcome::Unfinished}, &error));
  QVERIFY2(store.Complete(*uid, {.Outcome = TRecordOutcome::Cancelled}, &error), qPrintable(error));
  // A completed record keeps its outcome.
  QVERIFY(!store.Complete(*uid, {.Outcome = TRecordOutcome::Done}, &error));
  QVERIFY2(error.contains(*uid), qPrintable(error));
  QVERIFY(!store.Complete(QStringLiteral("no-such-record"), {.Outcome = TRecordOutcome::Done}, &error));
  const std::vector<TRecordRow> rows = AllRows(store);
  QCOMPARE(rows.size(), 1u);
  QCOMPARE(rows[0].Outcome, QStringLiteral("cancelled"));
}

void TestRecordStore::createsTheSchemaWithItsIndexes() {
  FRESH_RECORD(Backends, location);
  TRecordStore store(location, Context);
  QString error;
  QVERIFY2(store.Open(&error), qPrintable(error));
  QSqlQuery query(store.Database());
  QVERIFY(query.exec(QStringLiteral("SELECT version FROM record_schema")));
  QVERIFY(query.next());
  QCOMPARE(query.value(0).toInt(), RecordSchemaVersion);
  QVERIFY(!query.next());

  QVERIFY(
      query.exec(backend == QLatin1String("sqlite")
                     ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                      "'records' AND sql IS NOT NULL")
                     : QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = 'records' AND "
                                      "indexdef NOT LIKE 'CREATE UNIQUE%'")));
  QStringList indexes;
  while (query.next()) indexes << query.value(0).toString();
  indexes.sort();
  QCOMPARE(indexes,
           (QStringList{"records_operation", "records_part_number", "records_serial", "records_started"}));
  if (backend == QLatin1String("sqlite")) {
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
  }
}

// A record made by a newer program is neither written nor changed.
void TestRecordStore::refusesANewerSchema() {
  FRESH_RECORD(Backends, location);
  {
    TRecordStore store(location, Context);
    QString error;
    QVERIFY2(store.Start(SampleStart(), &error), qPrintable(error));
    QSqlQuery query(store.Database());
    QVERIFY(query.exec(QStringLiteral("UPDATE record_schema SET version = 99")));
  }
  TRecordStore store(location, Context);
  QString error;
  QVERIFY(!store.Start(SampleStart(), &error));
  QVERIFY2(error.contains(QLatin1String("newer version")) && error.contains(QLatin1String("99")),
           qPrintable(error));
  QSqlDatabase db = store.Database();
  QVERIFY(db.open());
  QSqlQuery query(db);
  QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM records")) && query.next());
  QCOMPARE(query.value(0).toInt(), 1);
}

TestRecordStore::TFilterFixture &TestRecordStore::filterFixture(const QString &backend) {
  if (FilterFixtures.contains(backend)) return FilterFixtures[backend];
  TFilterFixture &fixture = FilterFixtures[backend];
  QString error;
  const std::optional<TRecordLocation> location = Backends.fresh(backend, &error);
  if (!location) return fixture;
  fixture.Location = *location;
  TRecordStore store(*location, Context);
  struct TMade {
    const char *Serial, *Part;
    TRecordOperation Operation;
    std::optional<TRecordOutcome> Outcome;
  };
  // Records 0 to 5, oldest first.
  const TMade made[] = {
      {"7K3M2Q", "QD049-R06-MT12-ST19", TRecordOperation::ConfigurationWrite, TRecordOutcome::Done},
      {"5D8W1C", "QD080-P01-A12", TRecordOperation::ZeroPreset, TRecordOutcome::Failed},
      {"7K3M2Q", "QD049-R06-MT12-ST19", TRecordOperation::ZeroPreset, TRecordOutcome::Done},
      {"9F2K7T", "KX064-SC-M12-24", TRecordOperation::FactoryReset, std::nullopt},
      {"7K3M2", "QD049-R06-ST19", TRecordOperation::PowerCycleTest, TRecordOutcome::Refused},
      {"7K3M2Q", "QD0", TRecordOperation::ZeroPreset, TRecordOutcome::Cancelled},
  };
  for (const TMade &record : made) {
    const std::optional<QString> uid = store.Start(
        SampleStart(QString::fromLatin1(record.Serial), QString::fromLatin1(record.Part), record.Operation),
        &error);
    if (!uid) qFatal("%s", qPrintable(error));
    if (record.Outcome) store.Complete(*uid, {.Outcome = *record.Outcome}, &error);
    fixture.Uids << *uid;
    // Times are kept to the millisecond: the next record starts in a later one.
    QThread::msleep(3);
    fixture.After << QDateTime::currentDateTimeUtc();
    QThread::msleep(3);
  }
  return fixture;
}

void TestRecordStore::filtersNewestFirst_data() {
  addBackendColumn();
  QTest::addColumn<QString>("filterCase");
  QTest::addColumn<QList<int>>("expected");  // fixture record numbers, newest first
  const QList<std::pair<const char *, QList<int>>> cases{
      {"none", {5, 4, 3, 2, 1, 0}},
      {"serial", {5, 2, 0}},
      {"serial is whole, not a beginning", {4}},
      {"part number beginning", {4, 2, 0}},
      {"operation", {5, 2, 1}},
      {"outcome", {2, 0}},
      {"unfinished", {3}},
      {"since", {5, 4, 3}},
      {"until", {2, 1, 0}},
      {"since and until", {3}},
      {"serial and operation", {5, 2}},
      {"limit", {5, 4}},
      {"nothing matches", {}},
  };
  for (const char *backend : {"sqlite", "postgresql"})
    for (const auto &[name, expected] : cases)
      QTest::addRow("%s: %s", backend, name)
          << QString::fromLatin1(backend) << QString::fromLatin1(name) << expected;
}

void TestRecordStore::filtersNewestFirst() {
  QFETCH(QString, backend);
  QFETCH(QString, filterCase);
  QFETCH(QList<int>, expected);
  const TFilterFixture &fixture = filterFixture(backend);
  if (fixture.Uids.isEmpty()) QFAIL(qPrintable(Backends.server().error()));

  const QHash<QString, TRecordFilter> filters{
      {"none", {}},
      {"serial", {.Serial = "7K3M2Q"}},
      {"serial is whole, not a beginning", {.Serial = "7K3M2"}},
      {"part number beginning", {.PartNumber = "QD049"}},
      {"operation", {.Operation = TRecordOperation::ZeroPreset}},
      {"outcome", {.Outcome = TRecordOutcome::Done}},
      {"unfinished", {.Outcome = TRecordOutcome::Unfinished}},
      {"since", {.Since = fixture.After[2]}},
      {"until", {.Until = fixture.After[2]}},
      {"since and until", {.Since = fixture.After[2], .Until = fixture.After[3]}},
      {"serial and operation", {.Serial = "7K3M2Q", .Operation = TRecordOperation::ZeroPreset}},
      {"limit", {.Limit = 2}},
      {"nothing matches", {.Serial = "7K3M2Q", .Outcome = TRecordOutcome::Failed}},
  };
  TRecordStore store(fixture.Location, Context);
  QList<int> found;
  for (const TRecordRow &row : AllRows(store, filters.value(filterCase)))
    found << int(fixture.Uids.indexOf(row.Uid));
  QCOMPARE(found, expected);
  QString error;
  QCOMPARE(CountRecords(store, filters.value(filterCase), &error).value_or(-1),
           filterCase == QLatin1String("limit") ? 6 : expected.size());
}

// One heading line of the captions and one line per record, ";" apart and CR LF
// ended; a field with a separator, a quote or a line break stays one field.
void TestRecordStore::exportsRowsAsCsv() {
  TRecordRow row;
  row.Started = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::UTC);
  row.Station = QStringLiteral("bench-7");
  row.OsUser = QStringLiteral("operator");
  row.ProgramVersion = QStringLiteral("4.0.0.255");
  row.Interface = {QStringLiteral("/dev/ttyACM0"), QStringLiteral("U380-4K")};
  row.Encoder = {.Family = 2,
                 .PartNumber = QStringLiteral("QD049"),
                 .Serial = QStringLiteral("7K3M2Q"),
                 .BissSerial = 0xABC,
                 .ExtendedSerial = {},
                 .Firmware = QStringLiteral("2.5.8.9570")};
  row.Operation = QStringLiteral("zero-preset");
  row.Parameters = {{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("x;y")}};
  row.Outcome = QStringLiteral("unfinished");
  row.Message = QStringLiteral("Error\r\nsaid \"no\"");
  row.Uid = QStringLiteral("u-1");
  const QByteArray csv = RecordsCsv({row});
  const QList<QByteArray> lines = csv.split('\n');
  QCOMPARE(lines.size(), 4);  // heading, the record whose message holds CR LF, and the end
  QVERIFY(csv.endsWith("\r\n"));
  QCOMPARE(lines[0], QByteArray("Started (UTC);Completed (UTC);Operation;Outcome;Serial;Part number;Station;"
                                "User;Message;Parameters;Before;After;Family;BiSS serial;Extended serial;"
                                "Firmware;Port;Interface;Program version;Record ID\r"));
  QCOMPARE(
      lines[1] + '\n' + lines[2],
      QByteArray("2024-05-06T07:08:09.010Z;;zero-preset;unfinished;7K3M2Q;QD049;bench-7;operator;"
                 "\"Error\r\nsaid \"\"no\"\"\";\"{\"\"a\"\":1,\"\"b\"\":\"\"x;y\"\"}\";{};{};2;0x00000ABC;;"
                 "2.5.8.9570;/dev/ttyACM0;U380-4K;4.0.0.255;u-1\r"));
}

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
