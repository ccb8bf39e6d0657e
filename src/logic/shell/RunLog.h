#pragma once

// The record of each run of the program: every line it prints, every change of the
// link's state and every message the user was shown, with time stamps, in a file of
// its own. By default the files go to the user's state folder (XDG base directories:
// $XDG_STATE_HOME/lumivatra, ~/.local/state/lumivatra without it), one per run, and
// only the newest RunLogsKept stay.

#include <QDateTime>
#include <QString>
#include <QStringList>

inline constexpr int RunLogsKept = 20;

// stateHome is $XDG_STATE_HOME, which counts only when it is an absolute path.
QString RunLogFolder(const QString &stateHome, const QString &home);

// "lumivatra-2025-12-13_12-57-01-4711.log": files sort by the time their run started.
QString RunLogFileName(const QDateTime &started, qint64 processId);

// Of the run logs among fileNames, those older than the newest kept ones.
QStringList OutdatedRunLogs(QStringList fileNames, int kept);

// "2025-12-13 12:57:01.042  text", line breaks inside text turned into " | ".
QString RunLogLine(const QDateTime &time, const QString &text);

// Starts the log of this run at path, its folder made when missing: from now on every
// message the program prints (qInfo, qWarning, ...) goes there too, and
// AppendToRunLog adds lines that only the log gets. False, with the reason, when the
// file cannot be opened; the run then goes on without a log.
bool StartRunLog(const QString &path, QString *error = nullptr);

// A new run log in folder; the oldest ones beyond RunLogsKept are removed. The path of
// the new file, or empty (with the reason) when it cannot be made.
QString StartRunLogIn(const QString &folder, QString *error = nullptr);

// Adds a line to the run log; nothing happens while no log is started.
void AppendToRunLog(const QString &text);

// Ends the log: the printed messages go to the terminal only again.
void StopRunLog();
