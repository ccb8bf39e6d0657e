// The "Calibration" page against the simulator: a start that the encoder finishes, one
// that the time limit ends, edits refused before anything is written, and the live
// status of each family with its lamps, results and report.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "FormInternals.h"
#include "SimulatedWindow.h"
#include "logic/Colors.h"
#include "operations/SimInspection.h"
#include "record/RecordQuery.h"
#include "record/RecordStore.h"

namespace {

// Builds simulator options for an encoder whose self-calibration lasts the given number of seconds
// and ends with the given outcome. The eccentricity of 20 µm at 300 deg and the radial shift of
// -10 µm are the values the result text of a successful run reports.
sim::Options Calibrating(const std::string &profile, double seconds,
                         sim::SelfCalOutcome outcome = sim::SelfCalOutcome::Success) {
  sim::Options options{.profile = profile};
  options.selfCalibration = {.seconds = seconds,
                             .outcome = outcome,
                             .userErrorMap = false,
                             .eccentricityUm = 20,
                             .eccentricityAngleDeg = 300,
                             .radialShiftUm = -10};
  return options;
}

// Identifies the encoder and brings the Calibration page forward. The loop timer is then stopped,
// so the page is not polled on its own between a test's steps. Tests that need the polling start
// the timer again or call sim.tick().
void OpenCalibration(TSimulatedWindow &sim) {
  QVERIFY(sim.identify());
  sim.window.Page->setCurrentWidget(sim.window.tabCalibration);
  sim.window.LoopTimer->stop();
}

// The status lamps that are not grey, by caption.
QStringList LitLamps(const TMainForm &w) {
  // Collects the captions of every panel under the status group box whose colour is not grey. The
  // list is sorted, so comparisons do not depend on the order of the panels in the layout.
  QStringList lit;
  for (const TPanel *lamp : w.GroupBox4->findChildren<TPanel *>())
    if (lamp->color() != Colors::Grey) lit << lamp->text();
  lit.sort();
  return lit;
}

}  // namespace

class TestCalibrationPage : public QObject {
  Q_OBJECT

 private slots:
  // A fixed US English default locale makes numbers in the expected texts, such as "±0.062°", come
  // out with a dot as the decimal point.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void aStartTheEncoderFinishes() {
    TSimulatedWindow sim(Calibrating("nivux", 0.4));
    OpenCalibration(sim);
    TMainForm &w = sim.window;
    // The timeout edit starts at 10 seconds. The later tests that leave it alone expect "Timeout -
    // 10 seconds expired".
    QCOMPARE(w.edACAL_timeout->text(), QStringLiteral("10"));
    w.edACAL_arc->setText(QStringLiteral("270"));
    w.edACAL_timeout->setText(QStringLiteral("3"));
    w.LoopTimer->start();
    // The simulated calibration lasts 0.4 s, well inside the 3-second limit, so the click returns
    // with the procedure finished.
    w.btnAC_StartCal->click();

    // The arc typed into the edit has reached the encoder: the two-byte field at 0x19 of bank 0
    // holds 270.
    QCOMPARE(EncoderField(sim.server, 0, 0x19, 2), quint64(270));
    QCOMPARE(w.pnlAselfCalTimeout->text(), QStringLiteral("Timeout - 3 seconds expired"));
    // With a limit of 3 seconds the progress bar's maximum is 30.
    QCOMPARE(w.progBarCal->maximum(), 30);
    QVERIFY(w.lblStatus->text().startsWith(QLatin1String("Comm OK")));
    QCOMPARE(w.edACAL_arc->text(), QStringLiteral("270"));  // read back after the wait
    QVERIFY(w.btnAC_StartCal->isEnabled());
    QVERIFY(w.Page->isEnabled());
    QVERIFY(w.LoopTimer->isActive());

    // The lamps and the result text change only on the tick after the start, not during the click.
    sim.tick();
    QCOMPARE(LitLamps(w), (QStringList{"Calibration successfull", "Procedure finished"}));
    QCOMPARE(w.pnlAselfCalFinished->color(), Colors::Green);
    QCOMPARE(w.pnlAselfCalSucessfull->color(), Colors::Lime);
    // The bar stands at its maximum of 30 once the procedure has finished successfully.
    QCOMPARE(w.progBarCal->value(), 30);
    QCOMPARE(w.lblAselfCalResult->text(),
             QStringLiteral("Counter: 1\r\nRing eccentricity: 20 µm\r\nEccentricity angle: 300 deg\r\n"
                            "Readhead radial shift: -10 µm\r\nEst. accuracy before calib.: ±0.062°\r\n"
                            "Est. accuracy after calib.: ±0.010°"));

    w.btnCopySelfCalResults->click();
    // The copied report is a header with part number, firmware, serial number, the status word and
    // the lit lamps' captions, followed by the same result text the page shows.
    QCOMPARE(
        QApplication::clipboard()->text(),
        QStringLiteral("Part number: QD049-R06-MT12-ST19\r\nFW version: %1\r\nSerial number: %2\r\n"
                       "Self-cal status: 0x00000000\r\nProcedure finished\r\nCalibration successfull\r\n")
                .arg(EncoderSignature.KVT_FWverStr, EncoderSignature.KVT_Serial) +
            w.lblAselfCalResult->text());
  }

  // The limit ends the wait while the encoder still calibrates: the page says so and
  // lights its Timeout lamp, the readout calls the encoder busy, not lost, and the
  // parameters stay for the next start, also when the encoder is identified again.
  void theTimeLimitEndsTheWait() {
    // A 30-second calibration against a 1-second limit, so the wait can only end through the
    // limit.
    TSimulatedWindow sim(Calibrating("nivux", 30));
    OpenCalibration(sim);
    TMainForm &w = sim.window;
    w.edACAL_arc->setText(QStringLiteral("270"));
    w.edACAL_timeout->setText(QStringLiteral("1"));
    TMessageCatcher catcher;
    QElapsedTimer elapsed;
    elapsed.start();
    w.btnAC_StartCal->click();
    // The click blocks for at least the whole limit. It returns well before the encoder's 30
    // seconds, which the upper bound of 5000 ms checks.
    QVERIFY(elapsed.elapsed() >= 1050);
    QVERIFY(elapsed.elapsed() < 5000);
    QCOMPARE(
        catcher.texts,
        QStringList{"Self-calibration did not finish within 1 s; the encoder may still be calibrating."});
    QCOMPARE(LitLamps(w), QStringList{"Timeout - 1 seconds expired"});
    QCOMPARE(w.pnlAselfCalTimeout->color(), Colors::Red);
    QVERIFY(w.btnAC_StartCal->isEnabled());

    // Still busy: the live status changes nothing, and the encoder is not called lost.
    ReplyTimeoutMs = 100;
    for (int tick = 0; tick < 3; ++tick) sim.tick();
    QCOMPARE(w.lblPosUnit->text(), QStringLiteral("ENCODER BUSY (SELF-CALIBRATION)"));
    QCOMPARE(w.pnlAselfCalTimeout->color(), Colors::Red);

    // Done at last: the same encoder is identified again and keeps the parameters.
    sim.setModel([](sim::Model &m) { m.setClock([] { return 1e6; }); });
    // The first tick identifies the encoder again. The second reads the page, and the position
    // unit is back to degrees.
    sim.tick();
    QVERIFY(w.EncoderConnected);
    sim.tick();
    QCOMPARE(w.edACAL_arc->text(), QStringLiteral("270"));
    QCOMPARE(w.edACAL_timeout->text(), QStringLiteral("1"));
    QVERIFY(w.lblPosUnit->text().endsWith(QLatin1String(" deg")));
  }

  // Cancel (here Esc) ends the wait at once, and says that the procedure goes on; a
  // lost interface ends it at once too, and is reported as such.
  void theWaitEndsEarly_data() {
    // Each row says whether the interface is unplugged during the wait, how the shown message
    // begins, and the outcome written to the production record.
    QTest::addColumn<bool>("unplug");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("outcome");  // the production record's
    QTest::newRow("Esc") << false
                         << "The wait for the self-calibration was ended. The encoder's procedure is not"
                         << "cancelled";
    QTest::newRow("interface lost") << true << "The interface was lost while waiting for the self-calibration"
                                    << "failed";
  }
  void theWaitEndsEarly() {
    QFETCH(bool, unplug);
    QFETCH(QString, message);
    QFETCH(QString, outcome);
    TSimulatedWindow sim(Calibrating("nivux", 30));
    OpenCalibration(sim);
    TMainForm &w = sim.window;
    w.edACAL_timeout->setText(QStringLiteral("20"));
    TMessageCatcher catcher;
    bool dialogShown = false;
    // The timer fires 400 ms into the click, while the modal wait dialog runs its own event loop.
    // It records whether that dialog is the one named "SelfCalibrationWait", then either unplugs
    // the simulated interface or presses Esc in the dialog.
    QTimer::singleShot(400, &w, [&] {
      QWidget *dialog = QApplication::activeModalWidget();
      dialogShown = dialog && dialog->objectName() == QLatin1String("SelfCalibrationWait");
      if (unplug)
        sim.server.unplug();
      else if (dialog)
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QElapsedTimer elapsed;
    elapsed.start();
    w.btnAC_StartCal->click();
    QVERIFY(dialogShown);
    // Three seconds is far below the 20-second limit, so the wait ended early and did not run out.
    QVERIFY(elapsed.elapsed() < 3000);
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts[0].startsWith(message), qPrintable(catcher.texts[0]));
    // Only a lost interface starts discovery again. In both cases the loop timer, stopped by
    // OpenCalibration, is still not running.
    QCOMPARE(w.initTimer->isActive(), unplug);
    QCOMPARE(w.LoopTimer->isActive(), false);
    if (unplug) QVERIFY(w.lblStatus->text().startsWith(QLatin1String("Error")));

    // The start leaves exactly one production record. It holds the operation name, the 20-second
    // timeout as a parameter, the row's outcome and the very message the user saw.
    TRecordStore store(ParseRecordLocation(sim.linkDirectory.filePath("record.sqlite")).Location);
    QString error;
    const auto rows = FindRecords(store, {}, &error);
    QVERIFY2(rows && rows->size() == 1, qPrintable(error));
    QCOMPARE(rows->front().Operation, QStringLiteral("self-calibration"));
    QCOMPARE(rows->front().Parameters.value(QStringLiteral("timeout")).toInt(), 20);
    QCOMPARE(rows->front().Outcome, outcome);
    QCOMPARE(rows->front().Message, catcher.texts[0]);
  }

  void aTimeoutOutcomeLightsItsLamp() {
    // The simulated procedure ends after 0.2 s with a Timeout outcome. The lamp shows the default
    // limit of 10 seconds, and the bar stays at 0.
    TSimulatedWindow sim(Calibrating("nivux", 0.2, sim::SelfCalOutcome::Timeout));
    OpenCalibration(sim);
    TMainForm &w = sim.window;
    w.btnAC_StartCal->click();
    sim.tick();
    QCOMPARE(LitLamps(w), (QStringList{"Procedure finished", "Timeout - 10 seconds expired"}));
    QCOMPARE(w.pnlAselfCalTimeout->color(), Colors::Red);
    QCOMPARE(w.progBarCal->value(), 0);
  }

  // Each edit is checked before the first register is written.
  void badEditsWriteNothing_data() {
    // Each row pairs an arc and a timeout text with the start of the message the refused edit
    // produces. The timeout rows cover 0, -1 and 300 against the range 1 to 255. The arc rows
    // cover a value too large and a text that is not a number.
    QTest::addColumn<QString>("arc");
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<QString>("message");
    QTest::newRow("time-out 0") << "360"
                                << "0"
                                << "Calibration Timeout (sec): 0 is out of range (1 to 255).";
    QTest::newRow("negative time-out") << "360"
                                       << "-1"
                                       << "Calibration Timeout (sec): -1 is out of range";
    QTest::newRow("time-out too large") << "360"
                                        << "300"
                                        << "Calibration Timeout (sec): 300 is out of range";
    QTest::newRow("arc too large") << "70000"
                                   << "10"
                                   << "Calibration arc length (deg): 70000 is out of range";
    QTest::newRow("arc not a number") << "ten"
                                      << "10"
                                      << "Calibration arc length (deg): \"ten\" is not a number";
  }
  void badEditsWriteNothing() {
    QFETCH(QString, arc);
    QFETCH(QString, timeout);
    QFETCH(QString, message);
    TSimulatedWindow sim("nivux");
    OpenCalibration(sim);
    TMainForm &w = sim.window;
    w.edACAL_arc->setText(arc);
    w.edACAL_timeout->setText(timeout);
    TMessageCatcher catcher;
    // Clearing the log means only the commands sent by the click are counted. The empty list shows
    // that no register was written.
    sim.server.clearExchangeLog();
    w.btnAC_StartCal->click();
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts.first().startsWith(message), qPrintable(catcher.texts.first()));
    QCOMPARE(CommandsSent(sim.server), QStringList());
  }

  void aWriteProtectedEncoderIsWarnedOf() {
    // Register 0x2E of bank 0 is set to zero in the simulator. The warning must come from reading
    // that value back from the encoder.
    TSimulatedWindow sim(Calibrating("nivux", 0.1));
    // What the encoder's read shows warns, not a text typed into the edit.
    sim.setModel([](sim::Model &m) { m.setReg(0, 0x2E, 0x00); });
    OpenCalibration(sim);
    TMessageCatcher catcher;
    sim.window.btnAC_StartCal->click();
    QCOMPARE(catcher.texts, QStringList{"Encoder is write protected."});
    // Of the commands starting with "Ws", exactly one carries "Ws065:073".
    QCOMPARE(CommandsSent(sim.server, "Ws").filter(QStringLiteral("Ws065:073")).size(), 1);
  }

  // Another tool (the identification's data-sheet read, the bank viewer) may leave any
  // bank selected; the results come from bank 0 all the same.
  void resultsComeFromBankZero() {
    TSimulatedWindow sim("nivux");
    OpenCalibration(sim);
    // Bank 0 holds 12 at 0x1C and 40 at 0x1E, which the result reports as eccentricity and angle.
    // Bank 5 holds 0x40 at 0x1B and is left selected. A result read from the selected bank would
    // differ.
    sim.setModel([](sim::Model &m) {
      m.setReg(0, 0x1C, 12);
      m.setReg(0, 0x1E, 40);
      m.setReg(5, 0x1B, 0x40);
      m.registers().select(5);
    });
    sim.tick();
    QVERIFY(sim.window.lblAselfCalResult->text().startsWith(
        QStringLiteral("Counter: 0\r\nRing eccentricity: 12 µm\r\nEccentricity angle: 40 deg\r\n")));
  }

  // An encoder that calibrated itself before this session: no lamp says "finished".
  void noFinishedLampsWithoutAStart() {
    TSimulatedWindow sim("nivux");
    // A fixed 0x01 at 0x52 gives the counter of 1. Because no start was made in this session, no
    // lamp is lit and the bar stays at 0.
    sim.setModel([](sim::Model &m) { m.registers().setFixed(0x52, 0x01); });
    OpenCalibration(sim);
    sim.tick();
    QVERIFY(sim.window.lblAselfCalResult->text().startsWith(QLatin1String("Counter: 1\r\n")));
    QCOMPARE(LitLamps(sim.window), QStringList());
    QCOMPARE(sim.window.progBarCal->value(), 0);
  }

  void statusOfFamily3() {
    TSimulatedWindow sim("nivux-b2");
    OpenCalibration(sim);
    // Sets the form's internal state as if a start had happened with the counter at 0. Without it
    // the lamps stay grey, as the test above shows.
    TFormInternals(sim.window).SelfCalStarted() = true;
    TFormInternals(sim.window).SelfCalCounterStart() = 0;
    sim.setModel([](sim::Model &m) {
      // For this profile the status comes from bank 4. 0x11 at 0x03 becomes the stored status and
      // lights the finished and successful lamps, and 5 at 0x07 is the ring eccentricity.
      m.setReg(4, 0x03, 0x11);
      m.setReg(4, 0x07, 5);
    });
    sim.tick();
    QCOMPARE(LitLamps(sim.window), (QStringList{"Calibration successfull", "Procedure finished"}));
    QCOMPARE(sim.window.progBarCal->value(), 0);
    QVERIFY(sim.window.lblAselfCalResult->text().contains(QStringLiteral("Ring eccentricity: 5 µm")));
    QCOMPARE(TFormInternals(sim.window).SelfCalStatus(), 0x11u);
  }

  void statusOfDravo() {
    TSimulatedWindow sim("dravo");
    // A single fixed status value of 0x26 at 0x50 yields a counter of 2 and exactly these two
    // lamps. No start is needed for them.
    sim.setModel([](sim::Model &m) { m.registers().setFixed(0x50, 0x26); });
    OpenCalibration(sim);
    sim.tick();
    QCOMPARE(sim.window.lblAselfCalResult->text(), QStringLiteral("Counter: 2\r\n"));
    QCOMPARE(LitLamps(sim.window), (QStringList{"No correction necessary", "Timeout - 10 seconds expired"}));
  }
};

QTEST_MAIN(TestCalibrationPage)
#include "tst_calibrationpage.moc"
