// The main loop tick by tick against the simulator: the position readout, frame
// problems and jumps, encoder time-outs, the interface readout, and a port that
// vanishes and comes back.

#include "FormInternals.h"
#include "SimulatedWindow.h"

#include "logic/Colors.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

// Each slot drives one TSimulatedWindow, which pairs a TMainForm with a simulated interface and
// encoder. The slots call LoopTimerTimer, or rig.tick(), directly instead of waiting for
// LoopTimer. One call is therefore one pass of the loop, and the assertions that follow see
// exactly that pass's result.
class TestMainLoop : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void showsPositionInCountsAndUnits();
  void withoutMultiturnBitsShowsSingleturnOnly();
  void logsFrameErrorsButNoJumps();
  void logsSingleturnJumpsAboveTwoThousand();
  void timeoutOnPositionPageDisconnects();
  void absentEncoderTakesTheErrorPath();
  void tickAskedForDuringTheCheckRunsAfterIt();
  void timeoutToleranceOnStatusPage_data();
  void timeoutToleranceOnStatusPage();
  void readsInterfaceOnSettingsPage();
  void logMemoKeepsTheLastLines();
  void reidentificationKeepsTheShownPage_data();
  void reidentificationKeepsTheShownPage();
  void revealedPagesStayWithTheEncoder_data();
  void revealedPagesStayWithTheEncoder();
  void userPageSwitchRestartsTheLoop();
  void lostPortHandsBackToDiscoveryAndReconnects();
  void frameLengthsSetTheScaling_data();
  void frameLengthsSetTheScaling();
  void linkCountsTellCableFromEncoder();
};

namespace {

// Frame lengths as the data sheet or the user set them.
void SetFrameLengths(TMainForm &window, int multiturn, int singleturn) {
  window.sePosMTlen->setValue(multiturn);
  window.sePosSTlen->setValue(singleturn);
}

QString MemoText(const TMainForm &window) { return window.Memo1->toPlainText(); }

}  // namespace

void TestMainLoop::initTestCase() {
  IsolateFromRealPorts();
  // The English locale fixes the number format the assertions compare against: the thousands
  // separator in "1,884.7705 deg" and the memo limit "10,000" in the memo's tooltip.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestMainLoop::showsPositionInCountsAndUnits() {
  TSimulatedWindow rig("nivux");
  QVERIFY(rig.identify());
  TMainForm &window = rig.window;
  // The position page is selected first, so this tick fills the position labels rather than
  // another page's readout.
  window.SelectPage(window.TabPosition);
  // A 19-bit singleturn length makes the form rewrite the denominator to 2^19 = 524288 counts per
  // turn. With a nominator of 360, one turn then equals 360 units.
  SetFrameLengths(window, 12, 19);
  window.seNominator->setValue(360);
  // This checks the coupling between the frame length and the scaling before any frame is read.
  QCOMPARE(window.seDenominator->value(), 524288);
  // Worked number: 5 turns × 524288 + 123456 = 2744896 counts. Then 2744896 × 360 / 524288 = 1800
  // + 84.7705 = 1884.7705, shown with the locale's separator as "1,884.7705 deg".
  rig.setModel([](sim::Model &m) { m.setPosition(5, 123456); });

  window.LoopTimerTimer();
  // The raw frame is compared as a fixed hex string, and the binary label against
  // EncoderPosition.RxBinDebug. Both labels therefore show the frame this very tick decoded.
  QCOMPARE(window.lblPosRX->text(), QString("0053C48190000000"));
  QCOMPARE(window.lblRxBin->text(), EncoderPosition.RxBinDebug);
  QCOMPARE(window.lblPosMT->text(), QString("5"));
  QCOMPARE(window.lblPosST->text(), QString("123456"));
  QCOMPARE(window.lblPosUnit->text(), QString("1,884.7705 deg"));
  // Grey error, warning and CRC panels, together with a green "Comm OK", are what a fault-free
  // frame leaves behind.
  QCOMPARE(window.pnlEncErr->color(), Colors::Grey);
  QCOMPARE(window.pnlEncWarn->color(), Colors::Grey);
  QCOMPARE(window.pnlCRCerror->color(), Colors::Grey);
  QCOMPARE(window.lblStatus->text(), QString("Comm OK"));
  QCOMPARE(window.lblStatus->color(), Colors::LightGreen);
  QVERIFY(window.LoopTimer->isActive());
  // TestMtOld and TestStOld are the reference the next frame's jump check compares against. A
  // clean frame moves them to its own 5 and 123456.
  QCOMPARE(TFormInternals(window).TestMtOld(), 5);
  QCOMPARE(TFormInternals(window).TestStOld(), 123456);
}

void TestMainLoop::withoutMultiturnBitsShowsSingleturnOnly() {
  // The profile name picks what the simulator answers. Here it is an encoder with no multiturn
  // part, so the frame lengths below are set by hand as a user would.
  TSimulatedWindow rig("foreign");  // a 24-bit singleturn encoder of another maker
  QVERIFY(rig.identify());
  TMainForm &window = rig.window;
  // With 0 multiturn bits, all 24 bits are singleturn. A nominator and denominator of 1 make the
  // count in units equal the raw count, 4000000.
  SetFrameLengths(window, 0, 24);
  window.seNominator->setValue(1);
  window.seDenominator->setValue(1);
  rig.setModel([](sim::Model &m) { m.setPosition(0, 4000000); });

  window.LoopTimerTimer();
  // An empty multiturn label, not "0", is what the form shows when the frame has no multiturn
  // field.
  QCOMPARE(window.lblPosMT->text(), QString());
  QCOMPARE(window.lblPosST->text(), QString("4000000"));
  QCOMPARE(TFormInternals(window).EncoderPosition_cnt(), 4000000.0);
}

void TestMainLoop::logsFrameErrorsButNoJumps() {
  TSimulatedWindow rig("nivux");
  QVERIFY(rig.identify());
  TMainForm &window = rig.window;
  SetFrameLengths(window, 12, 19);
  // Logging errors needs the memo. Checking the box widens the window to DesignWidth and shows the
  // memo, as the two assertions below confirm.
  window.cbLogErrorsPos->setChecked(true);
  QCOMPARE(window.width(), window.DesignWidth);
  QVERIFY(!window.Memo1->isHidden());
  // The references are taken before the faulty frame, so the comparisons at the end prove that the
  // frame did not replace them.
  const qint32 multiturnReference = TFormInternals(window).TestMtOld();
  const qint32 singleturnReference = TFormInternals(window).TestStOld();

  rig.setModel([](sim::Model &m) {
    // Position (9, 300000) is far from both references, so a sound frame would log MT and ST
    // jumps. The memo line shows that only the status bits were logged.
    m.setPosition(9, 300000);  // far from the references: a jump if the frame were sound
    m.setFrameError(true);
    m.setFrameWarning(true);
  });
  // The error bit turns the error panel light red and the warning bit turns the warning panel
  // orange. The memo line names both bits, then the frame's data in brackets.
  window.LoopTimerTimer();
  QCOMPARE(window.pnlEncErr->color(), Colors::LightRed);
  QCOMPARE(window.pnlEncWarn->color(), Colors::Orange);
  QCOMPARE(MemoText(window), "Error bit Warning bit  (" + EncoderPosition.RxData + ")");
  // The error and warning bits are the encoder's own report, not a failed exchange, so the
  // communication status stays "Comm OK".
  QCOMPARE(window.lblStatus->text(), QString("Comm OK"));

  // A frame with its error bit is no reference for the next jump test.
  QCOMPARE(TFormInternals(window).TestMtOld(), multiturnReference);
  QCOMPARE(TFormInternals(window).TestStOld(), singleturnReference);
}

void TestMainLoop::logsSingleturnJumpsAboveTwoThousand() {
  TSimulatedWindow rig("nivux");
  QVERIFY(rig.identify());
  TMainForm &window = rig.window;
  SetFrameLengths(window, 12, 19);
  // This first tick runs before logging is on. Checking the box afterwards takes this frame, (1,
  // 10000), as the reference rather than the one from identification.
  rig.setModel([](sim::Model &m) { m.setPosition(1, 10000); });
  window.LoopTimerTimer();
  window.cbLogErrorsPos->setChecked(true);  // takes the last frame as the reference

  rig.setModel([](sim::Model &m) { m.setPosition(1, 12000); });
  window.LoopTimerTimer();
  // Worked number: 12000 − 10000 = 2000 is not above the limit, so nothing is logged. As a clean
  // frame it becomes the new reference.
  QCOMPARE(MemoText(window), QString());

  rig.setModel([](sim::Model &m) { m.setPosition(1, 14001); });
  window.LoopTimerTimer();
  // Worked number: 14001 − 12000 = 2001, one count above the limit, so an ST jump is logged with
  // the frame's data.
  QCOMPARE(MemoText(window), "ST jump  (" + EncoderPosition.RxData + ")");

  window.Memo1->clear();
  // Only the turn count changes, from 1 to 2, so only MT is named. The memo was cleared just
  // before, so the comparison sees this single line.
  rig.setModel([](sim::Model &m) { m.setPosition(2, 14001); });
  window.LoopTimerTimer();
  QCOMPARE(MemoText(window), "MT jump  (" + EncoderPosition.RxData + ")");
}

void TestMainLoop::timeoutOnPositionPageDisconnects() {
  TSimulatedWindow rig("nivux");
  QVERIFY(rig.identify());
  TMainForm &window = rig.window;
  window.SelectPage(window.TabPosition);
  window.cbLogErrorsPos->setChecked(true);
  // With no encoder present, the interface still answers but the position read times out.
  rig.setModel([](sim::Model &m) { m.setEncoderPresent(false); });

  window.LoopTimerTimer();
  // Each of the three position labels shows the disconnect text instead of a stale value.
  for (const TLabel *label : {window.lblPosMT, window.lblPosST, window.lblPosUnit})
    QCOMPARE(label->text(), QString("ENCODER DISCONNECTED"));
  // The fault panels go back to the button face colour, not grey, because no frame was read that
  // could say anything about error or warning.
  QCOMPARE(window.pnlEncErr->color(), Colors::buttonFace());
  QCOMPARE(window.pnlEncWarn->color(), Colors::buttonFace());
  QVERIFY(!window.EncoderConnected);
  QCOMPARE(MemoText(window), QString("Timeout error"));
  // A time-out on the position page leaves the loop running and the discovery timer off. The
  // interface still answers; only the encoder is lost.
  QVERIFY(window.LoopTimer->isActive());
  QVERIFY(!window.initTimer->isActive());
}

void TestMainLoop::absentEncoderTakesTheErrorPath() {
  // The "none" profile has the interface but no encoder behind it. The rig only connects, because
  // identification would fail.
  TSimulatedWindow rig("none");
  ReplyTimeoutMs = 30;  // the drain waits for the whole time-out
  QVERIFY(rig.connect());
  TMainForm &window = rig.window;

  window.LoopTimerTimer();
  QVERIFY(!window.EncoderConnected);
  QCOMPARE(window.lblPosUnit->text(), QString("ENCODER DISCONNECTED"));
  // On this path the status starts with "Error" and a CRLF and names the time-out, in light red.
  // The position page's plain disconnect is handled differently.
  QVERIFY(window.lblStatus->text().startsWith("Error\r\n"));
  QVERIFY(window.lblStatus->text().contains("BiSS Timeout"));
  QCOMPARE(window.lblStatus->color(), Colors::LightRed);
  // The interface is still there: the loop keeps checking for an encoder.
  QVERIFY(window.LoopTimer->isActive());
  QVERIFY(!window.initTimer->isActive());
}

void TestMainLoop::tickAskedForDuringTheCheckRunsAfterIt() {
  TSimulatedWindow rig("none");
  ReplyTimeoutMs = 30;
  QVERIFY(rig.connect());
  TMainForm &window = rig.window;
  // The timer is stopped first, so an active LoopTimer at the end can only come from the page
  // switch queued below.
  window.LoopTimer->stop();
  // The user switches pages during the check's pause, which starts the loop's timer.
  QTimer::singleShot(10, &window, [&window] { window.Page->setCurrentWidget(window.TabPosition); });
  // Only the exchanges of this one tick are logged, and the log is emptied first so that earlier
  // exchanges do not count.
  LogCommsEnabled = true;
  CommLog.clear();

  window.LoopTimerTimer();
  LogCommsEnabled = false;

  // The command appears exactly once. So the tick that the page switch asked for during the
  // check's pause did not run nested inside this tick.
  QCOMPARE(CommLog.count(QStringLiteral("TX:R01:066")), 1);
  // The requested tick is left to the restarted LoopTimer and runs after this one returns. The
  // discovery timer stays off because the interface is still present.
  QVERIFY(window.LoopTimer->isActive());
  QVERIFY(!window.initTimer->isActive());
}

void TestMainLoop::timeoutToleranceOnStatusPage_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<int>("tolerated");

  // Family 2 rides out 20 time-outs in a row on the status page before it reports a disconnect.
  // Family 1 disconnects on the first one.
  QTest::newRow("family 2 tolerates 20") << "nivux" << 20;
  QTest::newRow("family 1 tolerates none") << "nivux-v1" << 0;
}

void TestMainLoop::timeoutToleranceOnStatusPage() {
  QFETCH(QString, profile);
  QFETCH(int, tolerated);
  TSimulatedWindow rig(profile.toStdString());
  QVERIFY(rig.identify());
  TMainForm &window = rig.window;
  window.SelectPage(window.TabNivUXStatus);
  // One good tick first, so the position label holds a real value to compare against while the
  // time-outs follow.
  window.LoopTimerTimer();
  const QString shownPosition = window.lblPosUnit->text();
  rig.setModel([](sim::Model &m) { m.setEncoderPresent(false); });

  // During each tolerated time-out the form stays connected and the position label keeps the last
  // good value untouched.
  for (int i = 0; i < tolerated; ++i) {
    window.LoopTimerTimer();
    QVERIFY(window.EncoderConnected);
    QCOMPARE(window.lblPosUnit->text(), shownPosition);
  }
  // One time-out beyond the tolerance disconnects. The tolerance counter is then back at 0, so the
  // next connection starts with its full allowance.
  window.LoopTimerTimer();
  QVERIFY(!window.EncoderConnected);
  QCOMPARE(TFormInternals(window).WAR_DisconnectCounter(), 0);
}

void TestMainLoop::readsInterfaceOnSettingsPage() {
  TSimulatedWindow rig("nivux");
  QVERIFY(rig.identify());
  TMainForm &window = rig.window;
  window.SelectPage(window.TabSettings);
  // With the comms log on, the tick's exchanges are moved into the memo. That is why CommLog is
  // empty afterwards.
  window.cbLogComms->setChecked(true);

  window.LoopTimerTimer();
  // The version and info labels begin with what the simulated interface replies, and the info
  // label ends with its padded comm-OK text.
  QVERIFY(window.lblRXv->text().startsWith("U380-4K"));
  QVERIFY(window.lblRXi->text().startsWith("84:20"));
  QVERIFY(window.lblRXi->text().endsWith("     BiSS master comm OK"));
  QCOMPARE(window.lblRX4->text().trimmed().size(), 16);
  for (const TLabel *label :
       {window.lblRXm, window.lblRXb, window.lblRXe, window.lblRXt, window.lblRXs, window.lblRXr})
    QVERIFY2(!label->text().isEmpty() && label->text() != label->objectName(),
             qPrintable(label->objectName()));

  // The comms log moved into the memo shows the readout's order, then the frame.
  QStringList sent;
  // Only lines that start with "TX:" are commands sent, and the prefix is dropped. The nine
  // readout commands come first in that order, then the tick's own position read.
  for (const QString &line : MemoText(window).split('\n'))
    if (line.startsWith("TX:")) sent << line.mid(3);
  QCOMPARE(sent, (QStringList{"v", "i", "4", "m", "b", "e", "t", "s", "r", "4"}));
  QVERIFY(CommLog.isEmpty());
  // Unchecking the box also clears the global LogCommsEnabled, so later ticks and tests run
  // without logging.
  window.cbLogComms->setChecked(false);
  QVERIFY(!LogCommsEnabled);
}

void TestMainLoop::logMemoKeepsTheLastLines() {
  TSimulatedWindow rig("nivux");
  QVERIFY(rig.identify());
  TMainForm &window = rig.window;
  window.cbLogComms->setChecked(true);
  // 10100 lines are added directly, 100 more than the memo keeps, before the tick adds its
  // exchanges after them.
  for (int line = 1; line <= 10100; ++line) window.AddToMemo(QString::number(line));
  window.LoopTimerTimer();  // the tick's exchanges come last

  const QStringList lines = MemoText(window).split('\n');
  QVERIFY(lines.size() <= 10000);
  QVERIFY(lines.first().toInt() > 100);
  QVERIFY(lines.contains(QStringLiteral("10099")));
  // The frame received by the tick is among the last lines, so the trimming kept it.
  QVERIFY(lines.contains(QStringLiteral("RX:") + EncoderPosition.RxData));
  // The tooltip states the line limit in the current locale's format, here "10,000".
  QVERIFY(window.Memo1->toolTip().contains(QLocale().toString(10000)));
}

void TestMainLoop::reidentificationKeepsTheShownPage_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QString>("page");
  QTest::newRow("NivUX status") << "nivux"
                                << "TabNivUXStatus";
  QTest::newRow("Dravo status") << "dravo"
                                << "tabDravoStatus";
}

void TestMainLoop::reidentificationKeepsTheShownPage() {
  QFETCH(QString, profile);
  QFETCH(QString, page);
  TSimulatedWindow rig(profile.toStdString());
  QVERIFY(rig.identify());
  TMainForm &window = rig.window;
  // The page is looked up by the object name in the data row, so one body covers the status pages
  // of both families.
  QWidget *shown = window.Page->findChild<QWidget *>(page);
  window.SelectPage(shown);
  ReplyTimeoutMs = 30;

  // One lost reply: the tick fails and the next one identifies the encoder again.
  rig.setModel([](sim::Model &m) { m.setFaults(sim::Faults{.dropProbability = 1.0}); });
  // Every reply is dropped, so this tick fails and leaves the form disconnected. The page the user
  // had selected is still recorded.
  window.LoopTimerTimer();
  QVERIFY(!window.EncoderConnected);
  rig.setModel([](sim::Model &m) { m.setFaults({}); });
  // With the faults cleared, this tick identifies the encoder again. The assertions check that the
  // page shown before the loss is still current and that communication is normal.
  window.LoopTimerTimer();

  QVERIFY(window.EncoderConnected);
  QCOMPARE(window.Page->currentWidget(), shown);
  QCOMPARE(window.lblStatus->text(), QString("Comm OK"));
}

void TestMainLoop::revealedPagesStayWithTheEncoder_data() {
  QTest::addColumn<QString>("change");  // what happens between the two identifications
  QTest::addColumn<bool>("kept");
  QTest::newRow("a lost reply, the same encoder") << "lost reply" << true;
  QTest::newRow("another encoder of the same kind") << "other encoder" << false;
  QTest::newRow("a new connection") << "new connection" << false;
}

// Pages revealed with Ctrl+A stay, with the page shown and what the pages hold, while
// the encoder is the same; another encoder or connection starts from its family's pages.
void TestMainLoop::revealedPagesStayWithTheEncoder() {
  QFETCH(QString, change);
  QFETCH(bool, kept);
  TSimulatedWindow rig("nivux");
  QVERIFY(rig.identify());
  TMainForm &window = rig.window;
  // Ctrl is pressed first and released last, as a user's hands do. In between, A goes down and up
  // with the modifier, which reveals the extra pages.
  QTest::keyPress(&window, Qt::Key_Control);
  QTest::keyPress(&window, Qt::Key_A, Qt::ControlModifier);
  QTest::keyRelease(&window, Qt::Key_A, Qt::ControlModifier);
  QTest::keyRelease(&window, Qt::Key_Control);
  QVERIFY(window.Page->isTabVisible(window.Page->indexOf(window.TabRegBanks)));
  window.SelectPage(window.TabRegBanks);
  // Text typed into an edit on the revealed page, to see whether the pages' contents survive the
  // next identification.
  window.edAC_PosFiltVal->setText(QStringLiteral("123"));
  ReplyTimeoutMs = 30;

  // A new connection reopens the interface and starts the encoder up again. The other two rows go
  // through a lost reply on the open connection.
  if (change == QLatin1String("new connection")) {
    QVERIFY(rig.connect());
    QTest::qWait(2 * sim::Model::kDefaultBootDelayMs);  // the supply was switched off and on
    rig.tick();
    QVERIFY(window.EncoderConnected);
  } else {
    // The encoder is swapped for another of the same kind before the lost reply, so the
    // identification that follows sees a different encoder.
    if (change == QLatin1String("other encoder")) rig.replaceEncoder();
    rig.setModel([](sim::Model &m) { m.setFaults(sim::Faults{.dropProbability = 1.0}); });
    window.LoopTimerTimer();
    QVERIFY(!window.EncoderConnected);
    rig.setModel([](sim::Model &m) { m.setFaults({}); });
    window.LoopTimerTimer();
    QVERIFY(window.EncoderConnected);
  }

  // When kept, all three revealed pages stay visible, TabRegBanks is still shown and its edit
  // still holds "123". Otherwise the pages are hidden again and the edit is empty.
  for (QWidget *page : {window.TabUserMem, window.TabRegBanks, window.tabTest})
    QCOMPARE(window.Page->isTabVisible(window.Page->indexOf(page)), kept);
  QCOMPARE(window.IsPageShown(window.TabRegBanks), kept);
  QCOMPARE(window.edAC_PosFiltVal->text(), kept ? QStringLiteral("123") : QString());
  // After a lost reply, the family's status page is visible in either case. After a new connection
  // it is not required.
  QVERIFY(window.Page->isTabVisible(window.Page->indexOf(window.TabNivUXStatus)) ||
          change == QLatin1String("new connection"));
}

void TestMainLoop::userPageSwitchRestartsTheLoop() {
  TSimulatedWindow rig("nivux");
  QVERIFY(rig.identify());
  TMainForm &window = rig.window;
  // The window is shown so the tab bar is laid out and the click lands on the tab.
  window.show();
  // The loop is stopped, so an active LoopTimer later can only come from the click.
  window.LoopTimer->stop();
  // A delay of 1 is the value the click is expected to replace.
  window.seFrekvencaBranja->setValue(1);  // left there by "Max update rate"

  QTabBar *tabs = window.Page->tabBar();
  // A real mouse click goes through the user's page switch. That switch resets the delay of 1 to
  // 50 and starts the loop.
  QTest::mouseClick(tabs, Qt::LeftButton, {},
                    tabs->tabRect(window.Page->indexOf(window.TabPosition)).center());
  QVERIFY(window.IsPageShown(window.TabPosition));
  QCOMPARE(window.seFrekvencaBranja->value(), 50);
  QVERIFY(window.LoopTimer->isActive());

  window.LoopTimerTimer();
  QCOMPARE(window.lblStatus->text(), QString("Comm OK"));
}

void TestMainLoop::lostPortHandsBackToDiscoveryAndReconnects() {
  TSimulatedWindow rig("nivux");
  QVERIFY(rig.identify());
  TMainForm &window = rig.window;

  // The port goes away under the open handle, so the next exchange fails at the port rather than
  // at the encoder.
  rig.server.unplug();
  window.LoopTimerTimer();
  // A port failure gives a communication error below -1. The loop stops and hands over to the
  // discovery timer, unlike an encoder time-out.
  QVERIFY(EncoderPosition.ErrComm < -1);
  QVERIFY(window.lblStatus->text().startsWith("Error\r\n"));
  QVERIFY(!window.LoopTimer->isActive());
  QVERIFY(window.initTimer->isActive());

  // The first search tick switches the supply off on the dead port and collapses.
  window.initTimerTimer();
  // Switching the supply off fails on the dead port and writes an error into the power result. The
  // handle is then invalidated and the window shrinks to the header height.
  QVERIFY(window.lblEncoderPowerResult->text().startsWith("Error -"));
  QCOMPARE(InterfacePort, InvalidPortHandle);
  QCOMPARE(window.height(), window.pnl1Top->height() + window.pnl2Mid->height() + 15);
  QVERIFY(window.initTimer->isActive());

  // Once the port is back, the next discovery tick opens it and starts the loop. The loop's first
  // tick identifies the encoder.
  QVERIFY(rig.server.replug());
  window.initTimerTimer();
  QVERIFY(InterfacePort != InvalidPortHandle);
  QVERIFY(window.LoopTimer->isActive());
  window.LoopTimerTimer();
  QVERIFY(window.EncoderConnected);
  QCOMPARE(window.lblStatus->text(), QString("Comm OK"));
}

void TestMainLoop::frameLengthsSetTheScaling_data() {
  QTest::addColumn<int>("family");
  QTest::addColumn<int>("singleturn");
  QTest::addColumn<int>("denominator");

  // For family 2 the denominator follows 2^singleturn: 2^19 = 524288. 2^24 = 16777216 and 2^32
  // exceed the spin edit's maximum of 10000000, so the value ends there. Family 5 keeps the 10000
  // set before.
  QTest::newRow("19 bits") << 2 << 19 << 524288;
  QTest::newRow("24 bits stay at the spin edit's maximum") << 2 << 24 << 10000000;
  QTest::newRow("32 bits") << 2 << 32 << 10000000;
  QTest::newRow("millimetre kind keeps its scale") << 5 << 19 << 10000;
}

void TestMainLoop::frameLengthsSetTheScaling() {
  QFETCH(int, family);
  QFETCH(int, singleturn);
  // A bare form with no rig behind it. Its discovery timer is stopped so no tick runs, and the
  // form is fed only through the globals and controls below.
  TMainForm window;
  window.initTimer->stop();
  // The family decides whether the singleturn length rewrites the denominator.
  EncoderFamily = static_cast<quint8>(family);
  window.seNominator->setValue(25);
  window.seDenominator->setValue(10000);
  window.sePosSTlen->setValue(singleturn);
  // Setting the spin edit also writes the global SingleturnBits, which the frame decoding reads.
  QCOMPARE(SingleturnBits, quint8(singleturn));
  QTEST(window.seDenominator->value(), "denominator");
  // Resolution is the nominator over the denominator, for example 25 / 524288 for 19 bits and 25 /
  // 10000 for family 5.
  QCOMPARE(TFormInternals(window).EncoderResolution(), 25.0 / window.seDenominator->value());
}

QTEST_MAIN(TestMainLoop)
#include "tst_mainloop.moc"

// The header counts what a technician needs to tell a bad cable from a bad encoder; a
// click starts the counts again.
void TestMainLoop::linkCountsTellCableFromEncoder() {
  TSimulatedWindow rig("nivux");
  TMainForm &window = rig.window;
  // The label is read fresh on each call, so each comparison sees the counters as they are at that
  // moment.
  const auto counts = [&window] { return window.lblLinkCounters->text(); };
  QVERIFY(rig.identify());
  QCOMPARE(counts(), QStringLiteral("CRC 0  time-outs 0  errors 0  warnings 0  reconnects 0"));

  // Three frames with both status bits add 3 errors and 3 warnings. The two frames that follow
  // with a CRC fault add 2 CRC and leave errors and warnings at 3.
  rig.setModel([](sim::Model &m) { m.setFaults(sim::Faults{.frameError = true, .frameWarning = true}); });
  for (int tick = 0; tick < 3; ++tick) rig.tick();
  rig.setModel([](sim::Model &m) { m.setFaults(sim::Faults{.crcErrorEveryNth = 1}); });
  for (int tick = 0; tick < 2; ++tick) rig.tick();
  QCOMPARE(counts(), QStringLiteral("CRC 2  time-outs 0  errors 3  warnings 3  reconnects 0"));

  // The encoder stops answering and comes back: one time-out, one reconnect.
  rig.setModel([](sim::Model &m) {
    m.setFaults({});
    m.setEncoderPresent(false);
  });
  // This tick times out once. The next tick with the encoder back counts one reconnect and ends
  // connected.
  rig.tick();
  rig.setModel([](sim::Model &m) { m.setEncoderPresent(true); });
  rig.tick();
  QVERIFY(window.EncoderConnected);
  QCOMPARE(counts(), QStringLiteral("CRC 2  time-outs 1  errors 3  warnings 3  reconnects 1"));
  QVERIFY(window.lblLinkCounters->toolTip().contains(QLatin1String("1 time-outs")));

  // A click on the header label sets all five counters back to zero.
  QTest::mouseClick(window.lblLinkCounters, Qt::LeftButton);
  QCOMPARE(counts(), QStringLiteral("CRC 0  time-outs 0  errors 0  warnings 0  reconnects 0"));

  // The interface found again counts once, not again for the encoder it then identifies
  // once it has started.
  QVERIFY(rig.connect());
  QTest::qWait(200);
  rig.tick();
  QVERIFY(window.EncoderConnected);
  QCOMPARE(counts(), QStringLiteral("CRC 0  time-outs 0  errors 0  warnings 0  reconnects 1"));
}
