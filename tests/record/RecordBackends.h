#pragma once

// The two databases the record's tests run on: SQLite files in a temporary folder, and
// databases of a private PostgreSQL server started once per test program. A test made
// data-driven over addBackendRows() runs on both; when the server could not start,
// its PostgreSQL rows fail with the reason.

#include "PostgresServer.h"
#include "record/RecordLocation.h"
#include "record/RecordTypes.h"

#include <QTemporaryDir>
#include <QTest>

class TRecordBackends {
 public:
  // Call from initTestCase(): starts the server.
  void start() {
    if (!Server.start())
      qWarning().noquote() << Server.error();
    else
      ServerStarted = true;
  }

  // A fresh, empty record on backend ("sqlite" or "postgresql"); nullopt with the
  // reason in error when the server did not start.
  std::optional<TRecordLocation> fresh(const QString &backend, QString *error) {
    const QString name = QStringLiteral("record_%1").arg(++Made);
    QString text = Files.filePath(name + QStringLiteral(".sqlite"));
    if (backend == QLatin1String("postgresql")) {
      if (!ServerStarted) {
        *error = Server.error();
        return std::nullopt;
      }
      text = Server.createDatabase(name);
      if (!Server.error().isEmpty()) {
        *error = Server.error();
        return std::nullopt;
      }
    }
    return ParseRecordLocation(text).Location;
  }

  TPostgresServer &server() { return Server; }
  QString folder() const { return Files.path(); }

 private:
  QTemporaryDir Files;
  TPostgresServer Server;
  bool ServerStarted = false;
  int Made = 0;
};

inline void addBackendColumn() { QTest::addColumn<QString>("backend"); }

inline void addBackendRows() {
  addBackendColumn();
  QTest::newRow("sqlite") << QStringLiteral("sqlite");
  QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

// A fresh record on the test's backend, or the test fails with the reason.
#define FRESH_RECORD(backends, location)                                                        \
  QFETCH(QString, backend);                                                                     \
  QString freshError;                                                                           \
  const std::optional<TRecordLocation> location##Made = (backends).fresh(backend, &freshError); \
  if (!location##Made) QFAIL(qPrintable(freshError));                                           \
  const TRecordLocation &location = *location##Made

// An operation as the tests start it: serial and part number given, the rest typical.
inline TRecordStart SampleStart(const QString &serial = QStringLiteral("7K3M2Q"),
                                const QString &part = QStringLiteral("QD049-R06-MT12-ST19"),
                                TRecordOperation operation = TRecordOperation::ZeroPreset,
                                const QVariantMap &parameters = {}) {
  return {.Operation = operation,
          .Encoder = {.Family = FamilyNivUX,
                      .PartNumber = part,
                      .Serial = serial,
                      .BissSerial = 0x0123ABCD,
                      .ExtendedSerial = QStringLiteral("EXT-0001"),
                      .Firmware = QStringLiteral("2.5.8.9570")},
          .Interface = {.Port = QStringLiteral("/dev/ttyACM0"),
                        .Version = QStringLiteral("U380-4K BiSS C master V1.14")},
          .Parameters = parameters};
}
