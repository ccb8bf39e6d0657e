// The record of each run: where it goes, which files stay, and what a line holds.

#include "logic/shell/RunLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads the whole file as UTF-8 and splits it at line feeds, dropping empty pieces, so the final
// newline adds no entry. A file that cannot be opened gives an empty list, which the size checks
// then catch.
QStringList Lines(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A time stamp to the millisecond, then two blanks and the text.
const QRegularExpression Stamped(
    QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  (.*)$"));

// Returns the text after the stamp and its two blanks. A line that does not match gives an empty
// string, so the stamp is checked separately first.
QString TextOf(const QString &line) { return Stamped.match(line).captured(1); }

}  // namespace

class TestRunLog : public QObject {
  Q_OBJECT

 private slots:
  // Each row pairs a state-home value with the folder RunLogFolder must return for the fixed home
  // path used in folder().
  void folder_data() {
    QTest::addColumn<QString>("stateHome");
    QTest::addColumn<QString>("folder");
    QTest::newRow("state home") << "/home/ana/.state"
                                << "/home/ana/.state/lumivatra";
    QTest::newRow("unset") << ""
                           << "/home/ana/.local/state/lumivatra";
    // A relative path is invalid there and is ignored.
    QTest::newRow("relative") << "state"
                              << "/home/ana/.local/state/lumivatra";
  }
  void folder() {
    QFETCH(QString, stateHome);
    QTEST(RunLogFolder(stateHome, "/home/ana"), "folder");
  }

  // Days 1 to 25 get numbers 99 down to 76, so both parts of the name change. The list is reversed
  // so that newest comes first, which shows that OutdatedRunLogs orders by the start in the name,
  // not by list position. With 20 kept, the five oldest (days 1 to 5) come back oldest first, and
  // the two foreign names never do.
  void namesSortByStartAndOnlyTheNewestStay() {
    const QDateTime started(QDate(2025, 12, 3), QTime(9, 5, 7));
    // The date, an underscore, the time with dashes, then the number.
    QCOMPARE(RunLogFileName(started, 4711), QStringLiteral("lumivatra-2025-12-03_09-05-07-4711.log"));
    QStringList names;
    for (int day = 1; day <= 25; ++day) names << RunLogFileName(started.addDays(day), 100 - day);
    std::reverse(names.begin(), names.end());
    // Other files in the folder are not the log's to remove.
    names << "notes.txt"
          << "lumivatra-old.log";
    const QStringList outdated = OutdatedRunLogs(names, 20);
    QCOMPARE(outdated.size(), 5);
    QCOMPARE(outdated.front(), RunLogFileName(started.addDays(1), 99));
    QCOMPARE(outdated.back(), RunLogFileName(started.addDays(5), 95));
    // Exactly 20 log names is not more than the 20 kept, so nothing is outdated.
    QCOMPARE(OutdatedRunLogs(names.mid(0, 20), 20), QStringList());
  }

  // The inner CR LF becomes " | ", the trailing one is dropped, and milliseconds are padded to
  // three digits (42 gives 042). The line ends with a single LF.
  void lineIsOneLineWithItsTime() {
    const QDateTime time(QDate(2025, 1, 2), QTime(3, 4, 5, 42));
    QCOMPARE(RunLogLine(time, "status: Error\r\nTIMEOUT\r\n"),
             QStringLiteral("2025-01-02 03:04:05.042  status: Error | TIMEOUT\n"));
  }

  // Printed messages reach the file and the terminal's handler; the log's own lines only
  // the file; after the end, nothing more.
  void printedAndOwnLinesAreLogged() {
    QTemporaryDir folder;
    // Two folder levels that do not exist yet, so StartRunLog must create them.
    const QString path = folder.filePath("deep/er/run.log");
    // Static because a lambda without captures is needed to convert to QtMessageHandler, and such
    // a lambda can reach only statics.
    static QStringList printed;
    // The earlier handler is kept and put back at the end. "printed" still gets every message
    // while the log runs, so the log passes messages on instead of swallowing them.
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { printed << text; });
    QVERIFY(StartRunLog(path));
    qInfo() << "Interface found";
    qWarning() << "Could not save";
    AppendToRunLog("status: Comm OK");
    // "after the end" still reaches the handler but not the file, which is why the file holds
    // three lines.
    StopRunLog();
    qInfo() << "after the end";
    qInstallMessageHandler(before);

    QCOMPARE(printed, (QStringList{"Interface found", "Could not save", "after the end"}));
    const QStringList lines = Lines(path);
    QCOMPARE(lines.size(), 3);
    for (const QString &line : lines) QVERIFY2(Stamped.match(line).hasMatch(), qPrintable(line));
    QCOMPARE(TextOf(lines[0]), QStringLiteral("Interface found"));
    // Warnings get a "warning: " prefix and info messages none.
    QCOMPARE(TextOf(lines[1]), QStringLiteral("warning: Could not save"));
    QCOMPARE(TextOf(lines[2]), QStringLiteral("status: Comm OK"));
  }

  // Fills the folder with RunLogsKept old logs one second apart, so starting one more must remove
  // the oldest to stay at RunLogsKept.
  void newLogInAFolderKeepsTheNewest() {
    QTemporaryDir folder;
    QDir logs(folder.filePath("lumivatra"));
    QVERIFY(logs.mkpath("."));
    const QDateTime longAgo(QDate(2001, 1, 1), QTime(0, 0));
    for (int run = 0; run < RunLogsKept; ++run) {
      QFile old(logs.filePath(RunLogFileName(longAgo.addSecs(run), run + 1)));
      QVERIFY(old.open(QIODevice::WriteOnly));
    }
    const QString path = StartRunLogIn(logs.path());
    AppendToRunLog("first line");
    StopRunLog();
    QCOMPARE(logs.entryList(QDir::Files).size(), RunLogsKept);
    // The oldest is run 0, which was named with number 1.
    QVERIFY(!logs.exists(RunLogFileName(longAgo, 1)));
    QCOMPARE(Lines(path).size(), 1);
  }

  void unwritablePlaceIsTold() {
    QTemporaryDir folder;
    // A plain file where a folder is needed makes creating the path fail.
    QFile blocker(folder.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY(!StartRunLog(folder.filePath("blocker/run.log"), &error));
    // The error text begins with the path that could not be opened.
    QVERIFY(error.startsWith(folder.filePath("blocker/run.log")));
    // Appending with no open log must do no harm.
    AppendToRunLog("goes nowhere");  // no log: nothing happens
  }
};

QTEST_GUILESS_MAIN(TestRunLog)
#include "tst_runlog.moc"
