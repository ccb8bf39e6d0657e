// The record when things go wrong under it: a writer killed between a record's start
// and its completion, a full database, a read-only file system, a server that stopped.
// In production mode the operation is then not started and the user is told why;
// otherwise it goes on and the user is warned once.

#include "RecordBackends.h"
#include "record/RecordQuery.h"
#include "record/Recorder.h"

#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

class TestRecordFaults : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Backends.start(); }
  void killedWriterLeavesUnfinished_data() { addBackendRows(); }
  void killedWriterLeavesUnfinished();
  void fullDatabase_data();
  void fullDatabase();
  void readOnlyFileSystem();
  void stoppedServer_data();
  void stoppedServer();

 private:
  TRecordBackends Backends;
};

void TestRecordFaults::killedWriterLeavesUnfinished() {
  FRESH_RECORD(Backends, location);
  QProcess writer;
  writer.start(QStringLiteral(RECORD_WRITER),
               {location.Text(), QStringLiteral("held"), QStringLiteral("1"), QStringLiteral("--hold")});
  QString started;
  while (!started.startsWith(QLatin1String("started ")) && writer.waitForReadyRead(30000))
    started += QString::fromUtf8(writer.readAllStandardOutput());
  QVERIFY2(started.startsWith(QLatin1String("started ")), qPrintable(started));
  writer.kill();  // SIGKILL: nothing of the writer runs any more
  QVERIFY(writer.waitForFinished(10000));

  TRecordStore store(location);
  QString error;
  const auto rows = FindRecords(store, {}, &error);
  QVERIFY2(rows, qPrintable(error));
  QCOMPARE(rows->size(), 1u);
  QCOMPARE(rows->front().Uid, started.mid(8).trimmed());
  QCOMPARE(rows->front().Outcome, QStringLiteral("unfinished"));
  QVERIFY(!rows->front().Completed.isValid());
}

void TestRecordFaults::fullDatabase_data() {
  QTest::addColumn<bool>("required");
  QTest::newRow("production mode") << true;
  QTest::newRow("otherwise") << false;
}

// The file may not grow beyond the pages it has: SQLite reports it full.
void TestRecordFaults::fullDatabase() {
  QFETCH(bool, required);
  const TRecordLocation location =
      ParseRecordLocation(Backends.folder() + QStringLiteral("/full-%1.sqlite").arg(required)).Location;
  TRecorder recorder(location, required);
  QString error;
  QVERIFY2(recorder.Store().Open(&error), qPrintable(error));
  QSqlQuery query(recorder.Store().Database());
  QVERIFY(query.exec(QStringLiteral("PRAGMA page_count")) && query.next());
  const int pages = query.value(0).toInt();
  QVERIFY(query.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));

  QStringList told;
  bool refused = false;
  int unrecorded = 0;
  for (int attempt = 0; attempt < 2000 && !refused && unrecorded < 3; ++attempt) {
    TRecordBegin begin = recorder.Begin(SampleStart());
    if (!begin.Tell.isEmpty()) told << begin.Tell;
    if (!begin.Record) {
      refused = true;
      continue;
    }
    if (!begin.Record->Recorded()) ++unrecorded;
    if (const QString completion = begin.Record->Complete(TRecordOutcome::Done, {}); !completion.isEmpty())
      told << completion;
  }
  QCOMPARE(refused, required);
  QCOMPARE(unrecorded == 3, !required);
  QVERIFY(!told.isEmpty());
  QVERIFY2(told[0].contains(QLatin1String("database or disk is full")), qPrintable(told[0]));
  if (required)
    QVERIFY2(told.last().startsWith(QLatin1String("Zero preset was not started")), qPrintable(told.last()));
  else  // however often the record failed
    QCOMPARE(told.size(), 1);
}

// A record on a file system that turned read-only (a private mount namespace holds a
// small tmpfs, remounted read-only after the first writer made the record there).
void TestRecordFaults::readOnlyFileSystem() {
  QTemporaryDir mountPoint;
  const QString script = QStringLiteral(
      "set -e; mount -t tmpfs -o size=4m tmpfs \"$1\"; \"$2\" \"$1/r.sqlite\" first 1; "
      "mount -o remount,ro \"$1\"; set +e; "
      "\"$2\" \"$1/r.sqlite\" production 1 --require-record; echo \"production status $?\"; "
      "\"$2\" \"$1/r.sqlite\" otherwise 3; echo \"otherwise status $?\"");
  QProcess shell;
  shell.setProcessChannelMode(QProcess::MergedChannels);
  shell.start(QStringLiteral("unshare"),
              {QStringLiteral("-r"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script,
               QStringLiteral("sh"), mountPoint.path(), QStringLiteral(RECORD_WRITER)});
  QVERIFY(shell.waitForFinished(60000));
  const QString output = QString::fromUtf8(shell.readAll());
  const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
  QVERIFY2(lines.contains(QLatin1String("production status 5")), qPrintable(output));
  QVERIFY2(lines.contains(QLatin1String("otherwise status 0")), qPrintable(output));
  QCOMPARE(lines.filter(QLatin1String("told: User memory write was not started")).size(), 1);
  QVERIFY2(output.contains(QLatin1String("write-protected")), qPrintable(output));
  // Three operations, one warning.
  QCOMPARE(lines.filter(QLatin1String("told: The production record at ")).size(), 1);
  QVERIFY2(!output.contains(QLatin1String("locked"), Qt::CaseInsensitive), qPrintable(output));
}

void TestRecordFaults::stoppedServer_data() { fullDatabase_data(); }

void TestRecordFaults::stoppedServer() {
  QFETCH(bool, required);
  QString error;
  const std::optional<TRecordLocation> location = Backends.fresh(QStringLiteral("postgresql"), &error);
  if (!location) QFAIL(qPrintable(error));
  TRecorder recorder(*location, required);
  TRecordBegin running = recorder.Begin(SampleStart());
  QVERIFY2(running.Record && running.Record->Recorded(), qPrintable(running.Tell));

  Backends.server().stop();
  TRecordBegin stopped = recorder.Begin(SampleStart());
  TRecordBegin again = recorder.Begin(SampleStart());
  const QString completion = running.Record->Complete(TRecordOutcome::Done, {});
  QVERIFY2(Backends.server().resume(), qPrintable(Backends.server().error()));

  QCOMPARE(stopped.Record.has_value(), !required);
  QVERIFY2(stopped.Tell.contains(location->Text()), qPrintable(stopped.Tell));
  QVERIFY2(stopped.Tell.startsWith(required ? QLatin1String("Zero preset was not started")
                                            : QLatin1String("The production record at ")),
           qPrintable(stopped.Tell));
  QCOMPARE(again.Tell.isEmpty(), !required);
  QCOMPARE(completion.isEmpty(), !required);

  // The server back, the next operation is recorded again; the one cut off is unfinished.
  TRecordBegin back = recorder.Begin(SampleStart());
  QVERIFY2(back.Record && back.Record->Recorded(), qPrintable(back.Tell));
  const auto rows = FindRecords(recorder.Store(), {}, &error);
  QVERIFY2(rows, qPrintable(error));
  QCOMPARE(rows->size(), 2u);
  QCOMPARE(rows->back().Outcome, QStringLiteral("unfinished"));
}

QTEST_GUILESS_MAIN(TestRecordFaults)
#include "tst_recordfaults.moc"
