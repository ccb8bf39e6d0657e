// What discovery tells the user about a port that is not the interface, and who holds
// a port in use, read from a process folder like Linux's /proc.

#include "logic/link/PortProblems.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A process folder: its fd/ links, and its comm file when name is not null.
void AddProcess(const QDir &proc, const QString &id, const QString &name, const QStringList &openFiles) {
  // mkpath creates the process folder and its fd subfolder in one call, so a process with an empty
  // list of open files still has an empty fd folder.
  QVERIFY(proc.mkpath(id + "/fd"));
  // Each descriptor is a symbolic link named by its index (0, 1, ...) and pointing at the opened
  // path; a symbolic link can be made even when its target does not exist.
  for (qsizetype fd = 0; fd < openFiles.size(); ++fd)
    QVERIFY(QFile::link(openFiles[fd], proc.filePath(id + "/fd/" + QString::number(fd))));
  // A null name writes no comm file at all. An empty name would still write a file holding just a
  // newline.
  if (name.isNull()) return;
  QFile comm(proc.filePath(id + "/comm"));
  QVERIFY(comm.open(QIODevice::WriteOnly));
  // comm ends in a newline, as on Linux, so the reader has to drop it: the holder below is
  // expected as "ModemManager" with no newline.
  comm.write(name.toLocal8Bit() + '\n');
}

}  // namespace

class TestPortProblems : public QObject {
  Q_OBJECT

 private slots:
  // Every row is run against the same device path in text(), so every expected text starts with
  // "/dev/ttyACM0: ". The reply and holders columns only change the text for the problems that use
  // them.
  void text_data() {
    QTest::addColumn<TPortProblem>("problem");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<TPortHolder>>("holders");
    QTest::addColumn<QString>("text");
    const QList<TPortHolder> none;
    QTest::newRow("not found") << TPortProblem::NotFound << QByteArray() << none << "/dev/ttyACM0: not found";
    QTest::newRow("permission") << TPortProblem::PermissionDenied << QByteArray() << none
                                << "/dev/ttyACM0: permission denied - add your user to the dialout group: "
                                   "sudo usermod -aG dialout $USER, then log out and in again";
    QTest::newRow("in use") << TPortProblem::InUse << QByteArray() << none
                            << "/dev/ttyACM0: in use by another program";
    QTest::newRow("in use, holder known")
        << TPortProblem::InUse << QByteArray() << QList<TPortHolder>{{"ModemManager", 812}}
        << "/dev/ttyACM0: in use by ModemManager (process 812)";
    // A holder with an empty name is written as "a program". Holders are joined by ", " in the
    // order they are given.
    QTest::newRow("in use, two holders, one nameless")
        << TPortProblem::InUse << QByteArray() << QList<TPortHolder>{{"minicom", 90}, {"", 4711}}
        << "/dev/ttyACM0: in use by minicom (process 90), a program (process 4711)";
    QTest::newRow("no answer") << TPortProblem::NoAnswer << QByteArray() << none
                               << "/dev/ttyACM0: no answer, not a U380-4K";
    QTest::newRow("another device") << TPortProblem::NotTheInterface << QByteArray("XYZ\r") << none
                                    << "/dev/ttyACM0: answered 'XYZ', not a U380-4K";
    // Bytes outside printable ASCII become '?' and the trailing CR LF is dropped: "\x01OK\xFF\r\n"
    // gives '?OK?'.
    QTest::newRow("unprintable answer") << TPortProblem::NotTheInterface << QByteArray("\x01OK\xFF\r\n")
                                        << none << "/dev/ttyACM0: answered '?OK?', not a U380-4K";
    // A 50-byte answer is cut to its first 40 characters, followed by "...".
    QTest::newRow("long answer") << TPortProblem::NotTheInterface << QByteArray(50, 'A') << none
                                 << "/dev/ttyACM0: answered '" + QString(40, 'A') + "...', not a U380-4K";
  }
  // QTEST compares the result with the "text" column of the current row.
  void text() {
    QFETCH(TPortProblem, problem);
    QFETCH(QByteArray, reply);
    QFETCH(QList<TPortHolder>, holders);
    QTEST(PortProblemText(QStringLiteral("/dev/ttyACM0"), problem, reply, holders), "text");
  }

  // The fake process folder lives in a temporary folder that is removed when the test returns.
  void holdersOfADevice() {
    QTemporaryDir folder;
    const QDir proc(folder.path());
    AddProcess(proc, "1", "systemd", {"/dev/null"});
    AddProcess(proc, "812", "ModemManager", {"/dev/null", "/dev/ttyACM0"});
    AddProcess(proc, "90", QString(), {"/dev/ttyACM0"});             // its name unreadable
    AddProcess(proc, "95", "minicom", {"/dev/ttyACM1"});             // another device
    AddProcess(proc, "self", "tst_portproblems", {"/dev/ttyACM0"});  // not a process number
    QVERIFY(proc.mkpath("777"));                                     // its descriptors unreadable
    // Only 90 and 812 have a descriptor on the device; 812 matches through its second descriptor.
    // The expected order is 90 before 812, which is numeric order rather than text order or the
    // order of creation.
    QCOMPARE(PortHoldersIn(folder.path(), "/dev/ttyACM0"),
             (QList<TPortHolder>{{QString(), 90}, {"ModemManager", 812}}));
    // A device that no process holds gives an empty list.
    QCOMPARE(PortHoldersIn(folder.path(), "/dev/ttyUSB0"), QList<TPortHolder>());
    // A process folder that does not exist also gives an empty list, not an error.
    QCOMPARE(PortHoldersIn(folder.filePath("missing"), "/dev/ttyACM0"), QList<TPortHolder>());
  }
};

// QTEST_APPLESS_MAIN runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TestPortProblems)
#include "tst_portproblems.moc"
