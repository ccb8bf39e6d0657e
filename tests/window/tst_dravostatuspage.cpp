// The Dravo status page against the simulator: the main loop identifies the encoder,
// then runs the status step with the page shown.

#include <QLocale>
#include <QtTest>

#include "FormInternals.h"
#include "SimulatedWindow.h"
#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"

namespace {

// Wraps a simulated window on the "dravo" profile. open() returns false when identification fails,
// so each test stops at its QVERIFY before it touches the page; otherwise it selects the Dravo
// status tab.
struct DravoPage : TSimulatedWindow {
  DravoPage() : TSimulatedWindow("dravo") {}
  bool open() {
    if (!identify()) return false;
    window.SelectPage(window.tabDravoStatus);
    return true;
  }
};

}  // namespace

class TestDravoStatusPage : public QObject {
  Q_OBJECT

 private slots:
  // Fixes the locale so numbers format with a decimal point, giving the exact texts compared
  // below, such as "-10.0 °C" and "50.0 Hz".
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void liveStatus() {
    DravoPage page;
    QVERIFY(page.open());
    TMainForm &form = page.window;
    // This magnet value comes from identification, and the air-gap text checked further down names
    // it ("magnet 12 mm").
    QCOMPARE(form.TipMagnetaDravo, QStringLiteral("12"));
    // The panel is filled with "stale" first, so the empty text checked after the tick shows that
    // the status step clears the NivUX status panel.
    form.pnlNivUXstatus->setText(QStringLiteral("stale"));
    page.setModel([](sim::Model &m) {
      m.setTemperature(-10.0);  // registers 0xFF 0x9C
      m.setShaftRpm(3000);      // 500 tenths of Hz
      m.setSignalLevel(6400, 0);
      m.setBbmStatus(0x84);
    });
    // A single tick runs the status step once against the model values set just above.
    page.tick();

    QVERIFY(form.lblStatus->text().startsWith(QLatin1String("Comm OK")));
    QVERIFY(form.pnlNivUXstatus->text().isEmpty());
    QCOMPARE(form.pnlDravoStatus->text(), QStringLiteral("0000000000000000"));
    QCOMPARE(form.pnlDravoTemp->text(), QStringLiteral("-10.0 °C"));
    // 3000 rpm is 50 revolutions per second, so the panel reads "50.0 Hz" and the form's internal
    // velocity holds the same 50.0.
    QCOMPARE(form.pnlDravoVelocity->text(), QStringLiteral("50.0 Hz"));
    QCOMPARE(TFormInternals(form).EncoderVelocity(), 50.0f);
    QCOMPARE(form.pnlDravoSignalLvl->text(), QStringLiteral("6400"));
    // The BBM status 0x84 is shown in decimal: 0x84 = 132.
    QCOMPARE(form.pnlDravoBBMstatus->text(), QStringLiteral("132"));

    // x = 5120: a bar of 102 pixels standing on the background's bottom edge
    const QRect background = form.shOBgSignal->geometry();
    QCOMPARE(form.shOSignalLevel->height(), 102);
    // The bar's bottom edge equals the background's bottom edge, so the bar grows upward from that
    // edge.
    QCOMPARE(form.shOSignalLevel->geometry().bottom(), background.bottom());
    QCOMPARE(form.lblDravoAirGap->text(), QStringLiteral("Air gap: 2.2 ±0.3 mm with magnet 12 mm"));

    // With BBM status 0x84, battery error is the only lamp in this group that is red. QVERIFY2
    // names any lamp that is not grey, so a failure points at it.
    QCOMPARE(form.pnlObbmBAT_ERR->color(), Colors::Red);
    for (TPanel *lamp :
         {form.pnlObbmPOS_ERR, form.pnlObbmCOMM_WNG, form.pnlObbmSPEED_ERR, form.pnlObbmBAT_WNG,
          form.pnlObbmCOMM_ERR, form.pnlObbmPOS_WNG, form.pnlOSignalHigh, form.pnlOError})
      QVERIFY2(lamp->color() == Colors::Grey, qPrintable(lamp->objectName()));
  }

  // A bit seen in any tick of the main loop's 21-tick window stays shown until the
  // window ends.
  void statusLatchHoldsForTheWindow() {
    DravoPage page;
    QVERIFY(page.open());
    TMainForm &form = page.window;
    // Both counters are reset so that the 21-tick window starts at the next tick and no bit
    // latched earlier is carried into it.
    TFormInternals(form).CycleCounter() = 0;
    TFormInternals(form).Encoder_Status_delay() = 0;

    page.setModel([](sim::Model &m) { m.setStatusWord(0x0280); });
    page.tick();
    // The first tick sees status word 0x0280, and both the signal-high lamp and the error lamp
    // turn red.
    QCOMPARE(form.pnlOSignalHigh->color(), Colors::Red);
    QCOMPARE(form.pnlOError->color(), Colors::Red);

    page.setModel([](sim::Model &m) { m.setStatusWord(0); });
    // Ticks 2 to 21 close the window. The status word is now 0, but the latch keeps the lamp red;
    // the tick number is put in the failure message.
    for (int tick = 2; tick <= 21; ++tick) {
      page.tick();
      QVERIFY2(form.pnlOSignalHigh->color() == Colors::Red, qPrintable(QString::number(tick)));
    }
    // Tick 22 begins a new window. The latch is cleared, so both lamps go grey and the status text
    // shows all zeros.
    page.tick();
    QCOMPARE(form.pnlOSignalHigh->color(), Colors::Grey);
    QCOMPARE(form.pnlOError->color(), Colors::Grey);
    QCOMPARE(form.pnlDravoStatus->text(), QStringLiteral("0000000000000000"));
  }

  void failedReadLeavesTheLatch() {
    DravoPage page;
    QVERIFY(page.open());
    // The latch is preloaded with 0x0100 so the test can see whether a failed read changes it.
    TFormInternals(page.window).Encoder_Status_delay() = 0x0100;
    page.setModel([](sim::Model &m) {
      m.setStatusWord(0x0200);
      m.setEncoderPresent(false);
    });
    // With no encoder present the step returns false, and the latch keeps 0x0100; the model's
    // 0x0200 is never merged into it.
    QVERIFY(!page.window.DravoStatusStep());
    QCOMPARE(TFormInternals(page.window).Encoder_Status_delay(), quint16(0x0100));
  }
};

QTEST_MAIN(TestDravoStatusPage)
#include "tst_dravostatuspage.moc"
