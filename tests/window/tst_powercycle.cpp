// The power-cycling test against the simulator, driven by its own timer as in use:
// the count down, the log of jumps and of power-ups without a position, its summary
// and record, the stop when the interface goes, and the loop left alone by page
// switches meanwhile.

#include "FormInternals.h"
#include "RecordRows.h"
#include "SimulatedWindow.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Steps this far apart leave the simulated encoder (40 ms boot) time to start.
constexpr int StepMs = 70;

// Simulated window for power cycling. The constructor identifies the encoder and sets the shaft
// speed; the helpers start the test, wait for it to end, and read back the log and the commands
// sent.
struct TCyclingWindow : TSimulatedWindow {
  // Constructors cannot use QVERIFY, so a failed identify ends the whole run with qFatal instead
  // of running a test against a window that has no encoder.
  explicit TCyclingWindow(double rpm = 0) : TSimulatedWindow("nivux") {
    if (!identify()) qFatal("the simulated encoder was not identified");
    setModel([rpm](sim::Model &model) { model.setShaftRpm(rpm); });
    // Minimum and maximum delay are both set to StepMs, so every step waits exactly StepMs and the
    // timing of each test stays fixed.
    window.seIzklopDelayMin->setValue(StepMs);
    window.seIzklopDelayMax->setValue(StepMs);
  }
  // The count and the at-rest choice are set first, because checking cbCiklirajIzklope starts the
  // test with whatever values those boxes hold at that moment.
  void start(int count, bool atRest) {
    window.seSteviloIzklopov->setValue(count);
    window.cbCiklirajStacionarno->setChecked(atRest);
    window.cbCiklirajIzklope->setChecked(true);
  }
  // Polls every 10 ms while events keep running, and returns true only if the window cleared the
  // box itself before the deadline.
  bool waitForStop(int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (window.cbCiklirajIzklope->isChecked() && !deadline.hasExpired()) QTest::qWait(10);
    return !window.cbCiklirajIzklope->isChecked();
  }
  // Reads Memo1 and drops empty lines, so a trailing newline adds no extra entry.
  QStringList log() const { return window.Memo1->toPlainText().split('\n', Qt::SkipEmptyParts); }
  QStringList linesStarting(const QString &start) const {
    // The start text becomes a regular expression anchored with '^', so any special characters in
    // it must be escaped by the caller.
    return log().filter(QRegularExpression('^' + start));
  }
  // Counts only log entries that equal "TX:" plus the command exactly. Each match adds 1 through
  // the bool, so "F" never counts longer commands that begin with F.
  qsizetype sent(const QString &command) const {
    qsizetype count = 0;
    for (const std::string &line : server.exchangeLog())
      count += QString::fromStdString(line) == "TX:" + command;
    return count;
  }
  // Counts of a twentieth of a turn, in the readout's units more than the tolerance at rest.
  std::int64_t jumpCounts() const { return std::int64_t(1) << (SingleturnBits - 4); }
  void injectJumpAtNextPowerUp(std::int64_t counts) {
    // Copies the model's current faults and changes only the power-up jump, so any fault set
    // earlier stays in force.
    setModel([counts](sim::Model &model) {
      sim::Faults faults = model.faults();
      faults.powerUpJumpCounts = counts;
      model.setFaults(faults);
    });
  }
};

}  // namespace

// Each slot builds its own TCyclingWindow, so no state carries over from one test to the next.
class TestPowerCycle : public QObject {
  Q_OBJECT

 private slots:
  void restingEncoderCountsDownWithoutJumps();
  void jumpAtPowerUpIsLogged();
  void lastPowerUpIsChecked();
  void turningShaftLearnsItsDirection();
  void powerUpWithoutPositionIsLoggedAndKeepsTheReference();
  void noEncoderLogsOneLinePerPowerUp();
  void startWithoutPositionTakesTheFirstReading();
  void lostInterfaceStopsTheTest();
  void countZeroStopsAtTheFirstStep();
  void clearingTheBoxStopsWithoutStopLine();
  void pageSwitchLeavesTheLoopOff_data();
  void pageSwitchLeavesTheLoopOff();
  void delayBoundsHoldEachOther();
};

void TestPowerCycle::restingEncoderCountsDownWithoutJumps() {
  TCyclingWindow sim;
  sim.start(3, true);
  QCOMPARE(sim.window.Page->currentWidget(), sim.window.tabTest);
  QVERIFY(!sim.window.LoopTimer->isActive());
  // The noise measurement would read through the supply switching.
  QVERIFY(!sim.window.btnPositionNoise->isEnabled());
  QVERIFY(sim.waitForStop());
  QVERIFY(sim.window.btnPositionNoise->isEnabled());

  // The same summary text must appear both as the last log line and as the record's message.
  const QString summary("Summary: 3 power-ups done, 0 jumps found, 0 power-ups without a position");
  QCOMPARE(sim.log(), (QStringList{"Cikliranje start 3x", "Cikliranje stop", summary}));
  const std::vector<TRecordRow> rows = RecordRows(sim);
  QCOMPARE(rows.size(), std::size_t(1));
  QCOMPARE(rows[0].Operation, QStringLiteral("power-cycle-test"));
  QCOMPARE(rows[0].Parameters.value("power_ups").toInt(), 3);
  QCOMPARE(rows[0].Outcome, QStringLiteral("done"));
  QCOMPARE(rows[0].Message, summary);
  QCOMPARE(rows[0].After.value("power_ups_done").toInt(), 3);
  // The count box counts down to 0, one step per power-up done.
  QCOMPARE(sim.window.seSteviloIzklopov->value(), 0);
  // Three power-ups send "F" exactly three times; "N" may be sent more often than that.
  QCOMPARE(sim.sent("F"), 3);
  QVERIFY(sim.sent("N") >= 3);
  QCOMPARE(sim.window.rgEncoderPower->itemIndex(), 0);
  bool supplyOn = false;
  // setModel is used here only to read the model, through the captured flag.
  sim.setModel([&](sim::Model &model) { supplyOn = model.supplyOn(); });
  QVERIFY(supplyOn);
  // After the test the switching timer is stopped and the position loop runs again.
  QVERIFY(!sim.window.timerOnOff->isActive());
  QVERIFY(sim.window.LoopTimer->isActive());
}

void TestPowerCycle::jumpAtPowerUpIsLogged() {
  TCyclingWindow sim;
  // The fault is injected before start, so it hits the first power-up. The bracket in each jump
  // line holds the count left after that power-up: 2, then 1, out of 3.
  sim.injectJumpAtNextPowerUp(sim.jumpCounts());
  sim.start(3, true);
  QVERIFY(sim.waitForStop());
  // The misread lasts until the next power-up, which reads the true position again.
  const QStringList jumps = sim.linesStarting("Position jump");
  QCOMPARE(jumps.size(), 2);
  QVERIFY2(jumps[0].startsWith("Position jump > 2°! (") && jumps[0].endsWith(") [2]"), qPrintable(jumps[0]));
  QVERIFY2(jumps[1].startsWith("Position jump < 2°! (") && jumps[1].endsWith(") [1]"), qPrintable(jumps[1]));
}

void TestPowerCycle::lastPowerUpIsChecked() {
  TCyclingWindow sim;
  sim.injectJumpAtNextPowerUp(sim.jumpCounts());
  // With a single power-up the jump still gets checked and logged, with [0], before the stop line
  // and the summary.
  sim.start(1, true);
  QVERIFY(sim.waitForStop());
  const QStringList jumps = sim.linesStarting("Position jump");
  QCOMPARE(jumps.size(), 1);
  QVERIFY2(jumps[0].startsWith("Position jump > 2°! (") && jumps[0].endsWith(") [0]"), qPrintable(jumps[0]));
  QCOMPARE(sim.log().mid(sim.log().size() - 2),
           (QStringList{"Cikliranje stop",
                        "Summary: 1 power-ups done, 1 jumps found, 0 power-ups without a position"}));
  QCOMPARE(sim.sent("F"), 1);
  // An encoder whose position jumped fails the test.
  QCOMPARE(RecordRows(sim).at(0).Outcome, QStringLiteral("failed"));
}

void TestPowerCycle::turningShaftLearnsItsDirection() {
  // About 10 degrees a cycle: along the direction and below the step limit.
  TCyclingWindow sim(10);
  sim.start(4, false);
  QVERIFY(sim.waitForStop());
  QCOMPARE(sim.linesStarting("Position jump"), QStringList());
  const TFormInternals form(sim.window);
  QVERIFY(!form.CikliranjeSmerInit());
  QCOMPARE(form.CikliranjeSmer(), 1.0);
  QCOMPARE(sim.log().at(sim.log().size() - 2), QString("Cikliranje stop"));
}

void TestPowerCycle::powerUpWithoutPositionIsLoggedAndKeepsTheReference() {
  TCyclingWindow sim;
  // The first power-ups find the encoder still starting.
  sim.setModel([](sim::Model &model) { model.setBootDelayMs(1000); });
  sim.start(4, true);
  // The test waits until at least two failures are logged, then removes the boot delay so that the
  // later power-ups succeed.
  QTRY_VERIFY_WITH_TIMEOUT(sim.linesStarting("No position after power-up").size() >= 2, 5000);
  sim.setModel([](sim::Model &model) { model.setBootDelayMs(0); });
  QVERIFY(sim.waitForStop());

  const QStringList failures = sim.linesStarting("No position after power-up");
  // The first failure comes from the first of 4 power-ups, so its bracket shows 3.
  QVERIFY2(failures[0].startsWith("No position after power-up (") && failures[0].endsWith(") [3]"),
           qPrintable(failures[0]));
  // Each on a line of its own; later power-ups compare with the position before the
  // failures: no jump.
  const QStringList log = sim.log();
  // The filter returns the whole log only if every line is a start, stop, failure or summary line,
  // which means no jump line was logged.
  QCOMPARE(log.filter(QRegularExpression("^(Cikliranje|No position after power-up \\(|Summary)")), log);
  QCOMPARE(sim.log().at(sim.log().size() - 2), QString("Cikliranje stop"));
}

// Without an encoder every power-up logs one line, and the reading after the start
// none beside the start's own.
void TestPowerCycle::noEncoderLogsOneLinePerPowerUp() {
  TCyclingWindow sim;
  sim.setModel([](sim::Model &model) { model.setEncoderPresent(false); });
  // A 20 ms reply timeout keeps each of the failed reads short. The value is set back to 500
  // afterward.
  ReplyTimeoutMs = 20;
  sim.start(5, true);
  QVERIFY(sim.waitForStop(30000));
  ReplyTimeoutMs = 500;
  const QStringList log = sim.log();
  QCOMPARE(log.filter(QRegularExpression("^No position at start \\(")).size(), 1);
  QCOMPARE(sim.linesStarting("No position after power-up").size(), 5);
  // The failed reading at start has its own line but is not counted among the power-ups without a
  // position.
  QCOMPARE(log.last(), QString("Summary: 5 power-ups done, 0 jumps found, 5 power-ups without a position"));
  QCOMPARE(RecordRows(sim).at(0).Outcome, QStringLiteral("failed"));
}

void TestPowerCycle::startWithoutPositionTakesTheFirstReading() {
  TCyclingWindow sim;
  // Item 1 switches the supply off before start, so the start reading fails. The first power-up
  // then supplies the reference, and no power-up counts as failed.
  sim.window.rgEncoderPower->setItemIndex(1);  // supply off: nothing to read at the start
  sim.start(3, true);
  QVERIFY(sim.waitForStop());
  const QStringList log = sim.log();
  QCOMPARE(log.size(), 4);
  QCOMPARE(log[0], QString("Cikliranje start 3x"));
  QVERIFY2(log[1].startsWith("No position at start ("), qPrintable(log[1]));
  QCOMPARE(log[2], QString("Cikliranje stop"));
  QCOMPARE(log[3], QString("Summary: 3 power-ups done, 0 jumps found, 0 power-ups without a position"));
}

void TestPowerCycle::lostInterfaceStopsTheTest() {
  TCyclingWindow sim;
  sim.start(100, true);
  // The interface is unplugged after about three steps, while the test is still running.
  QTest::qWait(3 * StepMs);
  sim.server.unplug();
  QVERIFY(sim.waitForStop());
  const QStringList log = sim.log();
  QCOMPARE(log.at(log.size() - 2), QString("Cikliranje stop: interface lost"));
  QVERIFY(log.at(log.size() - 3).startsWith("No position after power-up ("));
  QVERIFY2(log.last().startsWith("Summary: "), qPrintable(log.last()));
  const std::vector<TRecordRow> rows = RecordRows(sim);
  QCOMPARE(rows.at(0).Outcome, QStringLiteral("failed"));
  // The record's message is the stop line and the summary, joined with a newline.
  QCOMPARE(rows.at(0).Message, log.mid(log.size() - 2).join('\n'));
  QVERIFY(!sim.window.timerOnOff->isActive());
  // Discovery has the link now; the loop waits for it.
  QVERIFY(sim.window.initTimer->isActive());
  QVERIFY(!sim.window.LoopTimer->isActive());
  // The discovery timer is stopped so it does not keep polling the unplugged link after the test.
  sim.window.initTimer->stop();
}

void TestPowerCycle::countZeroStopsAtTheFirstStep() {
  TCyclingWindow sim;
  // With a count of 0 the first step ends the test: no "F" is sent and the supply stays on.
  sim.start(0, true);
  QVERIFY(sim.waitForStop());
  QCOMPARE(sim.log(),
           (QStringList{"Cikliranje start 0x", "Cikliranje stop",
                        "Summary: 0 power-ups done, 0 jumps found, 0 power-ups without a position"}));
  QCOMPARE(sim.sent("F"), 0);
  QCOMPARE(sim.window.rgEncoderPower->itemIndex(), 0);
}

void TestPowerCycle::clearingTheBoxStopsWithoutStopLine() {
  TCyclingWindow sim;
  sim.start(100, true);
  QTRY_VERIFY(sim.sent("F") >= 1);
  // Clearing the box by hand cancels the test. The supply is switched back on and a summary is
  // written, but no stop line appears.
  sim.window.cbCiklirajIzklope->setChecked(false);
  QCOMPARE(sim.window.rgEncoderPower->itemIndex(), 0);
  QVERIFY(!sim.window.timerOnOff->isActive());
  QVERIFY(sim.window.LoopTimer->isActive());
  QVERIFY(!sim.log().contains("Cikliranje stop"));
  QVERIFY2(sim.log().last().startsWith("Summary: "), qPrintable(sim.log().last()));
  QCOMPARE(RecordRows(sim).at(0).Outcome, QStringLiteral("cancelled"));
}

// The loop stays off in both cases: while the power-cycling test runs, and while a refused
// super-fast recording is still checked.
void TestPowerCycle::pageSwitchLeavesTheLoopOff_data() {
  QTest::addColumn<bool>("cycling");
  QTest::newRow("power-cycling test running") << true;
  QTest::newRow("super-fast recording refused") << false;
}

void TestPowerCycle::pageSwitchLeavesTheLoopOff() {
  QFETCH(bool, cycling);
  TCyclingWindow sim;
  TMainForm &window = sim.window;
  QTemporaryDir recordings;
  // Recordings go to a temporary folder, so the header of the refused super-fast file is written
  // there.
  TFormInternals(window).RecordingDirectory() = recordings.path();
  TMessageCatcher messages;
  // Refused with a duration of 0: the loop stays stopped until the box is cleared.
  QCheckBox *box = cycling ? window.cbCiklirajIzklope : window.cbShranjujMeritvePosFAST;
  // A duration of 0 makes the super-fast recording refuse to start, while its box stays checked.
  window.seCasShranjevanja->setValue(0);
  if (cycling)
    sim.start(100, true);
  else
    box->setChecked(true);
  QVERIFY(!window.LoopTimer->isActive());
  window.Page->setCurrentWidget(window.TabPosition);
  window.Page->setCurrentWidget(window.TabSettings);
  QVERIFY(!window.LoopTimer->isActive());

  box->setChecked(false);
  // The loop is stopped by hand, so the page switch that follows must be what starts it again.
  window.LoopTimer->stop();
  window.Page->setCurrentWidget(window.TabPosition);
  QVERIFY(window.LoopTimer->isActive());
}

void TestPowerCycle::delayBoundsHoldEachOther() {
  // This test needs no simulator. The discovery timer is stopped so it does not run during the
  // checks.
  TMainForm window;
  window.initTimer->stop();
  // The minimum also sets the switching timer's interval and becomes the maximum's lowest allowed
  // value.
  window.seIzklopDelayMin->setValue(300);
  QCOMPARE(window.timerOnOff->interval(), 300);
  QCOMPARE(window.seIzklopDelayMax->minimum(), 300);
  // Worked example: a maximum of 200 is held at the 300 minimum; later a minimum of 800 is held at
  // the 500 maximum.
  window.seIzklopDelayMax->setValue(200);  // below the minimum: held there
  QCOMPARE(window.seIzklopDelayMax->value(), 300);
  window.seIzklopDelayMax->setValue(500);
  window.seIzklopDelayMin->setValue(800);  // above the maximum: held there
  QCOMPARE(window.seIzklopDelayMin->value(), 500);
  QCOMPARE(window.seIzklopDelayMin->maximum(), 500);
}

// QTEST_MAIN supplies main, which runs every private slot of TestPowerCycle in the order they are
// declared.
QTEST_MAIN(TestPowerCycle)
#include "tst_powercycle.moc"
