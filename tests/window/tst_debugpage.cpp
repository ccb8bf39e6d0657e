// The "Debug" page against the simulator: the unlock, the live read in each bank
// layout, the envelope and tilt while the ring turns, a failed read in a tick, the
// hard-fault listing and the bank it leaves selected, and "Max update".

#include <qcustomplot.h>

#include <QCheckBox>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include "FormInternals.h"
#include "SimulatedWindow.h"
#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "window/shell/ChartSeries.h"

namespace {

// One sensor's width on a ring of 2^7 - 1 bits, 7 sensors per bit (code length 7).
constexpr double SensorStepDegrees = 360.0 / (127 * 7);

struct TDebugRig : TSimulatedWindow {
  explicit TDebugRig(const std::string &profile, const sim::Faults &faults = {},
                     const sim::Variant &variant = {})
      : TSimulatedWindow(profile, faults, variant) {}

  // Identified, and the user on the "Debug" page; the page switch selects bank 223.
  bool openPage() {
    if (!identify()) return false;
    window.SetPageVisible(window.TabNivUXDebug, true);
    window.Page->setCurrentWidget(window.TabNivUXDebug);
    stopTimers();
    return window.IsPageShown(window.TabNivUXDebug);
  }
  void unlock() {
    window.btnNivUXDebugUnlockClick();
    stopTimers();
  }
  // Firmware of communication version 7 or less is reported as not compatible.
  TMessageCatcher messages;

  void stopTimers() {
    window.LoopTimer->stop();
    window.initTimer->stop();
  }
  int selectedBank() {
    int bank = -1;
    setModel([&](sim::Model &m) { bank = m.selectedBank(); });
    return bank;
  }
  // Turns the ring sensor by sensor, one main-loop tick each.
  void turnSensors(int steps) {
    for (int step = 1; step <= steps; ++step) {
      setModel([step](sim::Model &m) { m.setShaftAngle(step * SensorStepDegrees); });
      tick();
    }
  }
};

}  // namespace

class TestDebugPage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void liveReadOfEachLayout_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("sensors");
    QTest::addColumn<QString>("decodingLabel");
    QTest::addColumn<bool>("cycleTime");
    QTest::addColumn<int>("commVersion");  // 0: the kind's own firmware
    QTest::newRow("family 3") << "nivux-b2" << 56 << "Decoding: " << false << 0;
    QTest::newRow("family 2, version 8") << "nivux" << 53 << "Decoding: " << true << 8;
    QTest::newRow("family 1, version 8") << "nivux-v1" << 53 << "Decoding: " << true << 0;
    QTest::newRow("family 2, version 7") << "nivux" << 53 << "Speed: 6" << true << 7;
  }
  void liveReadOfEachLayout() {
    QFETCH(QString, profile);
    QFETCH(int, sensors);
    QFETCH(QString, decodingLabel);
    QFETCH(bool, cycleTime);
    QFETCH(int, commVersion);
    sim::Variant variant;
    if (commVersion != 0) variant.firmware = sim::Firmware{2, 5, unsigned(commVersion), 9570};
    TDebugRig rig(profile.toStdString(), {}, variant);
    QVERIFY(rig.openPage());
    rig.setModel([](sim::Model &m) { m.setShaftRpm(6); });
    rig.unlock();
    QCOMPARE(rig.window.lblStatus->text(), QStringLiteral("Comm OK\r\n"));
    QVERIFY(!rig.window.btnNivUXDebugUnlock->isVisible());
    rig.tick();

    TMainForm &form = rig.window;
    QCOMPARE(form.lblStatus->text(), QStringLiteral("Comm OK"));
    QCOMPARE(int(TFormInternals(form).DebugView().MisSensors), sensors);
    QCOMPARE(form.seriesMIS->count(), sensors);
    QCOMPARE(form.SeriesMISovojnicaMax->count(), sensors + 1);
    QCOMPARE(form.SeriesMISovojnicaMax->point(sensors).x(), sensors + 0.5);
    QVERIFY2(form.lblNivUXdbg_dekod->text().startsWith(decodingLabel),
             qPrintable(form.lblNivUXdbg_dekod->text()));
    const bool decoding = decodingLabel.startsWith("Decoding");
    QCOMPARE(form.SeriesKomparacija->count(), decoding ? 6 : 0);
    QCOMPARE(form.seriesDekodiranje->count() > 0, decoding);
    // Family 3 delivers no cycle time: the label keeps its caption.
    QCOMPARE(form.lblNivUXdbg_cycle->text().startsWith("Encoder cycle time:\r\n"), cycleTime);
    QCOMPARE(form.lblNivUXdbg_cycle->text() == QLatin1String("Cycle"), !cycleTime);
    QVERIFY(form.lblSensorResetCounter->text().startsWith("Sensor reset counter: "));
    const QStringList code = form.lblKodaNaGrafu->text().split("\r\n");
    QCOMPARE(code.size(), 2);
    QVERIFY(code[0].startsWith(TFormInternals(form).DebugView().NivUXdbg_k1.left(1)));
    QVERIFY(form.lblNivUXdbg_NaklonSenzorja->text().startsWith("Sensor tilt = "));
    // The spectrum bars stand on the bottom edge of their background.
    for (const TShape *bar : {form.shLevo, form.shCenter, form.shDesno})
      QCOMPARE(bar->y() + bar->height(), form.shBgFFT->y() + form.shBgFFT->height());
    QVERIFY(form.shCenter->height() > 0);
  }

  void lockedBankChangesNothing() {
    TDebugRig rig("nivux");
    QVERIFY(rig.openPage());
    rig.tick();
    QCOMPARE(rig.window.lblStatus->text(), QStringLiteral("Comm OK"));
    QCOMPARE(rig.window.seriesMIS->count(), 0);
    QCOMPARE(rig.window.lblNivUXdbg_dekod->text(), QStringLiteral("Dekod"));
    rig.window.btnNivUXDebugReadClick();
    QCOMPARE(rig.window.lblStatus->text(), QStringLiteral("Comm OK"));
  }

  // A tilted read head: the envelope grows as the ring turns under it and the tilt
  // estimate finds the tilt; the lines show once the label was clicked.
  void envelopeAndTiltWhileTheRingTurns() {
    TDebugRig rig("nivux");
    rig.setModel([](sim::Model &m) { m.setSensorTilt(15); });
    QVERIFY(rig.openPage());
    rig.unlock();
    rig.turnSensors(7 * 12);

    TMainForm &form = rig.window;
    const TDebugViewState &view = TFormInternals(form).DebugView();
    for (int i = 0; i < view.MisSensors; ++i) QVERIFY(view.MISovojnicaMax[i] - view.MISovojnicaMin[i] > 120);
    const double tilt = form.lblNivUXdbg_NaklonSenzorja->text().section(' ', 3).toDouble();
    QVERIFY2(std::abs(tilt - 15) < 1.5, qPrintable(form.lblNivUXdbg_NaklonSenzorja->text()));
    QCOMPARE(form.lblNivUXdbg_NaklonSenzorja->color(), Colors::Yellow);

    QVERIFY(!form.SeriesNaklon1->isActive());
    emit form.lblNivUXdbg_NaklonSenzorja->clicked();
    QVERIFY(form.SeriesNaklon1->isActive());
    QVERIFY(form.SeriesNaklon2->isActive());
    QCOMPARE(form.SeriesNaklon1->count(), 2);

    // Clear: the next read sets both bounds alike, so no tilt.
    form.btnDbgOvojnicaReset->click();
    QCOMPARE(int(view.MISovojnicaMax[0]), -128);
    rig.tick();
    QCOMPARE(form.lblNivUXdbg_NaklonSenzorja->text(), QStringLiteral("Sensor tilt = 0.0"));
    QCOMPARE(form.lblNivUXdbg_NaklonSenzorja->color(), Colors::LightGreen);
  }

  // A debug read that fails inside a tick ends the tick on the error path instead of
  // "Comm OK", like the button's own read.
  void failedReadTakesTheErrorPath() {
    TDebugRig rig("nivux");
    QVERIFY(rig.openPage());
    rig.unlock();
    rig.tick();
    QCOMPARE(rig.window.lblStatus->text(), QStringLiteral("Comm OK"));
    ReplyTimeoutMs = 100;
    // The tick's second exchange, the bank register read, gets no answer.
    rig.setModel([](sim::Model &m) {
      sim::Faults faults;
      faults.dropEveryNth = static_cast<unsigned>(m.exchanges() + 2);
      m.setFaults(faults);
    });
    rig.tick();
    QVERIFY2(rig.window.lblStatus->text().startsWith("Error\r\n"), qPrintable(rig.window.lblStatus->text()));
    QCOMPARE(rig.window.lblStatus->color(), Colors::LightRed);
    QVERIFY(!rig.window.EncoderConnected);

    rig.setModel([](sim::Model &m) {
      sim::Faults faults;
      faults.dropEveryNth = static_cast<unsigned>(m.exchanges() + 1);
      m.setFaults(faults);
    });
    rig.window.EncoderConnected = true;
    rig.window.btnNivUXDebugReadClick();
    QVERIFY(rig.window.lblStatus->text().startsWith("Error\r\n"));
    QVERIFY(!rig.window.EncoderConnected);
  }

  // The listing leaves bank 225 selected; the live view selects 223 again.
  void hardFaultListingThenLiveAgain() {
    sim::Faults faults;
    faults.hardFaultRecorded = true;
    TDebugRig rig("nivux", faults);
    QVERIFY(rig.openPage());
    rig.unlock();
    TMainForm &form = rig.window;
    form.cbLogErrorsPos->setChecked(true);
    form.btnNivUXReadHardFault->click();

    QVERIFY(!form.cbLogErrorsPos->isChecked());
    QVERIFY(!form.Memo1->isHidden());
    QCOMPARE(form.width(), form.DesignWidth);
    const QStringList lines = form.Memo1->toPlainText().split('\n');
    QCOMPARE(lines.size(), 35);
    QCOMPARE(lines[0], QStringLiteral("Page 224"));
    QCOMPARE(lines[16], QStringLiteral("48464C54"));
    QCOMPARE(lines[17], QStringLiteral("Page 225"));
    QCOMPARE(form.lblStatus->text(), QStringLiteral("Comm OK\r\n"));
    QCOMPARE(rig.selectedBank(), 225);

    rig.turnSensors(3);
    QCOMPARE(rig.selectedBank(), 223);
    QCOMPARE(form.seriesMIS->count(), 53);
  }

  void hardFaultBeforeTheUnlockShowsNothing() {
    TDebugRig rig("nivux");
    QVERIFY(rig.openPage());
    rig.window.lblStatus->setText(QStringLiteral("before"));
    rig.window.btnNivUXReadHardFault->click();
    QCOMPARE(rig.window.lblStatus->text(), QStringLiteral("before"));
    QVERIFY(rig.window.Memo1->isHidden());
  }

  // The unlock runs the page switch but keeps "Max update"'s 1 ms; a switch of the
  // user's own restores 50 ms.
  void unlockKeepsMaxUpdate() {
    TDebugRig rig("nivux");
    QVERIFY(rig.openPage());
    TMainForm &form = rig.window;
    form.btnDbgMaxUpdate->click();
    QCOMPARE(form.seFrequency->value(), 2);
    QCOMPARE(form.seFrekvencaBranja->value(), 1);
    QCOMPARE(form.LoopTimer->interval(), 1);
    rig.unlock();
    QCOMPARE(form.seFrekvencaBranja->value(), 1);
    QCOMPARE(form.LoopTimer->interval(), 1);
    form.Page->setCurrentWidget(form.TabPosition);
    rig.stopTimers();
    QCOMPARE(form.seFrekvencaBranja->value(), 50);
    QCOMPARE(form.LoopTimer->interval(), 50);
  }
};

QTEST_MAIN(TestDebugPage)
#include "tst_debugpage.moc"
