// The self-calibration without a window, against the simulator: the start writes the
// parameters and takes the counter, the wait ends with the encoder's first answer or
// at the time limit, and the live reading finds the status and the measured mounting
// of each family.

#include "SimInspection.h"
#include "SimulatedLink.h"
#include "link/EncoderCommands.h"
#include "operations/config/SelfCalibrationOperations.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

namespace {

sim::Options Calibrating(const std::string &profile, double seconds) {
  sim::Options options{.profile = profile};
  options.selfCalibration = {.seconds = seconds,
                             .outcome = sim::SelfCalOutcome::Success,
                             .userErrorMap = false,
                             .eccentricityUm = 20,
                             .eccentricityAngleDeg = 300,
                             .radialShiftUm = -10};
  return options;
}

TEncoderSignature Signature(sim::PtyServer &server) {
  TEncoderSignature signature;
  server.withModel([&](sim::Model &m) {
    signature.KVT_FWverMajor = m.profile().firmware.major;
    signature.KVT_FWverMinor = m.profile().firmware.minor;
    signature.KVT_FWverSVN = m.profile().firmware.svn;
  });
  return signature;
}

// A wait on the real clock that only sleeps, and counts the progress it was shown;
// it cancels when it has been shown cancelAfter times (0: never).
struct TPlainWait {
  int progressShown = 0;
  int cancelAfter = 0;
  TSelfCalWaitSteps steps() {
    return {.TickMs = [] { return quint32(QDateTime::currentMSecsSinceEpoch()); },
            .Wait = [](quint32 ms) { QThread::msleep(ms); },
            .Progress = [this](quint32, quint32) { return ++progressShown != cancelAfter; }};
  }
};

}  // namespace

class TestSelfCalibrationOperations : public QObject {
  Q_OBJECT

 private slots:
  void startWaitAndRead_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("family");
    QTest::addColumn<QStringList>("parameterWrites");
    QTest::newRow("family 2") << "nivux" << 2
                              << QStringList{"Ws000:064", "Ws001:025", "Ws014:026", "Ws000:064", "Ws003:033"};
    QTest::newRow("family 3") << "nivux-b2" << 3
                              << QStringList{"Ws004:064", "Ws001:004", "Ws014:005", "Ws004:064", "Ws003:012"};
  }
  void startWaitAndRead() {
    QFETCH(QString, profile);
    QFETCH(int, family);
    QFETCH(QStringList, parameterWrites);
    TSimulatedLink link(Calibrating(profile.toStdString(), 0.4));
    QVERIFY(link.open());
    const TSelfCalStatusPlace place = *SelfCalStatusPlace(quint8(family));
    const TSelfCalParameterPlaces places = SelfCalParameterPlaces(quint8(family), Signature(link.server));
    const TSelfCalStart start = ParseSelfCalStart(places, "270", "3");
    QCOMPARE(start.LimitMs, 3150u);

    link.server.clearExchangeLog();
    quint8 counter = 9;
    QVERIFY(StartSelfCalibration(place, places, start, counter));
    QCOMPARE(counter, quint8(0));
    const QStringList writes = CommandsSent(link.server, "Ws");
    QCOMPARE(writes.mid(0, parameterWrites.size()), parameterWrites);
    QCOMPARE(writes.mid(writes.size() - 2), (QStringList{"Ws183:072", "Ws065:073"}));

    TPlainWait wait;
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(WaitForSelfCalibration(place, start.LimitMs, wait.steps()), TSelfCalWaitEnd::Answered);
    QVERIFY(elapsed.elapsed() >= 300);
    QVERIFY(elapsed.elapsed() < 3000);
    QVERIFY(wait.progressShown >= 2);

    TSelfCalReading reading;
    QCOMPARE(ReadSelfCalibration(place, true, reading), TSelfCalReadOutcome::Read);
    const TSelfCalStatus status = DecodeSelfCalStatus(quint8(family), reading.Raw);
    QCOMPARE(status.Counter, quint8(1));
    QVERIFY(reading.Results);
    QCOMPARE(reading.Results->Eccentricity, quint16(20));
    QCOMPARE(reading.Results->Angle, quint16(300));
    QCOMPARE(reading.Results->RadialShift, qint16(-10));
  }

  // The wait ends at the limit while the encoder is still busy; its status read then
  // counts as busy, not as a failure.
  void theTimeLimitEndsTheWait() {
    TSimulatedLink link(Calibrating("nivux", 30));
    QVERIFY(link.open());
    const TSelfCalStatusPlace place = *SelfCalStatusPlace(FamilyNivUX);
    quint8 counter = 0;
    QVERIFY(StartSelfCalibration(place, {}, {}, counter));
    TPlainWait wait;
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(WaitForSelfCalibration(place, 300, wait.steps()), TSelfCalWaitEnd::TimeLimit);
    QVERIFY(elapsed.elapsed() >= 300);
    QVERIFY(elapsed.elapsed() < 2000);
    TSelfCalReading reading;
    QCOMPARE(ReadSelfCalibration(place, true, reading), TSelfCalReadOutcome::Busy);
  }

  // The front end may end the wait, and a port that fails ends it at once: neither
  // waits for the limit, and a lost interface is no busy encoder.
  void theWaitEndsEarly_data() {
    QTest::addColumn<bool>("unplug");
    QTest::newRow("cancelled") << false;
    QTest::newRow("interface lost") << true;
  }
  void theWaitEndsEarly() {
    QFETCH(bool, unplug);
    TSimulatedLink link(Calibrating("nivux", 30));
    QVERIFY(link.open());
    const TSelfCalStatusPlace place = *SelfCalStatusPlace(FamilyNivUX);
    quint8 counter = 0;
    QVERIFY(StartSelfCalibration(place, {}, {}, counter));
    TPlainWait wait;
    if (unplug)
      link.server.unplug();
    else
      wait.cancelAfter = 3;
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(WaitForSelfCalibration(place, 20000, wait.steps()),
             unplug ? TSelfCalWaitEnd::InterfaceLost : TSelfCalWaitEnd::Cancelled);
    QVERIFY(elapsed.elapsed() < 3000);
    QCOMPARE(wait.progressShown, unplug ? 1 : 3);
  }

  // The results lie in bank 0 whatever bank another tool left selected.
  void resultsAreReadFromBankZero() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    link.withModel([](sim::Model &m) {
      m.setReg(0, 0x1B, 0);
      m.setReg(0, 0x1C, 12);
      m.setReg(5, 0x1B, 0x40);
      m.setReg(5, 0x1C, 0);
    });
    QVERIFY(SelectBank(5));
    TSelfCalReading reading;
    QCOMPARE(ReadSelfCalibration(*SelfCalStatusPlace(FamilyNivUX), true, reading), TSelfCalReadOutcome::Read);
    QCOMPARE(reading.Results->Eccentricity, quint16(12));
  }

  void aFailedResultsReadFails() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    // The status read is answered; then the port vanishes.
    const unsigned unplugAfter = unsigned(link.server.exchanges()) + 1;
    link.withModel([&](sim::Model &m) { m.setFaults(sim::Faults{.unplugAfterExchanges = unplugAfter}); });
    TSelfCalReading reading;
    QCOMPARE(ReadSelfCalibration(*SelfCalStatusPlace(FamilyNivUX), true, reading),
             TSelfCalReadOutcome::Failed);
  }

  void aFailedStartSendsNoCommand() {
    TSimulatedLink link(sim::Options{.profile = "nivux", .faults = sim::Faults{.encoderAbsent = true}});
    QVERIFY(link.open());
    ReplyTimeoutMs = 100;
    link.server.clearExchangeLog();
    quint8 counter = 0;
    QVERIFY(!StartSelfCalibration(*SelfCalStatusPlace(FamilyNivUX), {}, {}, counter));
    QVERIFY(!CommandsSent(link.server, "Ws").contains(QStringLiteral("Ws065:073")));
  }
};

QTEST_GUILESS_MAIN(TestSelfCalibrationOperations)
#include "tst_selfcalibrationoperations.moc"
