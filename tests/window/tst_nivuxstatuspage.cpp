// The NivUX status page against the simulator: the main loop identifies the encoder,
// then runs the status step with the page shown.

#include <qcustomplot.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "FormInternals.h"
#include "SimulatedWindow.h"
#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "logic/monitor/AirGap.h"
#include "window/shell/ChartSeries.h"
#include "window/shell/Orodja.h"

namespace {

// A connected window showing the NivUX status page, the shaft at rest at 0°.
struct NivUXPage : TSimulatedWindow {
  // The profile picks the simulated encoder; "nivux" is the default, and other tests pass
  // "nivux-b2" or "zt" to get another encoder family or another unit.
  explicit NivUXPage(const std::string &profile = "nivux") : TSimulatedWindow(profile) {}
  // Identification must come first: if it fails, the page is not selected and false is returned,
  // so each test stops at its QVERIFY(page.open()).
  bool open() {
    if (!identify()) return false;
    window.SelectPage(window.TabNivUXStatus);
    return true;
  }
  // Only the model's shaft angle changes, and then one tick runs the main loop, so the page reads
  // the new position once.
  void turnTo(double degrees) {
    setModel([degrees](sim::Model &m) { m.setShaftAngle(degrees); });
    tick();
  }
};

// All 14 status lamps of the page, so a test can check that only the lamps it expects are lit.
QList<TPanel *> Lamps(const TMainForm &form) {
  return {form.pnlClipADC,      form.pnlAmplitudaWarn, form.pnlNoOffsetTable,     form.pnlInvalidPNcode,
          form.pnlAError,       form.pnlAWarning,      form.pnlTemperaturaAsic,   form.pnlSyncErr,
          form.pnlMultiturnErr, form.pnlSkokPozicije,  form.pnlVref_out_of_range, form.pnlAsicReset,
          form.pnlAmplitudaErr, form.pnlAmplitudaHi};
}

}  // namespace

class TestNivUXStatusPage : public QObject {
  Q_OBJECT

 private slots:
  // English number formatting keeps panel texts and clipboard text equal to the fixed strings
  // compared below.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  // Status word 0x4001 has bits 14 and 0 set, so the 16-character panel reads 0100000000000001,
  // two lamps turn red and two error lines are logged.
  void liveStatusOfFamily2() {
    NivUXPage page;
    QVERIFY(page.open());
    // With error logging on, the lit errors also go to Memo1 as "E: " lines, which the last check
    // compares.
    page.window.cbLogErrorsNivuxStatus->setChecked(true);
    page.setModel([](sim::Model &m) {
      m.setStatusWord(0x4001);
      m.setTemperature(41);
      m.setSignalLevel(2500, 0);
    });
    page.tick();

    TMainForm &form = page.window;
    QVERIFY(form.lblStatus->text().startsWith(QLatin1String("Comm OK")));
    QCOMPARE(form.pnlNivUXstatus->text(), QStringLiteral("0100000000000001"));
    QCOMPARE(form.pnlNivUXtemp->text(), QStringLiteral("41"));
    QCOMPARE(form.pnlNivUXsignalLvl->text(), QStringLiteral("2500"));
    // The shaft stays at rest at 0°, so the velocity reads 0.
    QCOMPARE(form.pnlNivUXvelocity->text(), QStringLiteral("0"));
    // QD049: code length 7, ln(2500) * -83.55634 + 846.1 = 192.4
    QCOMPARE(form.lblNivUXairGap->text(), QStringLiteral("Air gap: 192 µm (±20 µm)"));
    // Every lamp but the two set ones must stay grey; the object name tells which lamp failed.
    for (TPanel *lamp : Lamps(form)) {
      const bool set = lamp == form.pnlClipADC || lamp == form.pnlSkokPozicije;
      QVERIFY2(lamp->color() == (set ? Colors::Red : Colors::Grey), qPrintable(lamp->objectName()));
    }
    QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("E: Clipping\nE: Acceleration error"));
  }

  // In family 3, bit 10 alone makes the jump lamp orange, and bit 8 with it makes it red;
  // 0x01000400 adds only bit 24, which is above the 16 shown bits and leaves the lamp orange.
  void sharedLampsOfFamily3_data() {
    QTest::addColumn<quint32>("word");
    QTest::addColumn<QColor>("color");
    QTest::newRow("bits 10 and 8") << 0x0500u << Colors::Red;
    QTest::newRow("bit 10 alone") << 0x0400u << Colors::Orange;
    QTest::newRow("upper half only") << 0x01000400u << Colors::Orange;
  }

  void sharedLampsOfFamily3() {
    QFETCH(quint32, word);
    QFETCH(QColor, color);
    NivUXPage page("nivux-b2");
    QVERIFY(page.open());
    // These rows only test what they claim if identification of "nivux-b2" selected family 3.
    QCOMPARE(int(EncoderFamily), 3);
    page.setModel([word](sim::Model &m) { m.setStatusWord(word); });
    page.tick();
    // The panel shows only the low 16 bits, so 0x01000400 reads like 0x0400.
    QCOMPARE(page.window.pnlNivUXstatus->text(), ToBinaryText(16, word));
    QCOMPARE(page.window.pnlSkokPozicije->color(), color);
  }

  // A level of 0 is shown as 0 but kept as 1. A level of 70000 needs more than 16 bits. A level of
  // 3.0e9 is above 2147483647, so the kept qint32 saturates at its maximum.
  void signalLevels_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<double>("level");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint32>("kept");
    QTest::newRow("0 counts as 1") << "nivux" << 0.0 << "0" << 1;
    QTest::newRow("32-bit level") << "nivux-b2" << 70000.0 << "70000" << 70000;
    QTest::newRow("bit 31 set saturates")
        << "nivux-b2" << 3.0e9 << "3000000000" << std::numeric_limits<qint32>::max();
  }

  void signalLevels() {
    QFETCH(QString, profile);
    QFETCH(double, level);
    QFETCH(QString, shown);
    QFETCH(qint32, kept);
    NivUXPage page(profile.toStdString());
    QVERIFY(page.open());
    page.setModel([level](sim::Model &m) { m.setSignalLevel(level, 0); });
    page.tick();
    QCOMPARE(page.window.pnlNivUXsignalLvl->text(), shown);
    // The kept level, not the shown text, feeds the air gap, which must equal NivUXAirGap of that
    // level with the form's own K and N.
    QCOMPARE(TFormInternals(page.window).EncoderSignalLevel(), kept);
    QCOMPARE(TFormInternals(page.window).EncoderAirGap(),
             NivUXAirGap(kept, page.window.AirGapK, page.window.AirGapN));
  }

  // A level of 900 gives an air gap above 100 µm. A double-click on the label zeroes it, and the
  // next tick shows 0 µm.
  void zeroOnTouch() {
    NivUXPage page;
    QVERIFY(page.open());
    page.setModel([](sim::Model &m) { m.setSignalLevel(900, 0); });
    page.tick();
    QVERIFY(TFormInternals(page.window).EncoderAirGap() > 100);
    page.window.lblNivUXairGapDblClick();
    page.tick();
    QCOMPARE(page.window.lblNivUXairGap->text(), QStringLiteral("Air gap: 0 µm (±20 µm)"));
  }

  void persistentStatus() {
    NivUXPage page;
    QVERIFY(page.open());
    TMainForm &form = page.window;
    page.setModel([](sim::Model &m) {
      QVERIFY(m.selectedBank() != 0);  // the data-sheet read left its profile bank selected
      m.setPersistentStatus(0x0020);
    });
    // Checking the box enables the clear button, and from then on the status panel shows the
    // persistent word.
    form.cbNivUXShowPersistentStatus->setChecked(true);
    QVERIFY(form.btnNivUXClearPersistentStatus->isEnabled());
    page.setModel([](sim::Model &m) { QCOMPARE(m.selectedBank(), 0); });  // the 16-bit word lies in bank 0
    page.tick();
    // 0x0020 sets only bit 5, so the panel shows 0000000000100000 and the amplitude-error lamp
    // turns red.
    QCOMPARE(form.pnlNivUXstatus->text(), QStringLiteral("0000000000100000"));
    QCOMPARE(form.pnlAmplitudaErr->color(), Colors::Red);

    // The status label is emptied first, so "Comm OK" afterwards can only come from the clear
    // click's own transfer.
    form.lblStatus->clear();
    form.btnNivUXClearPersistentStatusClick();
    QVERIFY(form.lblStatus->text().startsWith(QLatin1String("Comm OK")));
    page.setModel([](sim::Model &m) { QCOMPARE(m.persistentStatus(), 0u); });

    // Unchecking the box disables the clear button again.
    form.cbNivUXShowPersistentStatus->setChecked(false);
    QVERIFY(!form.btnNivUXClearPersistentStatus->isEnabled());
  }

  // Any later bank selection (a data-sheet read, an identification) must not turn data
  // of another bank into status bits.
  void persistentStatusAfterAnotherBankWasSelected() {
    NivUXPage page;
    QVERIFY(page.open());
    TMainForm &form = page.window;
    page.setModel([](sim::Model &m) { m.setPersistentStatus(0x0020); });
    form.cbNivUXShowPersistentStatus->setChecked(true);
    page.tick();
    QCOMPARE(form.pnlNivUXstatus->text(), QStringLiteral("0000000000100000"));

    // Reading the data sheet leaves another bank selected, yet the next tick must still show the
    // same persistent word.
    form.btnReadEDS->click();
    page.setModel([](sim::Model &m) { QVERIFY(m.selectedBank() != 0); });
    page.tick();
    QCOMPARE(form.pnlNivUXstatus->text(), QStringLiteral("0000000000100000"));

    // Re-identifying the encoder must not disturb it either. The clipping lamp stays grey, so no
    // bits from another bank leaked in.
    form.btnReadDirect->click();
    page.tick();
    QCOMPARE(form.pnlNivUXstatus->text(), QStringLiteral("0000000000100000"));
    QCOMPARE(form.pnlClipADC->color(), Colors::Grey);
  }

  // The first tick fills the panels, so empty panels later can only come from the failed step.
  // With the encoder absent, NivUXStatusStep returns false and clears the status and signal-level
  // panels.
  void failedReadEndsTheTick() {
    NivUXPage page;
    QVERIFY(page.open());
    page.tick();
    QVERIFY(!page.window.pnlNivUXstatus->text().isEmpty());
    page.setModel([](sim::Model &m) { m.setEncoderPresent(false); });
    QVERIFY(!page.window.NivUXStatusStep());
    QVERIFY(page.window.pnlNivUXstatus->text().isEmpty());
    QVERIFY(page.window.pnlNivUXsignalLvl->text().isEmpty());
  }

  // Turning drawing on lays three horizontal reference lines from 0 to 360, at the air gaps of
  // levels 19000, 200 and 70. The y axis runs from 0 to 50 above the level-70 line.
  void referenceLines() {
    NivUXPage page;
    QVERIFY(page.open());
    TMainForm &form = page.window;
    form.cbAinstallDraw->setChecked(true);

    const float k = form.AirGapK, n = form.AirGapN;
    const float highest = AirGapAtLevel(19000, k, n), warning = AirGapAtLevel(200, k, n),
                error = AirGapAtLevel(70, k, n);
    QCOMPARE(form.serAmplMax->count(), 2);
    QCOMPARE(form.serAmplMax->point(1), QPointF(360, highest));
    QCOMPARE(form.serAmplWarning->point(0), QPointF(0, warning));
    QCOMPARE(form.serAmplError->point(1), QPointF(360, error));
    QCOMPARE(form.chartAinstall->yAxis->range().lower, 0.0);
    QCOMPARE(form.chartAinstall->yAxis->range().upper, error + 50.0);
    QCOMPARE(form.chartAinstall->xAxis->range().upper, 360.0);

    form.cbAinstallDraw->setChecked(false);  // every click draws the lines again
    // The second drawing adds another pair of points, and clearing leaves a single pair.
    QCOMPARE(form.serAmplMax->count(), 4);
    form.btnAinstallClearClick();
    QCOMPARE(form.serAmplMax->count(), 2);
  }

  // The angle axis spans one turn in the user's unit: 45 a step over 360 degrees, and
  // a readable number of labels over any other span.
  void angleAxisStaysReadable_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("nominator");  // 0: as identification set it
    QTest::addColumn<int>("step");       // 0: any step
    QTest::newRow("degrees") << "nivux" << 0 << 45;
    QTest::newRow("millimetres") << "zt" << 0 << 0;
    // The largest and the negative scaling test the ends of the nominator's range.
    QTest::newRow("millimetres, largest scaling") << "zt" << 10000000 << 0;
    QTest::newRow("negative scaling") << "zt" << -10000000 << 0;
  }
  // A nominator of 0 keeps the value identification set. The replot recomputes the tick vector,
  // which must hold 2 to 12 ticks, and the step is checked only for degrees.
  void angleAxisStaysReadable() {
    QFETCH(QString, profile);
    QFETCH(int, nominator);
    QFETCH(int, step);
    NivUXPage page(profile.toStdString());
    QVERIFY(page.open());
    TMainForm &form = page.window;
    if (nominator != 0) form.seNominator->setValue(nominator);
    form.cbAinstallDraw->setChecked(true);
    form.chartAinstall->replot();

    const QVector<double> ticks = form.chartAinstall->xAxis->tickVector();
    QVERIFY2(ticks.size() >= 2 && ticks.size() <= 12, qPrintable(QString::number(ticks.size())));
    if (step != 0) QCOMPARE(ticks[1] - ticks[0], double(step));
  }

  // No point is added while drawing is off, and none is added when the angle has not changed since
  // the last tick.
  void airGapChartFollowsTheShaft() {
    NivUXPage page;
    QVERIFY(page.open());
    TMainForm &form = page.window;
    page.setModel([](sim::Model &m) { m.setSignalLevel(2500, 0); });
    page.turnTo(0);
    page.turnTo(90);  // not drawing yet
    QCOMPARE(form.serSignal->count(), 0);

    form.cbAinstallDraw->setChecked(true);
    page.turnTo(100);
    page.turnTo(100);  // the shaft has not moved: no point
    QCOMPARE(form.serSignal->count(), 1);
    QVERIFY(std::abs(form.serSignal->point(0).x() - 100.0) < 0.001);  // 100° in whole counts
    // The expected value is narrowed through float as well, so the comparison matches what the
    // series holds.
    QCOMPARE(form.serSignal->point(0).y(), double(float(TFormInternals(form).EncoderAirGap())));
    // A point from a clean frame gets the default blue.
    QCOMPARE(form.serSignal->pointColor(0), QColor(0x45, 0x66, 0xA3));

    page.setModel([](sim::Model &m) { m.setFrameWarning(true); });
    page.turnTo(200);
    // A frame warning only colours the point orange and adds no marker.
    QCOMPARE(form.serSignal->pointColor(1), Colors::Orange);
    QCOMPARE(form.serPointErrWarn->count(), 0);

    page.setModel([](sim::Model &m) {
      m.setFrameWarning(false);
      sim::Faults faults = m.faults();
      faults.crcErrorEveryNth = 1;
      m.setFaults(faults);
    });
    // With a CRC error on every frame, the point is still added as the third point, and a magenta
    // marker sits 20 below the top of the y axis.
    page.turnTo(300);
    QCOMPARE(form.serSignal->count(), 3);
    QCOMPARE(form.serPointErrWarn->count(), 1);
    QCOMPARE(form.serPointErrWarn->point(0).y(), form.chartAinstall->yAxis->range().upper - 20);
    QCOMPARE(form.serPointErrWarn->pointColor(0), Colors::Magenta);

    // Clearing empties both the signal series and the marker series.
    form.btnAinstallClearClick();
    QCOMPARE(form.serSignal->count(), 0);
    QCOMPARE(form.serPointErrWarn->count(), 0);
  }

  void copyStatistics() {
    NivUXPage page;
    QVERIFY(page.open());
    TMainForm &form = page.window;
    // Twenty points at 100.5 and one at 102.5 give an average of 2112.5 / 21 ≈ 100.6, shown as
    // 101. The min and max show as 100 and 102, so these halves land on the even neighbour.
    for (int i = 0; i < 21; ++i) form.serSignal->addPoint(i, i < 20 ? 100.5 : 102.5);
    form.btnACopyClipboardClick();
    // The clipboard must hold exactly AirGapStatisticsText for the encoder's signature and the
    // plotted values, with lines ending in \r\n.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             AirGapStatisticsText(EncoderSignature, form.serSignal->yValues()));
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QLatin1String("Part number: QD049")));
    QVERIFY(QGuiApplication::clipboard()->text().endsWith(
        QStringLiteral("Min: 100 µm\r\nMax: 102 µm\r\nAvg: 101 µm\r\n")));
  }
};

// Creates the application object that the widgets and clipboard need, then runs each private slot
// in order, with initTestCase first.
QTEST_MAIN(TestNivUXStatusPage)
#include "tst_nivuxstatuspage.moc"
