/*
 * Copies every Qt message into one log file and accepts extra lines that only the log gets; the
 * open file and the handler found at start are shared state. StartRunLog installs LogAndPrint,
 * which writes each message and hands it on to that earlier handler, and StopRunLog puts it back.
 * StartRunLogIn names the file by start time and process id, then prunes old ones.
 */
#include "logic/shell/RunLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <memory>

namespace {

const QString RunLogPrefix = QStringLiteral("lumivatra-");
const QString RunLogSuffix = QStringLiteral(".log");

std::unique_ptr<QFile> LogFile;
QtMessageHandler TerminalHandler = nullptr;

void WriteLine(const QString &text) {
  if (!LogFile) return;
  // Each line reaches the disk at once: the log matters most when the program dies.
  LogFile->write(RunLogLine(QDateTime::currentDateTime(), text).toUtf8());
  LogFile->flush();
}

// Information is what the program tells; the other kinds say what they are.
QLatin1String Kind(QtMsgType type) {
  switch (type) {
    case QtDebugMsg:
      return QLatin1String("debug: ");
    case QtWarningMsg:
      return QLatin1String("warning: ");
    case QtCriticalMsg:
      return QLatin1String("critical: ");
    case QtFatalMsg:
      return QLatin1String("fatal: ");
    case QtInfoMsg:
      break;
  }
  return QLatin1String("");
}

void LogAndPrint(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  WriteLine(Kind(type) + text);
  // Handing the message to the handler installed before keeps its own output, such as the
  // terminal's.
  if (TerminalHandler) TerminalHandler(type, context, text);
}

}  // namespace

QString RunLogFolder(const QString &stateHome, const QString &home) {
  const QString base = !stateHome.isEmpty() && QDir::isAbsolutePath(stateHome)
                           ? stateHome
                           : home + QStringLiteral("/.local/state");
  return QDir::cleanPath(base + QStringLiteral("/lumivatra"));
}

QString RunLogFileName(const QDateTime &started, qint64 processId) {
  return RunLogPrefix + started.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-")) +
         QString::number(processId) + RunLogSuffix;
}

QStringList OutdatedRunLogs(QStringList fileNames, int kept) {
  static const QRegularExpression runLog(
      QStringLiteral("^lumivatra-\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-\\d+\\.log$"));
  fileNames = fileNames.filter(runLog);
  // Plain text order is time order here because the date and time fields have fixed width and come
  // first; with 23 names and kept 20 the first 3 are returned, with fewer than kept none.
  fileNames.sort();
  return fileNames.mid(0, std::max<qsizetype>(0, fileNames.size() - kept));
}

QString RunLogLine(const QDateTime &time, const QString &text) {
  QString flat = text.trimmed();
  // Each run of line breaks and the blanks around it becomes one separator, so "a\r\n  b" gives "a
  // | b" and every message stays on one log line.
  flat.replace(QRegularExpression(QStringLiteral("\\s*[\\r\\n]+\\s*")), QStringLiteral(" | "));
  return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz  ")) + flat + QLatin1Char('\n');
}

bool StartRunLog(const QString &path, QString *error) {
  // Stopping first restores the earlier handler, so a second start never records LogAndPrint as
  // its own successor.
  StopRunLog();
  auto file = std::make_unique<QFile>(path);
  if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
      !file->open(QIODevice::WriteOnly | QIODevice::Append)) {
    if (error) *error = path + QStringLiteral(": ") + file->errorString();
    return false;
  }
  LogFile = std::move(file);
  TerminalHandler = qInstallMessageHandler(LogAndPrint);
  return true;
}

QString StartRunLogIn(const QString &folder, QString *error) {
  const QString path =
      QDir(folder).filePath(RunLogFileName(QDateTime::currentDateTime(), QCoreApplication::applicationPid()));
  if (!StartRunLog(path, error)) return {};
  QDir logs(folder);
  // Pruning follows the start, so the new file is among the kept ones; a failed start prunes
  // nothing.
  for (const QString &old : OutdatedRunLogs(logs.entryList(QDir::Files), RunLogsKept)) logs.remove(old);
  return path;
}

void AppendToRunLog(const QString &text) { WriteLine(text); }

void StopRunLog() {
  if (!LogFile) return;
  qInstallMessageHandler(TerminalHandler);
  TerminalHandler = nullptr;
  LogFile.reset();
}
