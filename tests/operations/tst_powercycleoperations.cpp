// The power-cycling test as a sequence driven by a clock it is given: scripted
// readings and a clock that does not sleep show the order of its steps, what each
// power-up brings and how it ends; one run against the simulator shows the supply
// really switching.

#include "OutcomeMetaTypes.h"
#include "SimulatedLink.h"
#include "link/U380_BiSS_bidirectional.h"
#include "operations/diagnostics/PowerCycleOperations.h"

#include <QtTest>

#include <deque>

namespace {

// TScript gives the test the switch and the reader it calls and records each call, so a run needs
// no hardware and no real time.
struct TScript {
  std::deque<TPowerUpReading> Readings;  // answered in turn; a position of 0 when used up
  QStringList Events;                    // "on", "off", "read"
  // Each delay the test asked the clock for, in milliseconds, in order.
  QList<int> Waits;

  // The lambdas capture this, so the script must outlive the TPowerCycleTest built from them;
  // switching the supply always succeeds.
  TPowerCycleSteps steps() {
    return {.Supply =
                [this](bool on) {
                  Events << (on ? "on" : "off");
                  return true;
                },
            .ReadPosition =
                [this] {
                  Events << "read";
                  // Once the queue is empty every read gives position 0, which lets tests with no
                  // readings run many power-ups without a jump.
                  if (Readings.empty())
                    return TPowerUpReading{.Kind = TPowerUpReading::Position, .Value = 0, .Error = {}};
                  const TPowerUpReading reading = Readings.front();
                  Readings.pop_front();
                  return reading;
                }};
  }
  std::function<void(int)> clock() {
    // The clock records the wait instead of sleeping, so a run finishes at once.
    return [this](int ms) { Waits << ms; };
  }
};

TPowerUpReading At(double position) {
  return {.Kind = TPowerUpReading::Position, .Value = position, .Error = {}};
}
TPowerUpReading Nothing() {
  return {.Kind = TPowerUpReading::NoPosition, .Value = 0, .Error = "BiSS Timeout"};
}
TPowerUpReading Lost() { return {.Kind = TPowerUpReading::InterfaceLost, .Value = 0, .Error = "port gone"}; }

// MinDelayMs equals MaxDelayMs, so every wait is 100 ms unless a test widens the range; the fixed
// Seed makes the drawn delays repeat.
TPowerCycleSettings Settings(int powerUps, bool atRest = true) {
  return {
      .PowerUps = powerUps, .MinDelayMs = 100, .MaxDelayMs = 100, .AtRest = atRest, .Scale = 0, .Seed = 1};
}

}  // namespace

class TestPowerCycleOperations : public QObject {
  Q_OBJECT

 private slots:
  void everyPowerUpIsReadAndCompared() {
    TScript script;
    // Two power-ups take four readings: the start position, one before the first switch-off, and
    // one after each power-up.
    script.Readings = {At(10), At(10), At(13), At(10.5)};
    TPowerCycleTest test(Settings(2), script.steps());
    QList<TPowerUpCheck> checks;
    const TPowerCycleStep last = RunPowerCycleTest(test, script.clock(), [&](const TPowerUpCheck &check) {
      checks << check;
      return true;
    });
    QCOMPARE(last.State, TPowerCycleState::Finished);
    // Start reading; read, off; on; read, off; on; the last power-up read too.
    QCOMPARE(script.Events, (QStringList{"read", "read", "off", "on", "read", "off", "on", "read"}));
    QCOMPARE(script.Waits, (QList<int>{100, 100, 100, 100, 100}));
    QCOMPARE(checks.size(), 3);
    QCOMPARE(checks[0].Jump, TPowerUpJump::None);   // 10 -> 10 before the first power-up
    QCOMPARE(checks[1].Jump, TPowerUpJump::Above);  // 10 -> 13
    // Remaining counts the power-ups still to come: one of two after the first.
    QCOMPARE(checks[1].Remaining, 1);
    QCOMPARE(checks[2].Jump, TPowerUpJump::Below);  // 13 -> 10.5
    // After the jump to 13 the reference moves there, so 10.5 is judged against 13 and counts as
    // Below.
    QCOMPARE(checks[2].Reference, std::optional(13.0));
    QCOMPARE(test.Summary().Jumps, 2);
    QCOMPARE(test.Remaining(), 0);
  }

  void powerUpWithoutPositionKeepsTheReference() {
    TScript script;
    // A power-up without a position is counted in WithoutPosition but does not move the reference,
    // so the next reading, 11, is compared with 10.
    script.Readings = {At(10), At(10), Nothing(), At(11)};
    TPowerCycleTest test(Settings(2), script.steps());
    QList<TPowerUpCheck> checks;
    RunPowerCycleTest(test, script.clock(), [&](const TPowerUpCheck &check) {
      checks << check;
      return true;
    });
    QCOMPARE(checks[1].Reading.Kind, TPowerUpReading::NoPosition);
    QCOMPARE(checks[2].Reference, std::optional(10.0));
    QCOMPARE(checks[2].Jump, TPowerUpJump::None);
    QCOMPARE(test.Summary().PowerUps, 2);
    QCOMPARE(test.Summary().WithoutPosition, 1);
    // The check taken before any switching is marked as not after a power-up.
    QVERIFY(!checks[0].AfterPowerUp);
    QVERIFY(checks[1].AfterPowerUp);
  }

  void startWithoutPositionTakesTheFirstReading() {
    TScript script;
    // Without a start position the first position read, 50, becomes the reference with nothing to
    // compare; 80 then counts as Above.
    script.Readings = {Nothing(), At(50), At(80)};
    TPowerCycleTest test(Settings(1), script.steps());
    QList<TPowerUpCheck> checks;
    RunPowerCycleTest(test, script.clock(), [&](const TPowerUpCheck &check) {
      checks << check;
      return true;
    });
    QCOMPARE(checks.size(), 3);
    QCOMPARE(checks[0].Reading.Kind, TPowerUpReading::NoPosition);
    QCOMPARE(checks[1].Reference, std::nullopt);  // the first position becomes the reference
    QCOMPARE(checks[2].Jump, TPowerUpJump::Above);
  }

  void endsWhenTheInterfaceIsLost_data() {
    QTest::addColumn<int>("lostAtReading");
    // The loss comes at the first reading or after two good ones.
    QTest::newRow("at the start") << 0;
    QTest::newRow("after a power-up") << 2;
  }
  void endsWhenTheInterfaceIsLost() {
    QFETCH(int, lostAtReading);
    TScript script;
    for (int i = 0; i < lostAtReading; ++i) script.Readings.push_back(At(1));
    script.Readings.push_back(Lost());
    // 100 power-ups outnumber the scripted readings, so only the loss ends the run, and no read
    // follows it.
    TPowerCycleTest test(Settings(100), script.steps());
    const TPowerCycleStep last = RunPowerCycleTest(test, script.clock());
    QCOMPARE(last.State, TPowerCycleState::InterfaceLost);
    QCOMPARE(script.Events.filter("read").size(), lostAtReading + 1);
    QVERIFY(!script.Events.endsWith("off"));
  }

  void callbackStopsTheTest() {
    TScript script;
    TPowerCycleTest test(Settings(100), script.steps());
    int seen = 0;
    const TPowerCycleStep last =
        RunPowerCycleTest(test, script.clock(), [&](const TPowerUpCheck &) { return ++seen < 2; });
    QCOMPARE(last.State, TPowerCycleState::Running);
    QCOMPARE(seen, 2);
  }

  void turningShaftLearnsItsDirection() {
    TScript script;
    script.Readings = {At(100), At(90), At(60), At(70)};
    // With AtRest false the shaft moves: 100, 90, 60 fall, so the direction learned is -1, and the
    // rise to 70 runs against it and counts as Reverse.
    TPowerCycleTest test(Settings(2, false), script.steps());
    QList<TPowerUpJump> jumps;
    RunPowerCycleTest(test, script.clock(), [&](const TPowerUpCheck &check) {
      jumps << check.Jump;
      return true;
    });
    QCOMPARE(test.Direction(), std::optional(-1.0));
    QCOMPARE(jumps, (QList<TPowerUpJump>{TPowerUpJump::None, TPowerUpJump::None, TPowerUpJump::Reverse}));
  }

  void delaysAreDrawnBetweenTheBounds() {
    TScript script;
    TPowerCycleSettings settings = Settings(50);
    // Each wait then falls in [100, 110), and with seed 1 at least one is above 100.
    settings.MaxDelayMs = 110;
    TPowerCycleTest test(settings, script.steps());
    RunPowerCycleTest(test, script.clock());
    QCOMPARE(script.Waits.first(), 100);  // the first step waits the minimum
    for (int wait : script.Waits) QVERIFY(wait >= 100 && wait < 110);
    QVERIFY(std::any_of(script.Waits.begin(), script.Waits.end(), [](int wait) { return wait > 100; }));
  }

  void simulatedEncoderIsSwitchedOffAndOn() {
    sim::Options options{.profile = "nivux"};
    // No boot delay in the simulator lets the clock below skip every wait.
    options.bootDelayMs = 0;
    TSimulatedLink link(options);
    // Counted before the run so that only this test's three power-ups are measured.
    const int powerUpsBefore = [&] {
      int count = 0;
      link.withModel([&](sim::Model &m) { count = m.powerUps(); });
      return count;
    }();
    const auto reading = [] {
      RequestPosition();
      // A communication error or timeout becomes a power-up without a position.
      if (EncoderPosition.ErrComm != TransactOk || EncoderPosition.ErrTimeout) return Nothing();
      return At(double(EncoderPosition.ST_value));
    };
    // SwitchSupply drives the simulator's supply, which the model counts as power-ups.
    TPowerCycleTest test(Settings(3), {.Supply = SwitchSupply, .ReadPosition = reading});
    const TPowerCycleStep last = RunPowerCycleTest(test, [](int) {});
    QCOMPARE(last.State, TPowerCycleState::Finished);
    QCOMPARE(test.Summary().PowerUps, 3);
    QCOMPARE(test.Summary().Jumps, 0);
    int powerUps = 0;
    link.withModel([&](sim::Model &m) { powerUps = m.powerUps(); });
    QCOMPARE(powerUps - powerUpsBefore, 3);
  }
};

QTEST_GUILESS_MAIN(TestPowerCycleOperations)
#include "tst_powercycleoperations.moc"
