// Many programs writing one record at once: 8 stations, each running lumivatra-cli
// for 200 multiturn presets in a row against its simulator, into one SQLite file and
// into one PostgreSQL database. Every operation is recorded exactly once, as done, and
// no station hears of a locked database.

#include "RecordBackends.h"
#include "record/RecordQuery.h"
#include "record/RecordStore.h"

#include <QProcess>
#include <QSet>
#include <QtTest>
#include <memory>

namespace {

constexpr int Stations = 8;
constexpr int OperationsEach = 200;

}  // namespace

class TestRecordConcurrency : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Backends.start(); }
  void stationsTogetherLoseNothing_data() { addBackendRows(); }
  void stationsTogetherLoseNothing();

 private:
  TRecordBackends Backends;
};

void TestRecordConcurrency::stationsTogetherLoseNothing() {
  FRESH_RECORD(Backends, location);
  // Started together on a record that does not exist yet: the first ones also race to
  // create its schema. Each preset is a number of its own, which tells a lost record
  // from a duplicate; --quiet leaves only what went wrong on the output.
  const QString station = QStringLiteral(
      "i=0; while [ $i -lt \"$4\" ]; do "
      "\"$1\" --simulate --quiet --record \"$2\" multiturn $(($3 * $4 + i)) >/dev/null || echo \"status "
      "$?\"; "
      "i=$((i + 1)); done");
  std::vector<std::unique_ptr<QProcess>> stations;
  for (int w = 0; w < Stations; ++w) {
    auto &writer = stations.emplace_back(std::make_unique<QProcess>());
    writer->setProcessChannelMode(QProcess::MergedChannels);
    writer->start(QStringLiteral("sh"),
                  {QStringLiteral("-c"), station, QStringLiteral("sh"), QStringLiteral(LUMIVATRA_CLI),
                   location.Text(), QString::number(w), QString::number(OperationsEach)});
  }
  for (int w = 0; w < Stations; ++w) {
    QProcess &writer = *stations[w];
    QVERIFY2(writer.waitForFinished(280000), qPrintable(QStringLiteral("station %1 still runs").arg(w)));
    const QString output = QString::fromUtf8(writer.readAll());
    QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0, qPrintable(output));
    // A station that was told anything met a problem.
    QVERIFY2(output.isEmpty(), qPrintable(QStringLiteral("station %1: %2").arg(w).arg(output)));
  }

  TRecordStore store(location);
  QString error;
  const auto rows = FindRecords(store, {}, &error);
  QVERIFY2(rows, qPrintable(error));
  QSet<int> presets;
  QSet<QString> uids;
  for (const TRecordRow &row : *rows) {
    QCOMPARE(row.Operation, QStringLiteral("multiturn-preset"));
    QCOMPARE(row.Outcome, QStringLiteral("done"));
    presets << row.Parameters.value(QStringLiteral("preset")).toInt();
    uids << row.Uid;
  }
  QCOMPARE(rows->size(), size_t(Stations * OperationsEach));
  QCOMPARE(presets.size(), Stations * OperationsEach);
  QCOMPARE(uids.size(), Stations * OperationsEach);
}

QTEST_GUILESS_MAIN(TestRecordConcurrency)
#include "tst_recordconcurrency.moc"
