// The recorder around an operation: a record that cannot be written stops the
// operation in production mode and is warned about once otherwise; values read during
// the operation join the record; a completion that fails is told, never claimed.

#include "RecordBackends.h"
#include "record/RecordQuery.h"
#include "record/Recorder.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

// A record no user can write: its folder would have to be made inside a file.
TRecordLocation UnwritableLocation(const QTemporaryDir &folder) {
  QFile blocker(folder.filePath(QStringLiteral("a-file")));
  blocker.open(QIODevice::WriteOnly);
  return ParseRecordLocation(blocker.fileName() + QStringLiteral("/record.sqlite")).Location;
}

}  // namespace

class TestRecordPolicy : public QObject {
  Q_OBJECT

 private slots:
  void unwritableRecord_data();
  void unwritableRecord();
  void valuesReadOnTheWayJoinTheRecord();
  void failedCompletionIsToldNotClaimed_data();
  void failedCompletionIsToldNotClaimed();

 private:
  QTemporaryDir Folder;
};

void TestRecordPolicy::unwritableRecord_data() {
  QTest::addColumn<bool>("required");
  QTest::newRow("production mode") << true;
  QTest::newRow("otherwise") << false;
}

// Production mode: no operation starts, each refusal told. Otherwise: every operation
// starts, and only the first is told.
void TestRecordPolicy::unwritableRecord() {
  QFETCH(bool, required);
  const TRecordLocation location = UnwritableLocation(Folder);
  TRecorder recorder(location, required);
  for (int attempt = 0; attempt < 3; ++attempt) {
    TRecordBegin begin = recorder.Begin(SampleStart());
    QCOMPARE(begin.Record.has_value(), !required);
    if (required) {
      QVERIFY2(begin.Tell.startsWith(QLatin1String("Zero preset was not started: the production record at ")),
               qPrintable(begin.Tell));
      QVERIFY2(
          begin.Tell.contains(location.Text()) && begin.Tell.contains(QLatin1String("cannot be created")),
          qPrintable(begin.Tell));
      QVERIFY(begin.Tell.contains(QLatin1String("nothing was sent to the encoder")));
      continue;
    }
    QVERIFY(!begin.Record->Recorded());
    QCOMPARE(begin.Tell.isEmpty(), attempt > 0);
    if (attempt == 0)
      QVERIFY2(begin.Tell.contains(QLatin1String("go on unrecorded")) && begin.Tell.contains(location.Text()),
               qPrintable(begin.Tell));
    QCOMPARE(begin.Record->Complete(TRecordOutcome::Done, QStringLiteral("Done.")), QString());
  }
}

void TestRecordPolicy::valuesReadOnTheWayJoinTheRecord() {
  const TRecordLocation location =
      ParseRecordLocation(Folder.filePath(QStringLiteral("join.sqlite"))).Location;
  TRecorder recorder(location, true);
  TRecordStart start = SampleStart();
  start.Before = {{QStringLiteral("counter"), 1}, {QStringLiteral("offset"), 5}};
  TRecordBegin begin = recorder.Begin(start);
  QVERIFY2(begin.Record && begin.Record->Recorded(), qPrintable(begin.Tell));
  QVERIFY(begin.Tell.isEmpty());
  begin.Record->AddBefore({{QStringLiteral("offset"), 6}, {QStringLiteral("position"), 77}});
  QCOMPARE(begin.Record->Complete(TRecordOutcome::Done, QStringLiteral("New zero: 75"),
                                  {{QStringLiteral("offset"), 75}}),
           QString());
  // Once completed, the record keeps its outcome.
  QCOMPARE(begin.Record->Complete(TRecordOutcome::Failed, QStringLiteral("later")), QString());

  QString error;
  const auto rows = FindRecords(recorder.Store(), {}, &error);
  QVERIFY2(rows && rows->size() == 1, qPrintable(error));
  const TRecordRow &row = rows->front();
  QCOMPARE(row.Uid, begin.Record->RecordId());
  QCOMPARE(row.Before, (QVariantMap{{"counter", 1.0}, {"offset", 6.0}, {"position", 77.0}}));
  QCOMPARE(row.After, (QVariantMap{{"offset", 75.0}}));
  QCOMPARE(row.Outcome, QStringLiteral("done"));
  QCOMPARE(row.Message, QStringLiteral("New zero: 75"));
}

void TestRecordPolicy::failedCompletionIsToldNotClaimed_data() { unwritableRecord_data(); }

// The record's file turns read-only between the start and the completion: the record
// stays unfinished, and the user hears of it (outside production mode only once).
void TestRecordPolicy::failedCompletionIsToldNotClaimed() {
  QFETCH(bool, required);
  const TRecordLocation location =
      ParseRecordLocation(Folder.filePath(QStringLiteral("completion-%1.sqlite").arg(required))).Location;
  TRecorder recorder(location, required);
  QStringList told;
  QStringList uids;
  for (int attempt = 0; attempt < 2; ++attempt) {
    TRecordBegin begin = recorder.Begin(SampleStart());
    QVERIFY2(begin.Record && begin.Record->Recorded(), qPrintable(begin.Tell));
    uids << begin.Record->RecordId();
    QSqlQuery(recorder.Store().Database()).exec(QStringLiteral("PRAGMA query_only = 1"));
    told << begin.Record->Complete(TRecordOutcome::Done, QStringLiteral("Done."));
    QSqlQuery(recorder.Store().Database()).exec(QStringLiteral("PRAGMA query_only = 0"));
  }
  QVERIFY2(told[0].startsWith(QLatin1String("Zero preset has ended, but its record at ")) &&
               told[0].contains(QLatin1String("shows it as unfinished")),
           qPrintable(told[0]));
  QCOMPARE(told[1].isEmpty(), !required);

  QString error;
  const auto rows = FindRecords(recorder.Store(), {.Outcome = TRecordOutcome::Unfinished}, &error);
  QVERIFY2(rows, qPrintable(error));
  QCOMPARE(rows->size(), 2u);
}

QTEST_GUILESS_MAIN(TestRecordPolicy)
#include "tst_recordpolicy.moc"
