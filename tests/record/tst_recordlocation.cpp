// Where the record lives: the default file, a file given, a PostgreSQL address, the
// environment variable, and the addresses refused (a password above all).

#include "record/RecordLocation.h"

#include <QStandardPaths>
#include <QtTest>

class TestRecordLocation : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void parses_data();
  void parses();
  void optionBeatsEnvironmentBeatsDefault();
};

void TestRecordLocation::parses_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");  // Text() of the location; empty when refused
  QTest::addColumn<QString>("error");  // a part of the error; empty when accepted
  QTest::newRow("default file") << "" << DefaultRecordFile() << "";
  QTest::newRow("file") << "/srv/line-3/record.sqlite"
                        << "/srv/line-3/record.sqlite"
                        << "";
  QTest::newRow("relative file cleaned") << "records/../line.db"
                                         << "line.db"
                                         << "";
  QTest::newRow("postgresql with port") << "postgresql://line@db.plant:5433/production"
                                        << "postgresql://line@db.plant:5433/production"
                                        << "";
  QTest::newRow("postgres, no port") << "postgres://line@10.0.0.5/production"
                                     << "postgresql://line@10.0.0.5/production"
                                     << "";
  QTest::newRow("no user: the system's") << "postgresql://db.plant/production"
                                         << "postgresql://db.plant/production"
                                         << "";
  QTest::newRow("password refused") << "postgresql://line:s3cret@db.plant/production"
                                    << ""
                                    << "holds a password";
  QTest::newRow("no database") << "postgresql://line@db.plant/"
                               << ""
                               << "postgresql://user@host[:port]/database";
  QTest::newRow("no host") << "postgresql:///production"
                           << ""
                           << "names no server";
  QTest::newRow("options not taken") << "postgresql://line@db.plant/production?sslmode=disable"
                                     << ""
                                     << "postgresql://user@host[:port]/database";
}

void TestRecordLocation::parses() {
  QFETCH(QString, text);
  QFETCH(QString, shown);
  QFETCH(QString, error);
  const TRecordLocationParse parse = ParseRecordLocation(text);
  QVERIFY2(error.isEmpty() ? parse.Error.isEmpty() : parse.Error.contains(error), qPrintable(parse.Error));
  // The refusal of a password never repeats it.
  QVERIFY(!parse.Error.contains(QLatin1String("s3cret")));
  if (error.isEmpty()) QCOMPARE(parse.Location.Text(), shown);
}

void TestRecordLocation::optionBeatsEnvironmentBeatsDefault() {
  QVERIFY(DefaultRecordFile().endsWith(QLatin1String("/Lumivatra/lumivatra-record.sqlite")));
  QVERIFY(
      DefaultRecordFile().startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
  qunsetenv(RecordEnvironmentVariable);
  QCOMPARE(ChooseRecordLocation({}).Location.FilePath, DefaultRecordFile());
  qputenv(RecordEnvironmentVariable, "postgresql://line@db.plant/production");
  QCOMPARE(ChooseRecordLocation({}).Location.Kind, TRecordLocation::TKind::PostgreSql);
  QCOMPARE(ChooseRecordLocation(QStringLiteral("/tmp/own.sqlite")).Location.FilePath,
           QStringLiteral("/tmp/own.sqlite"));
  qunsetenv(RecordEnvironmentVariable);
}

QTEST_GUILESS_MAIN(TestRecordLocation)
#include "tst_recordlocation.moc"
