// Self-calibration: the silent encoder while it runs, the procedure counter, the status
// bits of each outcome and the measured mounting, read where the program reads them.
#include "SimTalk.h"

#include <QtTest>

namespace {

// The status as the program reads it: its counter in the two low bits.
unsigned self_cal_status(SimEncoder &e) {
  switch (e.model.family()) {
    case 3:
      return be_value(e.readBank(4), 0, 4);
    case 4:
      return static_cast<unsigned>(e.readOne(0x50));
    default:
      return static_cast<unsigned>(e.readOne(0x52));
  }
}

// Bank and register of the three results: eccentricity, its angle, radial shift.
std::pair<int, int> results_at(const sim::Model &model) {
  return model.family() == 3 ? std::pair{4, 0x06} : std::pair{0, 0x1B};
}

}  // namespace

class TestSimSelfCal : public QObject {
  Q_OBJECT
 private slots:
  void silentWhileRunning_data();
  void silentWhileRunning();
  void outcomes_data();
  void outcomes();
  void resultsFollowTheMounting_data();
  void resultsFollowTheMounting();
  void arcOutOfRange_data();
  void arcOutOfRange();
};

void TestSimSelfCal::silentWhileRunning_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<double>("seconds");
  QTest::newRow("family 2") << "nivux" << 2.0;
  QTest::newRow("family 3") << "nivux-b2" << 2.0;
  QTest::newRow("dravo") << "dravo" << 2.0;
  QTest::newRow("beyond the program's limit") << "nivux" << 30.0;
}

// While it calibrates itself the encoder answers neither registers nor position; the
// first read that succeeds shows the counter moved on.
void TestSimSelfCal::silentWhileRunning() {
  QFETCH(QString, profile);
  QFETCH(double, seconds);
  SimEncoder e(profile.toStdString());
  e.model.setSelfCalibration({.seconds = seconds});
  for (unsigned run = 1; run <= 4; ++run) {
    const unsigned before = self_cal_status(e);
    QCOMPARE(e.command(0x41), ok_replies(2));
    e.now += seconds - 0.01;
    QCOMPARE(e("R01:082R04:000Ws004:064Wcn01:0004"), std::string("3\r3\r3\r4\rTIMEOUT\r"));
    e.now += 0.02;
    const unsigned after = self_cal_status(e);
    QCOMPARE(after & 3, (before + 1) & 3);
    QCOMPARE(after & ~3u, e.model.family() == 3 ? 0x10u : 0u);
  }
}

void TestSimSelfCal::outcomes_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QString>("outcome");
  QTest::addColumn<bool>("userErrorMap");
  QTest::addColumn<uint>("status");  // without the counter
  const auto row = [](const char *profile, const char *outcome, bool userMap, uint status) {
    QTest::addRow("%s %s%s", profile, outcome, userMap ? " user map" : "")
        << profile << outcome << userMap << status;
  };
  row("nivux", "success", false, 0x00);
  row("nivux", "no-correction", false, 0x20);
  row("nivux", "timeout", false, 0x04);
  row("nivux", "out-of-range", false, 0x08);
  row("nivux", "arc-out-of-range", false, 0x10);
  row("nivux", "encoder-error", false, 0x08);
  row("nivux", "success", true, 0x40);
  row("dravo", "timeout", false, 0x04);
  row("nivux-b2", "success", false, 0x10);
  row("nivux-b2", "no-correction", false, 0x30);
  row("nivux-b2", "timeout", false, 0x140);
  row("nivux-b2", "out-of-range", false, 0x2040);
  row("nivux-b2", "arc-out-of-range", false, 0x40);
  row("nivux-b2", "encoder-error", false, 0x240);
  row("nivux-b2", "numerical-error", false, 0x1040);
  row("nivux-b2", "radial-displacement", false, 0x8040);
  row("nivux-b2", "write-error", false, 0x200040);
  row("nivux-b2", "success", true, 0x100010);
}

void TestSimSelfCal::outcomes() {
  QFETCH(QString, profile);
  QFETCH(QString, outcome);
  QFETCH(bool, userErrorMap);
  QFETCH(uint, status);
  const auto named = sim::self_cal_outcome_named(outcome.toStdString());
  QVERIFY(named.has_value());
  SimEncoder e(profile.toStdString());
  e.model.setSelfCalibration({.outcome = *named, .userErrorMap = userErrorMap});
  e.command(0x41);
  e.now += 3;
  QCOMPARE(self_cal_status(e), status | 1);
}

void TestSimSelfCal::resultsFollowTheMounting_data() {
  QTest::addColumn<QString>("profile");
  QTest::newRow("family 2") << "nivux";
  QTest::newRow("family 3") << "nivux-b2";
}

// Eccentricity, its angle and the signed radial shift as the mounting has them; a
// procedure that measured nothing leaves the previous results.
void TestSimSelfCal::resultsFollowTheMounting() {
  QFETCH(QString, profile);
  SimEncoder e(profile.toStdString());
  const auto [bank, at] = results_at(e.model);
  e.model.setSelfCalibration({.eccentricityUm = 20, .eccentricityAngleDeg = 483, .radialShiftUm = -10});
  e.command(0x41);
  e.now += 3;
  std::vector<int> bytes = e.readBank(bank);
  QCOMPARE(be_value(bytes, at, 2), 20u);
  QCOMPARE(be_value(bytes, at + 2, 2), 123u);
  QCOMPARE(be_value(bytes, at + 4, 2), 0xFFF6u);  // -10 µm
  QCOMPARE(bytes[63], bank_sum(bytes));

  e.model.setSelfCalibration({.outcome = sim::SelfCalOutcome::Timeout, .eccentricityUm = 5});
  e.command(0x41);
  e.now += 3;
  e.powerCycle();  // the results are kept in non-volatile memory
  bytes = e.readBank(bank);
  QCOMPARE(be_value(bytes, at, 2), 20u);
}

void TestSimSelfCal::arcOutOfRange_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QString>("firmware");
  QTest::addColumn<int>("arc");
  QTest::addColumn<uint>("status");
  QTest::newRow("180") << "nivux"
                       << "" << 180 << 0x00u;
  QTest::newRow("179") << "nivux"
                       << "" << 179 << 0x10u;
  QTest::newRow("361") << "nivux"
                       << "" << 361 << 0x10u;
  QTest::newRow("before build 2589: no arc") << "nivux"
                                             << "2.5.8.2588" << 100 << 0x00u;
  QTest::newRow("family 3") << "nivux-b2"
                            << "" << 170 << 0x40u;
}

// The arc written before the start decides whether the encoder accepts it.
void TestSimSelfCal::arcOutOfRange() {
  QFETCH(QString, profile);
  QFETCH(QString, firmware);
  QFETCH(int, arc);
  QFETCH(uint, status);
  SimEncoder e(profile.toStdString(), {}, firmware_variant(firmware.toStdString()));
  const bool banked = e.model.family() == 3;
  e(select_bank(banked ? 4 : 0) + write_command(banked ? 0x04 : 0x19, arc >> 8) +
    write_command(banked ? 0x05 : 0x1A, arc & 0xFF));
  e.command(0x41);
  e.now += 3;
  QCOMPARE(self_cal_status(e) & ~3u, status);
}

QTEST_APPLESS_MAIN(TestSimSelfCal)
#include "tst_simselfcal.moc"
