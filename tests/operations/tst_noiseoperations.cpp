// The position-noise measurement without a window: which samples it keeps, and the
// signal level and velocity it reads for each encoder family.

#include "SimInspection.h"
#include "SimulatedLink.h"
#include "operations/diagnostics/NoiseOperations.h"

#include <QtTest>

// The first slot runs on scripted readings; the rest run against the simulator.
class TestNoiseOperations : public QObject {
  Q_OBJECT

 private slots:
  void keepsTheFramesThatArrived();
  void signalAndVelocityByFamily_data();
  void signalAndVelocityByFamily();
  void dravoReadsBothWhenTheFirstFails();
  void samplesFromTheSimulator();
};

// Ten samples are asked for but five readings are scripted: frames at 5 and 7 are kept, the
// NoFrame at 6 is skipped, and InterfaceLost at 8 ends the run before 9 is read.
void TestNoiseOperations::keepsTheFramesThatArrived() {
  const QList<std::pair<TPositionReading, quint32>> readings{{TPositionReading::Frame, 5},
                                                             {TPositionReading::NoFrame, 6},
                                                             {TPositionReading::Frame, 7},
                                                             {TPositionReading::InterfaceLost, 8},
                                                             {TPositionReading::Frame, 9}};
  int next = 0;
  QList<int> progress;
  qint32 level = 0;
  float velocity = 0;
  // With the second argument false no velocities are gathered; samplesFromTheSimulator passes true
  // and gets one per sample.
  const TNoiseSamples samples = TakeNoiseSamples(
      10, false, FamilyNivUX, level, velocity,
      [&] {
        // TakeNoiseSamples takes the position from the global EncoderPosition, so the reader sets
        // ST_value before reporting the kind.
        EncoderPosition.ST_value = readings[next].second;
        return readings[next++].first;
      },
      [&](int reading) { progress << reading; });
  QCOMPARE(samples.Positions, (std::vector<double>{5, 7}));
  QVERIFY(samples.Velocities.empty());
  // The reading that ended the measurement is no reading.
  QCOMPARE(progress, (QList<int>{1, 2, 3}));
  // next stops at 4: the fifth reading is never requested.
  QCOMPARE(next, 4);
  QCOMPARE(samples.EndedBy, std::optional(TPositionReading::InterfaceLost));
}

void TestNoiseOperations::signalAndVelocityByFamily_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<quint8>("family");
  QTest::addColumn<QStringList>("commands");
  QTest::addColumn<float>("velocity");
  // Counts and addresses in decimal. 60 rpm: the NivUX registers hold revolutions per minute, Dravo's tenths
  // of revolutions per second.
  QTest::newRow("NivUX") << "nivux" << FamilyNivUX << QStringList{"R07:076"} << 60.0f;
  // The 32-bit layout gives the same 60 rpm from another register address.
  QTest::newRow("NivUX, 32-bit layout") << "nivux-b2" << FamilyNivUXBank2 << QStringList{"R10:078"} << 60.0f;
  // 60 rpm is one revolution per second, ten tenths in Dravo's register, so the velocity read back
  // is 1.0; Dravo takes two reads where NivUX takes one.
  QTest::newRow("Dravo") << "dravo" << FamilyDravo << QStringList{"R02:078", "R02:081"} << 1.0f;
}

void TestNoiseOperations::signalAndVelocityByFamily() {
  QFETCH(QString, profile);
  QFETCH(quint8, family);
  TSimulatedLink link(profile.toStdString());
  link.withModel([](sim::Model &model) {
    model.setSignalLevel(1234, 0);
    model.setShaftRpm(60);
  });
  // The log is cleared after the link is set up, so CommandsSent lists only the reads made by
  // ReadSignalAndVelocity.
  link.server.clearExchangeLog();
  qint32 level = 0;
  float velocity = 0;
  ReadSignalAndVelocity(family, level, velocity);
  QTEST(CommandsSent(link.server), "commands");
  QCOMPARE(level, 1234);
  QTEST(velocity, "velocity");
}

void TestNoiseOperations::dravoReadsBothWhenTheFirstFails() {
  // Every reply is dropped and 50 ms per lost reply keeps the test short; the second Dravo read is
  // still sent after the first fails.
  TSimulatedLink link("dravo", sim::Faults{.dropEveryNth = 1});
  ReplyTimeoutMs = 50;
  link.server.clearExchangeLog();
  qint32 level = 77;
  float velocity = 3.5f;
  ReadSignalAndVelocity(FamilyDravo, level, velocity);
  QCOMPARE(CommandsSent(link.server), (QStringList{"R02:078", "R02:081"}));
  // Failed reads leave the values as they were.
  QCOMPARE(level, 77);
  QCOMPARE(velocity, 3.5f);
}

void TestNoiseOperations::samplesFromTheSimulator() {
  TSimulatedLink link("nivux");
  link.withModel([](sim::Model &model) { model.setSignalLevel(1000, 0); });
  MultiturnBits = 12;
  SingleturnBits = 19;
  qint32 level = 0;
  float velocity = 0;
  // The reader makes a real request and turns any communication error into InterfaceLost, which
  // would end the run early.
  const TNoiseSamples samples = TakeNoiseSamples(20, true, FamilyNivUX, level, velocity, [] {
    RequestPosition();
    return EncoderPosition.ErrComm == TransactOk ? TPositionReading::Frame : TPositionReading::InterfaceLost;
  });
  // EndedBy stays empty when every requested sample arrived.
  QVERIFY(!samples.EndedBy);
  QCOMPARE(samples.Positions.size(), std::size_t(20));
  QCOMPARE(samples.Velocities.size(), std::size_t(20));
  // The level is summed once per sample: 20 samples at 1000 give 20000.
  QCOMPARE(samples.SignalLevelSum, 20 * 1000.0);
}

QTEST_GUILESS_MAIN(TestNoiseOperations)
#include "tst_noiseoperations.moc"
