// Measurement recording against the simulator: each loop mode's file, the Debug mode
// with a locked bank and with another family's encoder, the duration end, the
// super-fast mode's refusals and failures, files that cannot be created or written,
// the interface lost and another encoder found, closing the window, and a recording
// whose process is killed.
//
// Run with --record-until-killed FOLDER, the program records in Fast mode into
// FOLDER until it is killed (the child of killedRecordingKeepsOlderLines).

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocale>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

#include "FormInternals.h"
#include "SimulatedWindow.h"
#include "link/U380_BiSS_bidirectional.h"
#include "logic/FileSizeLimit.h"
#include "logic/monitor/RecordingFile.h"
#include "logic/monitor/RecordingFormat.h"
#include "record/RecordTypes.h"

namespace {

const char RecordUntilKilled[] = "--record-until-killed";

quint32 MillisecondTick() { return static_cast<quint32>(QDeadlineTimer::current().deadline()); }

// A killed process leaves the lock file of its serial port behind, among the other
// programs' locks. A lock whose process is gone is taken over and released, which
// removes it; a live program's lock stays.
void RemoveStaleLocks(const QString &portFolder) {
  const QString prefix = QStringLiteral("LCK..") + QString(portFolder).replace(QChar('/'), QChar('_'));
  for (const char *directory : {"/var/lock", "/run/lock", "/var/spool/locks", "/tmp", "/var/tmp"}) {
    const QDir locks(QString::fromLatin1(directory));
    for (const QString &name : locks.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::System)) {
      QLockFile lock(locks.filePath(name));
      if (lock.tryLock(0)) lock.unlock();
    }
  }
}

QStringList RecordingLines(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// An identified encoder whose recordings go to a folder of their own.
struct TRecordingRig : TSimulatedWindow {
  explicit TRecordingRig(const std::string &profile, const sim::Faults &faults = {})
      : TSimulatedWindow(profile, faults) {
    TFormInternals(window).RecordingDirectory() = folder.path();
  }
  bool open() { return identify(); }
  // Checks or clears a box as the user does; its handler runs.
  void setBox(QCheckBox *box, bool checked) {
    box->setChecked(checked);
    window.LoopTimer->stop();
  }
  QString file() const { return window.mmShranjujIme->toPlainText(); }
  QStringList lines() const { return RecordingLines(file()); }

  QTemporaryDir folder;
  TMessageCatcher messages;
};

}  // namespace

class TestRecording : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void loopModeFiles_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("mode");
    QTest::newRow("Fast") << "cbShranjujMeritvePos"
                          << "POSITION_" << int(TRecordingMode::Fast);
    QTest::newRow("Detail") << "cbShranjujMeritveDetail"
                            << "POSITION_D_" << int(TRecordingMode::Detail);
    QTest::newRow("Debug") << "cbShranjujMeritveDebug"
                           << "TEST_" << int(TRecordingMode::Debug);
  }
  void loopModeFiles() {
    QFETCH(QString, box);
    QFETCH(QString, prefix);
    QFETCH(int, mode);
    TRecordingRig rig("nivux");
    QVERIFY(rig.open());
    TMainForm &form = rig.window;
    auto *recordingBox = form.findChild<QCheckBox *>(box);
    rig.setBox(recordingBox, true);
    for (QCheckBox *other : {form.cbShranjujMeritveDebug, form.cbShranjujMeritvePos,
                             form.cbShranjujMeritveDetail, form.cbShranjujMeritvePosFAST})
      QCOMPARE(other->isEnabled(), other == recordingBox);
    const QString name = QFileInfo(rig.file()).fileName();
    QVERIFY2(name.startsWith(prefix + EncoderSignature.KVT_PartNumber + "_"), qPrintable(name));
    QCOMPARE(QFileInfo(rig.file()).absolutePath(), QDir(rig.folder.path()).absolutePath());
    rig.tick();
    QCOMPARE(form.lblStatus->text(), QStringLiteral("Comm OK"));
    QVERIFY(form.lblShraniElapsedTimeMs->text().endsWith(" seconds"));
    rig.setBox(recordingBox, false);
    QVERIFY(form.lblShraniElapsedTimeMs->text().endsWith("  FINISHED."));
    QVERIFY(form.cbShranjujMeritvePosFAST->isEnabled());

    const QStringList lines = rig.lines();
    QCOMPARE(lines.size(), 2);
    const QString header = RecordingHeader(TRecordingMode(mode), false, 53);
    QCOMPARE(lines[0], header);
    const QStringList fields = lines[1].split(';');
    QCOMPARE(fields.size(), header.count(';') + 1);
    bool isNumber = false;
    fields[0].toUInt(&isNumber);
    QVERIFY(isNumber);
    const bool withRx = TRecordingMode(mode) != TRecordingMode::Detail;
    if (withRx) QCOMPARE(fields[1], form.lblPosRX->text());
    QCOMPARE(fields[withRx ? 2 : 1], form.lblPosMT->text());
    QCOMPARE(fields[withRx ? 3 : 2], form.lblPosST->text());
    if (TRecordingMode(mode) == TRecordingMode::Detail) {
      QCOMPARE(fields[4], form.pnlNivUXstatus->text());
      QCOMPARE(fields[5], form.pnlNivUXsignalLvl->text());
    }
    if (TRecordingMode(mode) == TRecordingMode::Debug) {
      QCOMPARE(fields[5], form.pnlNivUXstatus->text());
      QVERIFY(fields[6].startsWith("BiSS errors "));
      QCOMPARE(fields[6], form.lblRXe->text());
      QCOMPARE(fields[9].size(), 7);  // first code word, code length 7
      QCOMPARE(fields[11], QString::number(TFormInternals(form).DebugView().NivUXdbg_ResetCnt));
      QCOMPARE(fields[14], QString::number(TFormInternals(form).DebugView().NivUXdbg_MIS[0]));
    }
  }

  // The Debug recording unlocks the debug banks; a bank locked again by a supply cycle
  // gives lines without debug data, not the last values again.
  void debugColumnsOnlyWithFreshData() {
    TRecordingRig rig("nivux");
    QVERIFY(rig.open());
    TMainForm &form = rig.window;
    rig.setBox(form.cbShranjujMeritveDebug, true);
    bool unlocked = false;
    rig.setModel([&](sim::Model &m) { unlocked = m.debugUnlocked(); });
    QVERIFY(unlocked);
    rig.tick();
    rig.setModel([](sim::Model &m) {
      m.setBootDelayMs(0);
      m.setSupply(false);
      m.setSupply(true);
    });
    rig.tick();
    QCOMPARE(form.lblStatus->text(), QStringLiteral("Comm OK"));
    rig.setBox(form.cbShranjujMeritveDebug, false);

    const QStringList lines = rig.lines();
    QCOMPARE(lines.size(), 3);
    const QStringList fresh = lines[1].split(';');
    const QStringList stale = lines[2].split(';');
    QCOMPARE(stale.size(), fresh.size());
    QVERIFY(!fresh[9].isEmpty());
    for (int column = 9; column < stale.size(); ++column)
      QVERIFY2(stale[column].isEmpty(), qPrintable(lines[2]));
  }

  // Another maker's key and command would mean something else to a Dravo encoder.
  void debugRecordingOfAnotherFamilySendsNoUnlock() {
    TRecordingRig rig("dravo");
    QVERIFY(rig.open());
    rig.server.clearExchangeLog();
    rig.setBox(rig.window.cbShranjujMeritveDebug, true);
    QCOMPARE(rig.messages.texts.size(), 1);
    QVERIFY(rig.messages.texts[0].contains("no sensor debug data"));
    for (const std::string &line : rig.server.exchangeLog())
      QVERIFY2(line.rfind("TX:W", 0) != 0, line.c_str());
    rig.tick();
    rig.setBox(rig.window.cbShranjujMeritveDebug, false);

    const QStringList lines = rig.lines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], RecordingHeader(TRecordingMode::Debug, false, 53));
    const QStringList fields = lines[1].split(';');
    QCOMPARE(fields.size(), lines[0].count(';') + 1);
    for (int column = 9; column < fields.size(); ++column) QVERIFY(fields[column].isEmpty());
  }

  // Duration 1 s: the first tick after it writes the last line and ends the recording.
  void durationEndsTheRecording() {
    TRecordingRig rig("nivux");
    QVERIFY(rig.open());
    TMainForm &form = rig.window;
    form.seCasShranjevanja->setValue(1);
    rig.setBox(form.cbShranjujMeritvePos, true);
    rig.tick();
    QVERIFY(form.cbShranjujMeritvePos->isChecked());
    TFormInternals(form).ShraniStartTick() = MillisecondTick() - 1001;
    rig.tick();
    QVERIFY(!form.cbShranjujMeritvePos->isChecked());
    QVERIFY(!TFormInternals(form).ShraniFajl()->isOpen());
    QVERIFY2(form.lblShraniElapsedTimeMs->text().endsWith(" seconds  FINISHED."),
             qPrintable(form.lblShraniElapsedTimeMs->text()));
    const QStringList lines = rig.lines();
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[2].section(';', 0, 0).toUInt() > 1000);
    rig.tick();
    QCOMPARE(rig.lines().size(), 3);

    // A recording ended before its first line reports its own end, not the last one's again.
    rig.setBox(form.cbShranjujMeritvePos, true);
    rig.setBox(form.cbShranjujMeritvePos, false);
    QCOMPARE(form.lblShraniElapsedTimeMs->text(), QStringLiteral("0.00 seconds  FINISHED."));
  }

  void superFastWithoutDuration() {
    TRecordingRig rig("nivux");
    QVERIFY(rig.open());
    TMainForm &form = rig.window;
    form.seCasShranjevanja->setValue(0);
    form.cbShranjujMeritvePosFAST->setChecked(true);
    QCOMPARE(rig.messages.texts, QStringList{"Recording time for super-fast recording is not set!"});
    QCOMPARE(rig.lines(), QStringList{RecordingHeader(TRecordingMode::SuperFast)});
    QVERIFY(form.cbShranjujMeritvePosFAST->isChecked());
    QVERIFY(!form.LoopTimer->isActive());
    // Refused, it still holds the other recordings off until it is cleared.
    const std::initializer_list<QCheckBox *> others{form.cbShranjujMeritveDebug, form.cbShranjujMeritvePos,
                                                    form.cbShranjujMeritveDetail};
    for (QCheckBox *other : others) QVERIFY(!other->isEnabled());
    form.cbShranjujMeritvePosFAST->setChecked(false);
    QVERIFY(form.LoopTimer->isActive());
    for (QCheckBox *other : others) QVERIFY(other->isEnabled());
  }

  void superFastWithoutEncoder() {
    TRecordingRig rig("nivux");
    QVERIFY(rig.open());
    rig.setModel([](sim::Model &m) { m.setEncoderPresent(false); });
    TMainForm &form = rig.window;
    form.seCasShranjevanja->setValue(5);
    form.cbShranjujMeritvePosFAST->setChecked(true);

    QVERIFY(form.lblShraniElapsedTimeMs->text().startsWith("FINISHED. Number of samples: 1. Frame rate: "));
    QVERIFY(!form.cbShranjujMeritvePosFAST->isChecked());
    QVERIFY(form.LoopTimer->isActive());
    QVERIFY(!form.EncoderConnected);
    QCOMPARE(form.lblPosUnit->text(), QStringLiteral("ENCODER DISCONNECTED"));
    const QStringList lines = rig.lines();
    QCOMPARE(lines.size(), 2);
    const QStringList fields = lines[1].split(';');
    QCOMPARE(fields.size(), 6);
    QCOMPARE(fields[1], QStringLiteral("0xTIMEOUT"));
    QCOMPARE(fields[4], QStringLiteral("ENCODER TIMEOUT ERROR"));
  }

  // A single-turn encoder after a multiturn one: MT is 0, not the earlier count.
  void superFastOfASingleTurnEncoder() {
    TRecordingRig rig("nivux-st");
    QVERIFY(rig.open());
    QCOMPARE(MultiturnBits, quint8(0));
    EncoderPosition.MT_value = 77;
    TMainForm &form = rig.window;
    form.seCasShranjevanja->setValue(1);
    form.cbShranjujMeritvePosFAST->setChecked(true);

    const QStringList lines = rig.lines();
    QVERIFY(lines.size() > 10);
    double previous = -1;
    for (const QString &line : lines.mid(1)) {
      const QStringList fields = line.split(';');
      QCOMPARE(fields.size(), 6);
      QCOMPARE(fields[2], QStringLiteral("0"));
      QVERIFY(fields[1].startsWith("0x"));
      QCOMPARE(fields[4], QString());
      const double time = fields[0].toDouble();
      QVERIFY(time >= previous);
      previous = time;
    }
    QVERIFY(previous > 900);  // the last sample starts within the second
    QVERIFY(form.lblShraniElapsedTimeMs->text().startsWith(
        QStringLiteral("FINISHED. Number of samples: %1. Frame rate: ").arg(lines.size() - 1)));
  }

  void fileThatCannotBeCreated() {
    TRecordingRig rig("nivux");
    QVERIFY(rig.open());
    TFormInternals(rig.window).RecordingDirectory() = QStringLiteral("/nonexistent/lumivatra");
    rig.window.cbShranjujMeritvePos->setChecked(true);
    QCOMPARE(rig.messages.texts.size(), 1);
    QVERIFY(
        rig.messages.texts[0].startsWith("The recording file cannot be created:\n/nonexistent/lumivatra/"));
    QVERIFY(!rig.window.cbShranjujMeritvePos->isChecked());
    QVERIFY(rig.window.cbShranjujMeritveDetail->isEnabled());
    QVERIFY(rig.window.LoopTimer->isActive());
    QVERIFY(!rig.window.lblShraniElapsedTimeMs->text().contains("FINISHED"));
  }

  // The disk fills up during a loop recording: the system's reason, and the recording
  // said to have stopped early, not to have finished.
  void fullDiskStopsTheRecordingEarly() {
    TRecordingRig rig("nivux");
    QVERIFY(rig.open());
    TMainForm &form = rig.window;
    rig.setBox(form.cbShranjujMeritvePos, true);
    rig.tick();
    {
      // Room for part of the next lines.
      const TFileSizeLimit limit(QFileInfo(rig.file()).size() + 5);
      QTest::qWait(TRecordingFile::FlushIntervalMs + 100);
      rig.tick();
      rig.tick();
    }
    QVERIFY(!form.cbShranjujMeritvePos->isChecked());
    QVERIFY(!TFormInternals(form).ShraniFajl()->isOpen());
    const QString label = form.lblShraniElapsedTimeMs->text();
    const QRegularExpression stopped(
        R"(^\d+\.\d\d seconds  STOPPED EARLY: the file could not be written \(File too large\)\.$)");
    QVERIFY2(stopped.match(label).hasMatch(), qPrintable(label));
    QCOMPARE(rig.messages.texts.size(), 1);
    QVERIFY2(rig.messages.texts[0].startsWith("The recording stopped early, after ") &&
                 rig.messages.texts[0].endsWith("(File too large).\n" + rig.file()),
             qPrintable(rig.messages.texts[0]));
    QVERIFY(form.cbShranjujMeritveDetail->isEnabled());
  }

  // The interface goes and comes back with the same encoder: the recording goes on,
  // and one line marks the gap.
  void lostInterfaceIsMarked() {
    TRecordingRig rig("nivux");
    QVERIFY(rig.open());
    TMainForm &form = rig.window;
    rig.setBox(form.cbShranjujMeritveDetail, true);
    rig.tick();
    rig.server.unplug();
    rig.tick();
    form.initTimerTimer();
    QVERIFY(rig.server.replug());
    QVERIFY(rig.identify());
    rig.tick();

    QVERIFY(form.cbShranjujMeritveDetail->isChecked());
    rig.setBox(form.cbShranjujMeritveDetail, false);
    const QStringList lines = rig.lines();
    QCOMPARE(lines.size(), 5);
    QVERIFY2(QRegularExpression(R"(^\d+;;;INTERFACE LOST;;;$)").match(lines[2]).hasMatch(),
             qPrintable(lines[2]));
    QCOMPARE(lines[4].section(';', 2, 2), form.lblPosST->text());
  }

  // Another encoder identified on the same line ends the recording of the first.
  void anotherEncoderEndsTheRecording() {
    TRecordingRig rig("nivux");
    QVERIFY(rig.open());
    TMainForm &form = rig.window;
    rig.setBox(form.cbShranjujMeritvePos, true);
    rig.tick();
    rig.replaceEncoder();
    form.EncoderConnected = false;  // a lost reply: the next tick identifies the encoder again
    rig.tick();

    QVERIFY(!form.cbShranjujMeritvePos->isChecked());
    const QStringList lines = rig.lines();
    QCOMPARE(lines.size(), 3);
    const QString found =
        "QD049-R06-MT12-ST19 7K3M2Q BiSS serial number " + BissSerialText(EncoderSignature.SerialNumber);
    QCOMPARE(lines[2].section(';', 1), ";;;ANOTHER ENCODER IDENTIFIED (" + found + "). RECORDING ENDED;");
    const QString label = form.lblShraniElapsedTimeMs->text();
    QVERIFY2(label.contains("  STOPPED EARLY: another encoder was identified (" + found), qPrintable(label));
    QCOMPARE(rig.messages.texts.size(), 1);
    rig.tick();
    QCOMPARE(rig.lines().size(), 3);
  }

  void closingTheWindowCompletesTheFile() {
    TRecordingRig rig("nivux");
    QVERIFY(rig.open());
    rig.setBox(rig.window.cbShranjujMeritveDetail, true);
    rig.tick();
    rig.tick();
    rig.window.close();
    QVERIFY(!TFormInternals(rig.window).ShraniFajl()->isOpen());
    QCOMPARE(rig.lines().size(), 3);
  }

  void maxUpdateRate() {
    TRecordingRig rig("nivux");
    QVERIFY(rig.open());
    TMainForm &form = rig.window;
    form.btn2->click();
    QCOMPARE(form.seFrequency->value(), 2);
    QCOMPARE(form.seFrekvencaBranja->value(), 1);
    QCOMPARE(form.LoopTimer->interval(), 1);
    form.seFrekvencaBranja->setValue(250);
    QCOMPARE(form.LoopTimer->interval(), 250);
  }

  // Every line older than a second is on the disk when the process dies.
  void killedRecordingKeepsOlderLines() {
    QTemporaryDir folder;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child's own temporary folder (its simulator's link) goes into this one, since
    // a killed process removes nothing.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), folder.path());
    child.setProcessEnvironment(environment);
    // The folder's test program runs this file's test again, as the recording child.
    child.start(QCoreApplication::applicationFilePath(),
                {QFileInfo(QStringLiteral(__FILE__)).baseName(), RecordUntilKilled, folder.path()});
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForReadyRead(20000));
    const QStringList started = QString::fromLatin1(child.readLine()).trimmed().split(' ');
    QCOMPARE(started.size(), 3);
    QCOMPARE(started[0], QStringLiteral("recording"));
    const quint32 startTick = started[1].toUInt();
    const QString path = started[2];
    QTest::qWait(3000);
    child.kill();
    const quint32 killedAt = MillisecondTick() - startTick;
    QVERIFY(child.waitForFinished());
    RemoveStaleLocks(folder.path());

    const QStringList lines = RecordingLines(path);
    QVERIFY(lines.size() > 1);
    QCOMPARE(lines[0], RecordingHeader(TRecordingMode::Fast));
    const quint32 last = lines.last().section(';', 0, 0).toUInt();
    // A tick every 20 ms; a loaded machine may run the flush somewhat late.
    constexpr quint32 Slack = 500;
    QVERIFY2(last + TRecordingFile::FlushIntervalMs + Slack >= killedAt,
             qPrintable(QStringLiteral("last line at %1 ms, killed at %2 ms").arg(last).arg(killedAt)));
  }
};

namespace {

// The child: a Fast recording every 20 ms, until it is killed.
int RecordUntilKilledMain(int argc, char *argv[]) {
  QApplication app(argc, argv);
  TSimulatedWindow rig("nivux");
  if (!rig.identify()) return 1;
  TFormInternals(rig.window).RecordingDirectory() = QString::fromLocal8Bit(argv[2]);
  rig.window.seFrekvencaBranja->setValue(20);
  rig.window.cbShranjujMeritvePos->setChecked(true);
  if (!rig.window.cbShranjujMeritvePos->isChecked()) return 1;
  std::printf("recording %u %s\n", TFormInternals(rig.window).ShraniStartTick(),
              qPrintable(rig.window.mmShranjujIme->toPlainText()));
  std::fflush(stdout);
  return app.exec();
}

}  // namespace

static int RecordingTestMain(int argc, char *argv[]) {
  if (argc == 3 && qstrcmp(argv[1], RecordUntilKilled) == 0) return RecordUntilKilledMain(argc, argv);
  QApplication app(argc, argv);
  TestRecording test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

static const bool RecordingTestRegistered = TestRegistry::Add(__FILE__, &RecordingTestMain);

#include "tst_recording.moc"
