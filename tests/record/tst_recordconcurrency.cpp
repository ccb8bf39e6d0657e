// Many programs writing one record at once: 8 writer processes of 200 operations
// each, into one SQLite file and into one PostgreSQL database. Every operation is
// recorded exactly once, as done, and no writer hears of a locked database.

#include "RecordBackends.h"
#include "record/RecordQuery.h"
#include "record/RecordStore.h"

#include <QProcess>
#include <QSet>
#include <QtTest>
#include <memory>

namespace {

constexpr int Writers = 8;
constexpr int OperationsEach = 200;

}  // namespace

class TestRecordConcurrency : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Backends.start(); }
  void writersTogetherLoseNothing_data() { addBackendRows(); }
  void writersTogetherLoseNothing();

 private:
  TRecordBackends Backends;
};

void TestRecordConcurrency::writersTogetherLoseNothing() {
  FRESH_RECORD(Backends, location);
  // Started together on a record that does not exist yet: the first ones also race to
  // create its schema.
  std::vector<std::unique_ptr<QProcess>> writers;
  for (int w = 0; w < Writers; ++w) {
    auto &writer = writers.emplace_back(std::make_unique<QProcess>());
    writer->setProcessChannelMode(QProcess::MergedChannels);
    writer->start(QStringLiteral(RECORD_WRITER),
                  {location.Text(), QString::number(w), QString::number(OperationsEach)});
  }
  for (int w = 0; w < Writers; ++w) {
    QProcess &writer = *writers[w];
    QVERIFY2(writer.waitForFinished(240000), qPrintable(QStringLiteral("writer %1 still runs").arg(w)));
    const QString output = QString::fromUtf8(writer.readAll());
    QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0, qPrintable(output));
    // A writer that was told anything met a problem with the record.
    QVERIFY2(output.isEmpty(), qPrintable(QStringLiteral("writer %1: %2").arg(w).arg(output)));
  }

  TRecordStore store(location);
  QString error;
  const auto rows = FindRecords(store, {}, &error);
  QVERIFY2(rows, qPrintable(error));
  QSet<QString> operations;
  QSet<QString> uids;
  for (const TRecordRow &row : *rows) {
    QCOMPARE(row.Outcome, QStringLiteral("done"));
    operations << row.Parameters.value(QStringLiteral("writer")).toString() + u'/' +
                      row.Parameters.value(QStringLiteral("n")).toString();
    uids << row.Uid;
  }
  QCOMPARE(rows->size(), size_t(Writers * OperationsEach));
  QCOMPARE(operations.size(), Writers * OperationsEach);
  QCOMPARE(uids.size(), Writers * OperationsEach);
}

QTEST_GUILESS_MAIN(TestRecordConcurrency)
#include "tst_recordconcurrency.moc"
