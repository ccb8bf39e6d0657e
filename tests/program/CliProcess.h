#pragma once

// lumivatra-cli run as a process against a simulator served from the test's own
// process, so the test reads what reached the encoder from the simulator's exchange
// log and its registers.

#include "operations/SimInspection.h"
#include "sim/PtyServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

inline constexpr int CliTimeoutMs = 120000;

// The configuration bank and its zero offset's first byte.
inline constexpr int ConfigBank = 0;
inline constexpr int OffsetAddress = 0x00;

// One run: its exit status, its output, and its JSON records.
struct TCliResult {
  int Status = -1;
  QString Out;
  QString Err;

  QList<QJsonObject> records(const QString &kind = {}) const {
    QList<QJsonObject> found;
    for (const QString &line : Out.split(u'\n', Qt::SkipEmptyParts)) {
      const QJsonObject record = QJsonDocument::fromJson(line.toUtf8()).object();
      if (kind.isEmpty() || record.value(QStringLiteral("record")).toString() == kind) found << record;
    }
    return found;
  }
  QJsonObject record(const QString &kind) const {
    const QList<QJsonObject> found = records(kind);
    return found.isEmpty() ? QJsonObject() : found.first();
  }
};

// Headless, and only the given ports to search.
inline QProcessEnvironment CliEnvironment(
    const QString &ports = QStringLiteral("/nonexistent/lumivatra-test-port")) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LUMIVATRA_PORTS"), ports);
  return environment;
}

inline TCliResult RunCli(const QStringList &arguments,
                         const QProcessEnvironment &environment = CliEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(LUMIVATRA_CLI), arguments);
  TCliResult result;
  if (!process.waitForFinished(CliTimeoutMs)) {
    process.kill();
    process.waitForFinished();
    return result;
  }
  result.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.Out = QString::fromUtf8(process.readAllStandardOutput());
  result.Err = QString::fromUtf8(process.readAllStandardError());
  return result;
}

// A simulated interface and encoder behind a link of its own name.
struct TCliEncoder {
  explicit TCliEncoder(sim::Options options) : server(WithLink(std::move(options), directory)) {
    if (!server.start()) qFatal("the simulator could not start");
  }
  explicit TCliEncoder(const std::string &profile = "nivux")
      : TCliEncoder(sim::Options{.profile = profile}) {}

  QString port() const { return QString::fromStdString(server.portPath()); }
  QString file(const QString &name) const { return directory.filePath(name); }

  // lumivatra-cli --port <this encoder> [--json] arguments...
  TCliResult run(const QStringList &arguments, bool json = true) {
    QStringList all{QStringLiteral("--port"), port()};
    if (json) all << QStringLiteral("--json");
    return RunCli(all + arguments);
  }

  // What the client changed on the encoder since the log was cleared: every register
  // write but the bank selections, block writes, and the supply switched off.
  QStringList changesSent() const {
    QStringList changes;
    for (const QString &command : CommandsSent(server))
      if ((command.startsWith(QLatin1String("W")) && !command.endsWith(QLatin1String(":064"))) ||
          command == QLatin1String("F"))
        changes << command;
    return changes;
  }

  QTemporaryDir directory;
  sim::PtyServer server;

 private:
  static sim::Options WithLink(sim::Options options, const QTemporaryDir &directory) {
    options.linkPath = directory.filePath(QStringLiteral("u380")).toStdString();
    return options;
  }
};
