// Recording files without a window: names, headers and lines of every mode, the
// super-fast line and frame rate, the folder rule, free names and the file itself.

#include <unistd.h>

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include "FileSizeLimit.h"
#include "logic/monitor/RecordingFile.h"
#include "logic/monitor/RecordingFormat.h"

namespace {

// Shared position used by the line tests. Its five values appear in this order in the expected
// lines, and the error text keeps its trailing space.
const TRecordedPosition Position{1234, QStringLiteral("0123456789ABCDEF"), QStringLiteral("5"),
                                 QStringLiteral("123456"), QStringLiteral("Warning bit ")};
// Status values. The Detail line keeps only the first and the third of them.
const TRecordedStatus Status{QStringLiteral("0100000000000001"), QStringLiteral("e:5.02V"),
                             QStringLiteral("2500"), QStringLiteral("41")};

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray FileBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TDebugViewState DebugData() {
  TDebugViewState debug;
  debug.NivUXdbg_k1 = QStringLiteral("1011010");
  debug.NivUXdbg_k2 = QStringLiteral("0110101");
  debug.NivUXdbg_komparacijski_nivo = -3;
  debug.NivUXdbg_komp_warning = 24;
  debug.NivUXdbg_ResetCnt = 2;
  debug.NivUXdbg_CycleTime = 2750;
  debug.NivUXdbg_IzbranDekod = 5;
  // Each sensor entry is its index minus 20, so the entries run from -20 upward and the expected
  // lines can rebuild them from the index.
  for (int i = 0; i < DebugSensorCapacity; ++i) debug.NivUXdbg_MIS[i] = static_cast<qint8>(i - 20);
  return debug;
}

// Builds "c0;c1;...;", one column per index, each followed by ';' as the recorded lines end.
QString SensorColumns(int count, const std::function<QString(int)> &column) {
  QString text;
  for (int i = 0; i < count; ++i) text += column(i) + QLatin1Char(';');
  return text;
}

// A folder in which nobody can create a file: for root the mode bits do not count.
QString WriteProtectedFolder(QTemporaryDir &dir) {
  // Root gets /proc, where even root cannot create a file.
  if (geteuid() == 0) return QStringLiteral("/proc");
  // The owner keeps read and execute but loses write. The tests give write back at their end so
  // that QTemporaryDir can remove the folder.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  return dir.path();
}

}  // namespace

class TestRecordingFormat : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void headers() {
    // Fast and SuperFast share one header, and every header ends with ';'.
    QCOMPARE(RecordingHeader(TRecordingMode::Fast), QStringLiteral("Time(ms);RX;MT;ST;Error;"));
    QCOMPARE(RecordingHeader(TRecordingMode::SuperFast), QStringLiteral("Time(ms);RX;MT;ST;Error;"));
    QCOMPARE(RecordingHeader(TRecordingMode::Detail),
             QStringLiteral("Time(ms);MT;ST;Error;DetailedStatus;SignalLevel;"));
    // With the flag true the header has DecodeTreshold and DecodeWarning; with false it has
    // ResetCnt and CycleTime(clks). The number sets how many MIS columns follow.
    const QString family3 = RecordingHeader(TRecordingMode::Debug, true, 56);
    QVERIFY(family3.startsWith(
        "Time(ms);RX;MT;ST;Error;Status;Supply;Signal;Temperature;CodeA;CodeB;DecodeTreshold;DecodeWarning;"
        "DecodSelect;MIS1;MIS2;"));
    QVERIFY(family3.endsWith(";MIS55;MIS56;"));
    const QString others = RecordingHeader(TRecordingMode::Debug, false, 53);
    QVERIFY(
        others.startsWith("Time(ms);RX;MT;ST;Error;Status;Supply;Signal;Temperature;CodeA;CodeB;ResetCnt;"
                          "CycleTime(clks);DecodSelect;MIS1;"));
    QVERIFY(others.endsWith(";MIS53;"));
    // 14 fixed columns plus 53 MIS columns, each followed by ';', give 67 separators.
    QCOMPARE(others.count(';'), 14 + 53);
  }

  void dataLines() {
    const TDebugViewState debug = DebugData();
    // The prefix both debug lines share: the position values, then the four status values.
    const QString common =
        QStringLiteral("1234;0123456789ABCDEF;5;123456;Warning bit ;0100000000000001;e:5.02V;2500;41;");
    QCOMPARE(FastLine(Position), QStringLiteral("1234;0123456789ABCDEF;5;123456;Warning bit ;"));
    QCOMPARE(DetailLine(Position, Status),
             QStringLiteral("1234;5;123456;Warning bit ;0100000000000001;2500;"));
    // With the flag true the two fields after the codes are -3 and 24. With false they are 2 and
    // 2750. The selector 5 and the sensor entries follow in both cases.
    QCOMPARE(DebugLine(Position, Status, &debug, true, 56),
             common + "1011010;0110101;-3;24;5;" +
                 SensorColumns(56, [](int i) { return QString::number(i - 20); }));
    QCOMPARE(DebugLine(Position, Status, &debug, false, 53),
             common + "1011010;0110101;2;2750;5;" +
                 SensorColumns(53, [](int i) { return QString::number(i - 20); }));
    // Without fresh debug data the columns stay, empty.
    const QString stale = DebugLine(Position, Status, nullptr, false, 53);
    // 5 empty debug fields and 53 empty sensor fields, each just a ';'.
    QCOMPARE(stale, common + QString(5 + 53, QLatin1Char(';')));
    // The stale line has as many separators as the header, so each value still falls under its own
    // column.
    QCOMPARE(stale.count(';'), RecordingHeader(TRecordingMode::Debug, false, 53).count(';'));

    // A single-turn encoder: two separators in a row; lines are trimmed.
    TRecordedPosition singleTurn = Position;
    singleTurn.Mt.clear();
    singleTurn.Error.clear();
    // The cleared fields leave empty columns between separators, ";;".
    QCOMPARE(FastLine(singleTurn), QStringLiteral("1234;0123456789ABCDEF;;123456;;"));
  }

  void fileNames_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("partNumber");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("name");
    // Debug names start with TEST_, Fast with POSITION_, and Detail with POSITION_D_. The time
    // 2024-03-05 07:18:09 is written as 20240305071809, before ".csv".
    QTest::newRow("Debug") << int(TRecordingMode::Debug) << "QD049-R06"
                           << "A1234"
                           << "TEST_QD049-R06_A1234_20240305071809.csv";
    QTest::newRow("Fast") << int(TRecordingMode::Fast) << "QD049"
                          << "7"
                          << "POSITION_QD049_7_20240305071809.csv";
    QTest::newRow("Detail") << int(TRecordingMode::Detail) << "QD049"
                            << "7"
                            << "POSITION_D_QD049_7_20240305071809.csv";
    QTest::newRow("Super-fast") << int(TRecordingMode::SuperFast) << ""
                                << ""
                                << "POSITION___20240305071809.csv";
    QTest::newRow("refused characters") << int(TRecordingMode::Fast) << "a/b\\c:d*e?f\"g<h>i|j"
                                        << "x y"
                                        << "POSITION_a_b_c_d_e_f_g_h_i_j_x y_20240305071809.csv";
    QTest::newRow("outside printable ASCII")
        << int(TRecordingMode::Fast) << QString::fromUtf8("Q\x01\x7F\xC3\xA9Z") << "\t"
        << "POSITION_Q___Z___20240305071809.csv";
  }
  void fileNames() {
    QFETCH(int, mode);
    QFETCH(QString, partNumber);
    QFETCH(QString, serial);
    // A fixed time keeps the expected names the same on every run.
    const QDateTime time(QDate(2024, 3, 5), QTime(7, 18, 9));
    QTEST(RecordingFileName(TRecordingMode(mode), partNumber, serial, time), "name");
  }

  void superFastLine() {
    TEncoderPosition frame;
    frame.RxData = QStringLiteral("0123456789ABCDEF");
    frame.MT_value = 5;
    frame.ST_value = 123456;
    // The time is written as given, the reply gets "0x" in front, and an empty error text leaves
    // ";;" at the end. The result is bytes, ready for the file.
    QCOMPARE(SuperFastLine(1234.5678, frame, 12, QString()),
             QByteArray("1234.5678;0x0123456789ABCDEF;5;123456;;"));
    // Without multiturn bits the decoder's count of an earlier encoder is not written.
    QCOMPARE(SuperFastLine(0.25, frame, 0, QString()), QByteArray("0.25;0x0123456789ABCDEF;0;123456;;"));
    // No thousands separators in the time, the locale's decimal separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // 12345.5 comes out as "12345,5" under the German locale.
    QCOMPARE(SuperFastLine(12345.5, frame, 12, QString()).split(';').at(0), QByteArray("12345,5"));
    // Restoring US English keeps the later checks and tests independent of this one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // The interface's TIMEOUT reply keeps the row in one line; the counts it left are an
    // earlier frame's.
    frame.RxData = QStringLiteral("TIMEOUT\r");
    frame.ErrTimeout = true;
    // On a timeout the reply loses its CR, the count columns stay empty, and the error column
    // comes from SuperFastErrorText.
    QCOMPARE(SuperFastLine(3, frame, 12, SuperFastErrorText(frame)),
             QByteArray("3;0xTIMEOUT;;;ENCODER TIMEOUT ERROR;"));
    frame.RxData = QStringLiteral("AB;C\n\x01");
    // ';', the newline and the control byte are dropped from the reply so it cannot split the row:
    // "AB;C\n\x01" gives "0xABC".
    QCOMPARE(SuperFastLine(3, frame, 12, QString()).split(';').at(1), QByteArray("0xABC"));
    // A failed exchange brought nothing: no reply, no counts.
    frame.RxData = QStringLiteral("0123456789ABCDEF");
    frame.ErrTimeout = false;
    frame.ErrComm = TransactTimeout;
    // With ErrComm set, the reply column is empty too, and the error text carries the code.
    QCOMPARE(SuperFastLine(4, frame, 12, SuperFastErrorText(frame)),
             QStringLiteral("4;;;;COMMUNICATION ERROR (%1);").arg(TransactTimeout).toLatin1());
  }

  // The time column reads as Qt's general format with 15 significant digits writes it.
  void superFastTimeAsQtWritesIt_data() {
    QTest::addColumn<double>("ms");
    // The values include some that Qt writes in exponent form, such as 0.000012345 and 2.5e15, and
    // some with more than 15 significant digits.
    for (const double ms :
         {0.0, 0.000012345, 0.0001, 0.00012345678901234567, 0.25, 1.0 / 3, 999.9999999999999, 1234.5678,
          200000.0, 1048576.0, 9999999.123456789, 123456789012.5, 2.5e15})
      QTest::newRow(qPrintable(QString::number(ms, 'g', 17))) << ms;
  }
  void superFastTimeAsQtWritesIt() {
    QFETCH(double, ms);
    TEncoderPosition frame;
    // The extra "," argument sets the decimal separator directly, so the expectation only swaps
    // '.' for ','.
    QCOMPARE(SuperFastLine(ms, frame, 12, QString(), ",").split(';').at(0),
             QString::number(ms, 'g', 15).replace('.', ',').toLatin1());
  }

  void markerLines_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("family3");
    QTest::addColumn<QString>("line");
    // A marker puts its text in the Error column with ';' turned into ',', so the text stays one
    // column. In Fast the time is followed by three empty columns.
    QTest::newRow("Fast") << int(TRecordingMode::Fast) << false << "77;;;;INTERFACE LOST, AGAIN;";
    // In Detail the text is the fourth column, followed by two empty status columns.
    QTest::newRow("Detail") << int(TRecordingMode::Detail) << false << "77;;;INTERFACE LOST, AGAIN;;;";
    QTest::newRow("Debug, family 3") << int(TRecordingMode::Debug) << true
                                     << "77;;;;INTERFACE LOST, AGAIN;" + QString(9 + 2, ';');
  }
  void markerLines() {
    QFETCH(int, mode);
    QFETCH(bool, family3);
    const QString line =
        RecordingMarkerLine(TRecordingMode(mode), 77, QStringLiteral("INTERFACE LOST; AGAIN"), family3, 2);
    QTEST(line, "line");
    // As many columns as the header has.
    QCOMPARE(line.count(';'), RecordingHeader(TRecordingMode(mode), family3, 2).count(';'));
  }

  void superFastErrorTexts() {
    TEncoderPosition frame;
    // A default frame gives empty text.
    QCOMPARE(SuperFastErrorText(frame), QString());
    frame.ErrBit = frame.WarnBit = frame.ErrCRC = true;
    // The three flag texts are joined, each followed by a space.
    QCOMPARE(SuperFastErrorText(frame), QStringLiteral("Error bit Warning bit CRC error "));
    frame.ErrTimeout = true;
    // A timeout replaces the flag texts.
    QCOMPARE(SuperFastErrorText(frame), QStringLiteral("ENCODER TIMEOUT ERROR"));
    frame.ErrComm = -106;
    // A communication error overrides even the timeout, with its code in parentheses.
    QCOMPARE(SuperFastErrorText(frame), QStringLiteral("COMMUNICATION ERROR (-106)"));
  }

  void frameRate() {
    // 1000 samples in 500 ms give 2000 Hz.
    QCOMPARE(FrameRateHz(1000, 500), qint64(2000));
    QCOMPARE(FrameRateHz(1, 0.4), qint64(2500));  // fractional milliseconds count
    QCOMPARE(FrameRateHz(5, 2000), qint64(2));    // 2.5 rounds to even
    // A time of 0 gives 0 Hz rather than a division by zero.
    QCOMPARE(FrameRateHz(1, 0), qint64(0));
    QCOMPARE(FrameRateHz(0, 0), qint64(0));
    QCOMPARE(SuperFastFinishedText(1, 0), QStringLiteral("FINISHED. Number of samples: 1. Frame rate: 0 Hz"));
    // 20000 samples in 1000.25 ms give 19995.0012 Hz, rounded to 19995.
    QCOMPARE(SuperFastFinishedText(20000, 1000.25),
             QStringLiteral("FINISHED. Number of samples: 20000. Frame rate: 19995 Hz"));
    // A reason as third argument switches the text to "STOPPED EARLY" and puts the reason before
    // the counts.
    QCOMPARE(
        SuperFastFinishedText(7, 1000, QStringLiteral("the file could not be written (File too large)")),
        QStringLiteral("STOPPED EARLY: the file could not be written (File too large). Number of samples: 7. "
                       "Frame rate: 7 Hz"));
    // 20001 ms with 2 decimals give "20.00"; 1234567 ms with 1 decimal give "1,234.6", with a
    // separator.
    QCOMPARE(ElapsedSecondsText(20001, 2), QStringLiteral("20.00 seconds"));
    QCOMPARE(ElapsedSecondsText(1234567, 1), QStringLiteral("1,234.6 seconds"));
  }

  // The test creates each returned file itself. Numbering starts at _2 and goes before the
  // extension.
  void freeNamesNeverOverwrite() {
    QTemporaryDir dir;
    const QString name = QStringLiteral("POSITION_QD_1_20240305071809.csv");
    QCOMPARE(FreeRecordingPath(dir.path(), name), dir.filePath(name));
    QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    QCOMPARE(FreeRecordingPath(dir.path(), name), dir.filePath("POSITION_QD_1_20240305071809_2.csv"));
    QFile(dir.filePath("POSITION_QD_1_20240305071809_2.csv")).open(QIODevice::WriteOnly);
    QCOMPARE(FreeRecordingPath(dir.path(), name), dir.filePath("POSITION_QD_1_20240305071809_3.csv"));
  }

  void folderFallsBackToDocuments() {
    QTemporaryDir program, documents;
    // A writable program folder is used as is, and no fallback folder is made in the documents
    // folder.
    QCOMPARE(RecordingFolder(program.path(), documents.path()).Path, program.path());
    QVERIFY(!QDir(documents.filePath("Lumivatra")).exists());

    const QString protectedFolder = WriteProtectedFolder(program);
    // With the program folder closed to writing, the fallback subfolder is created in the
    // documents folder and no error is given.
    const TRecordingFolder fallback = RecordingFolder(protectedFolder, documents.path());
    QCOMPARE(fallback.Path, documents.filePath("Lumivatra"));
    QCOMPARE(fallback.Error, QString());
    QVERIFY(QDir(documents.filePath("Lumivatra")).exists());
    // Restoring write permission lets QTemporaryDir delete the folder.
    QFile::setPermissions(program.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  // Neither folder takes a file: both are named with the system's own reason.
  void noFolderTakesFiles() {
    QTemporaryDir program, documents;
    const QString protectedFolder = WriteProtectedFolder(program);
    // "Documents" that is a file: no folder can be made in it.
    const QString notAFolder = documents.filePath("Documents");
    // A plain file stands where the documents folder should be.
    QVERIFY(QFile(notAFolder).open(QIODevice::WriteOnly));
    const TRecordingFolder none = RecordingFolder(protectedFolder, notAFolder);
    // The error names both paths, each with the system's reason in parentheses. QVERIFY2 prints
    // the whole error if the check fails.
    QVERIFY2(none.Error.contains(protectedFolder + " (") &&
                 none.Error.contains(notAFolder + "/Lumivatra (Not a directory)"),
             qPrintable(none.Error));
    QFile::setPermissions(program.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  void fileLinesEndInCrLf() {
    QTemporaryDir dir;
    TRecordingFile file;
    // create writes the header line at once.
    QVERIFY(file.create(dir.filePath("r.csv"), QStringLiteral("Time(ms);RX;MT;ST;Error;")));
    QVERIFY(file.writeLine(QStringLiteral("1;A;;2;;")));
    file.close();
    QVERIFY(!file.isOpen());
    // Every line, the header included, ends in CR LF.
    QCOMPARE(FileBytes(dir.filePath("r.csv")), QByteArray("Time(ms);RX;MT;ST;Error;\r\n1;A;;2;;\r\n"));
  }

  // A line that no later line follows still reaches the file within a second.
  void linesReachTheFileWithinASecond() {
    QTemporaryDir dir;
    TRecordingFile file;
    QVERIFY(file.create(dir.filePath("r.csv"), QStringLiteral("H;")));
    // The header is already in the file right after create.
    QCOMPARE(FileBytes(dir.filePath("r.csv")), QByteArray("H;\r\n"));
    QVERIFY(file.writeLine(QStringLiteral("1;")));
    // QTRY polls the file until the line appears, and gives up after FlushIntervalMs plus a 500 ms
    // margin.
    QTRY_COMPARE_WITH_TIMEOUT(FileBytes(dir.filePath("r.csv")), QByteArray("H;\r\n1;\r\n"),
                              TRecordingFile::FlushIntervalMs + 500);
  }

  void fullDiskIsReported() {
    // /dev/full opens but fails every write; the test is skipped where that device is missing.
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full");
    TRecordingFile file;
    // create fails because the header cannot be written, and it leaves the file closed with a
    // reason.
    QVERIFY(!file.create(QStringLiteral("/dev/full"), QStringLiteral("H;")));
    QVERIFY(!file.errorString().isEmpty());
    QVERIFY(!file.isOpen());
  }

  // The disk fills up half-way through the lines gathered since the last flush: the
  // system's reason, not "Unknown error".
  void fileFillingUpKeepsTheReason() {
    QTemporaryDir dir;
    TRecordingFile file;
    QVERIFY(file.create(dir.filePath("r.csv"), QStringLiteral("H;")));
    // While limit is in scope, the test expects the file to stop at exactly 100 bytes.
    const TFileSizeLimit limit(100);
    for (int line = 0; line < 20; ++line) QVERIFY(file.writeLine(QStringLiteral("1234567890;")));
    // close returns false because the gathered lines could not all be written.
    QVERIFY(!file.close());
    QCOMPARE(file.errorString(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(FileBytes(dir.filePath("r.csv")).size(), 100);
  }

  void fileThatCannotBeCreated() {
    TRecordingFile file;
    // The parent folder does not exist.
    QVERIFY(!file.create(QStringLiteral("/nonexistent/folder/r.csv"), QStringLiteral("H;")));
    QVERIFY(!file.errorString().isEmpty());
    QVERIFY(!file.isOpen());
    // After a failed create, writeLine refuses as well.
    QVERIFY(!file.writeLine(QStringLiteral("1;")));
  }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, whose events are processed while QTRY waits.
QTEST_GUILESS_MAIN(TestRecordingFormat)
#include "tst_recordingformat.moc"
