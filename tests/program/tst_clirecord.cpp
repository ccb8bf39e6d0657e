// lumivatra-cli and the production record: every write and test it runs is recorded
// with its outcome, the message shown and the values before and after; production
// mode starts nothing it cannot record; history reads the records back.

#include "CliProcess.h"
#include "record/RecordQuery.h"
#include "record/Recorder.h"

#include <QJsonArray>

namespace {

// The records of the file at location, newest first.
std::vector<TRecordRow> RecordsIn(const QString &location) {
  TRecordStore store(ParseRecordLocation(location).Location);
  QString error;
  const auto rows = FindRecords(store, {}, &error);
  if (!rows) qWarning().noquote() << error;
  return rows.value_or(std::vector<TRecordRow>());
}

}  // namespace

class TestCliRecord : public QObject {
  Q_OBJECT

 private slots:
  void eachWriteAndTestIsRecorded_data();
  void eachWriteAndTestIsRecorded();
  void recordThatCannotBeWritten();
  void historyFiltersNewestFirst();
  void historyProblems();
};

void TestCliRecord::eachWriteAndTestIsRecorded_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("operation");
  QTest::addColumn<QString>("outcome");
  QTest::addColumn<QString>("parameters");  // the record's parameters as stored
  QTest::addColumn<QString>("message");     // a part of the message shown
  QTest::newRow("multiturn preset") << "nivux" << QStringList{"multiturn", "42"} << 0 << "multiturn-preset"
                                    << "done"
                                    << R"({"preset":42})"
                                    << "Multiturn counter preset to 42";
  QTest::newRow("zero preset") << "nivux" << QStringList{"zero"} << 0 << "zero-preset"
                               << "done"
                               << "{}"
                               << "New zero pos: ";
  QTest::newRow("no --yes") << "nivux" << QStringList{"factory-reset"} << 2 << "factory-reset"
                            << "refused"
                            << "{}"
                            << "give --yes";
  QTest::newRow("no counter") << "nivux-st" << QStringList{"multiturn", "1"} << 1 << "multiturn-preset"
                              << "refused"
                              << R"({"preset":1})"
                              << "no multiturn counter";
  QTest::newRow("bad field value") << "nivux" << QStringList{"config", "write", "position-offset=12a"} << 2
                                   << "configuration-write"
                                   << "refused"
                                   << R"({"position-offset":"12a"})"
                                   << "position-offset";
  QTest::newRow("test found a fault")
      << "nivux-jumps" << QStringList{"power-cycle", "2", "--min-delay", "20"} << 1 << "power-cycle-test"
      << "failed"
      << R"({"min-delay":20,"power-ups":2})"
      << "position moved";
}

// Run as a line runs it: the record named by the environment, the simulator's
// exchange log showing that a refused command sent nothing.
void TestCliRecord::eachWriteAndTestIsRecorded() {
  QFETCH(QString, profile);
  QFETCH(QStringList, arguments);
  QFETCH(int, status);
  QFETCH(QString, operation);
  QFETCH(QString, outcome);
  QFETCH(QString, parameters);
  QFETCH(QString, message);
  sim::Options options{.profile = profile == QLatin1String("nivux-jumps") ? "nivux" : profile.toStdString()};
  if (profile == QLatin1String("nivux-jumps")) options.faults.powerUpJumpCounts = 50000;
  TCliEncoder encoder(options);
  encoder.server.withModel([](sim::Model &m) {
    m.setReg(ConfigBank, OffsetAddress + 3, 0x10);
    m.setStoredReg(ConfigBank, OffsetAddress + 3, 0x10);
    m.setPosition(5, 1000);
  });
  encoder.server.clearExchangeLog();
  const QString record = encoder.file(QStringLiteral("record.sqlite"));
  QProcessEnvironment environment = CliEnvironment();
  environment.insert(QStringLiteral("LUMIVATRA_RECORD"), record);
  const TCliResult result = RunCli(QStringList{"--port", encoder.port(), "--json"} + arguments, environment);
  QVERIFY2(result.Status == status, qPrintable(result.Err));

  const std::vector<TRecordRow> rows = RecordsIn(record);
  QCOMPARE(rows.size(), 1u);
  const TRecordRow &row = rows.front();
  QCOMPARE(row.Operation, operation);
  QCOMPARE(row.Outcome, outcome);
  QVERIFY(row.Completed.isValid());
  QCOMPARE(RecordValuesText(row.Parameters), parameters);
  QVERIFY2(row.Message.contains(message), qPrintable(row.Message));
  QCOMPARE(row.Interface.Port, encoder.port());
  QVERIFY(!row.Interface.Version.isEmpty());
  QVERIFY(!row.Encoder.Serial.isEmpty());
  QVERIFY(!row.Encoder.PartNumber.isEmpty());
  if (outcome == QLatin1String("refused")) QCOMPARE(encoder.changesSent(), QStringList());
  if (operation == QLatin1String("zero-preset")) {
    // The old zero before, the new one after.
    QCOMPARE(row.Before.value(QStringLiteral("position-offset")).toInt(), 0x10);
    QCOMPARE(row.After.value(QStringLiteral("old-offset")).toInt(), 0x10);
    QCOMPARE(row.After.value(QStringLiteral("new-zero")).toInt(),
             result.record(QStringLiteral("zero")).value("new-zero").toInt());
  }
}

// A record on a path that cannot be a file: production mode refuses the operation
// before its first write (status 5); otherwise it runs, with a warning.
void TestCliRecord::recordThatCannotBeWritten() {
  TCliEncoder encoder;
  QFile blocker(encoder.file(QStringLiteral("not-a-folder")));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString record = blocker.fileName() + QStringLiteral("/record.sqlite");
  encoder.server.clearExchangeLog();

  const TCliResult refused = encoder.run({"--record", record, "--require-record", "multiturn", "7"});
  QCOMPARE(refused.Status, 5);
  QVERIFY2(refused.Err.contains(QLatin1String("Multiturn preset was not started")), qPrintable(refused.Err));
  QCOMPARE(refused.record(QStringLiteral("error")).value("status").toInt(), 5);
  QCOMPARE(encoder.changesSent(), QStringList());

  const TCliResult warned = encoder.run({"--record", record, "multiturn", "7"});
  QVERIFY2(warned.Status == 0, qPrintable(warned.Err));
  QVERIFY2(warned.Err.contains(QLatin1String("The production record at ")), qPrintable(warned.Err));
  QVERIFY(!encoder.changesSent().isEmpty());
}

void TestCliRecord::historyFiltersNewestFirst() {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("record.sqlite"));
  {
    TRecorder recorder(ParseRecordLocation(file).Location, true);
    const QList<QPair<QString, QString>> encoders = {{"7K3M2Q", "QD049-R06-MT12-ST19"},
                                                     {"00QGLJ", "KX064-R01-ST23"},
                                                     {"7K3M2Q", "QD049-R06-MT12-ST19"},
                                                     {"9ZZ001", "QD049-R09-MT16-ST19"}};
    int n = 0;
    for (const auto &[serial, part] : encoders) {
      TRecordBegin begin = recorder.Begin({.Operation = TRecordOperation::ZeroPreset,
                                           .Encoder = {.PartNumber = part, .Serial = serial},
                                           .Parameters = {{QStringLiteral("n"), n++}}});
      QVERIFY(begin.Record);
      begin.Record->Complete(TRecordOutcome::Done, QStringLiteral("Line one\nline two"));
    }
  }
  const auto ns = [](const TCliResult &result) {
    QList<int> found;
    for (const QJsonObject &record : result.records(QStringLiteral("history")))
      found << record.value("parameters").toObject().value("n").toInt();
    return found;
  };
  const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
  const QString tomorrow = QDateTime::currentDateTimeUtc().date().addDays(1).toString(Qt::ISODate);
  const QStringList history{"--record", file, "history"};
  QCOMPARE(ns(RunCli(history + QStringList{"--json"})), (QList<int>{3, 2, 1, 0}));
  QCOMPARE(ns(RunCli(history + QStringList{"--json", "--serial", "7K3M2Q"})), (QList<int>{2, 0}));
  QCOMPARE(ns(RunCli(history + QStringList{"--json", "--part", "QD049"})), (QList<int>{3, 2, 0}));
  QCOMPARE(ns(RunCli(history + QStringList{"--json", "--limit", "2", "--since", today})), (QList<int>{3, 2}));
  const TCliResult none = RunCli(history + QStringList{"--json", "--since", tomorrow + "T00:00:00Z"});
  QCOMPARE(none.Status, 0);
  QCOMPARE(ns(none), QList<int>());

  // As text: one line per record, then its message indented.
  const TCliResult text = RunCli(history + QStringList{"--serial", "00QGLJ"});
  QCOMPARE(text.Status, 0);
  const QStringList lines = text.Out.split(u'\n', Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), 3);
  QVERIFY2(lines[0].contains(QLatin1String("zero-preset  done  serial 00QGLJ  KX064-R01-ST23")),
           qPrintable(lines[0]));
  QCOMPARE(lines[2], QStringLiteral("    line two"));
}

void TestCliRecord::historyProblems() {
  QTemporaryDir folder;
  const QString garbage = folder.filePath(QStringLiteral("garbage.sqlite"));
  QFile file(garbage);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  file.close();
  const TCliResult unreadable = RunCli({"--record", garbage, "history"});
  QCOMPARE(unreadable.Status, 5);
  QVERIFY2(unreadable.Err.contains(QLatin1String("cannot be read")), qPrintable(unreadable.Err));
  QCOMPARE(RunCli({"--record", garbage, "history", "--since", "yesterday"}).Status, 2);
  QCOMPARE(RunCli({"--record", "postgresql://me:secret@host/db", "history"}).Status, 2);
}

QTEST_GUILESS_MAIN(TestCliRecord)
#include "tst_clirecord.moc"
