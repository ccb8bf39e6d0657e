// The debug view's exchanges and the super-fast recording's loop without a window,
// against the simulator: the unlock per family, the locked bank, the fault record,
// and where the super-fast loop stops.

#include "SimulatedLink.h"
#include "operations/config/DebugOperations.h"
#include "operations/monitor/RecordingOperations.h"

#include <QtTest>

// Each test opens its own simulated link and calls the operations directly; withModel then reads
// the simulator's model to see what the exchanges left on the encoder side.
class TestDebugOperations : public QObject {
  Q_OBJECT

 private slots:
  // Each row pairs a simulator profile with the family number handed to UnlockDebugBanks, so the
  // unlock is run for families 1, 2 and 3.
  void unlockOpensTheDebugBank_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("family");
    QTest::newRow("family 2, two keys") << "nivux" << 2;
    QTest::newRow("family 3, one key") << "nivux-b2" << 3;
    QTest::newRow("family 1") << "nivux-v1" << 1;
  }
  void unlockOpensTheDebugBank() {
    QFETCH(QString, profile);
    QFETCH(int, family);
    TSimulatedLink link(profile.toStdString());
    QVERIFY(link.open());

    TBiSS_bank bank{};
    // Before any unlock the read reports BankClosed, not Failed, which keeps a locked bank apart
    // from a broken link.
    QCOMPARE(ReadSensorDebugBank(true, bank), TDebugBankOutcome::BankClosed);
    QVERIFY(UnlockDebugBanks(quint8(family)));
    int selected = -1;
    // The unlock must leave the encoder's bank selection on SensorDebugBank for the following read
    // to return its contents.
    link.withModel([&](sim::Model &model) { selected = model.selectedBank(); });
    QCOMPARE(selected, int(SensorDebugBank));
    QCOMPARE(ReadSensorDebugBank(false, bank), TDebugBankOutcome::Read);
    // The sensors see the code ring: not all of them read the same.
    QVERIFY(std::any_of(bank.begin(), bank.begin() + 53, [&](quint8 value) { return value != bank[0]; }));
  }

  void hardFaultRecord() {
    sim::Faults faults;
    faults.hardFaultRecorded = true;
    TSimulatedLink link("nivux", faults);
    QVERIFY(link.open());
    std::array<TBiSS_bank, 2> banks{};
    QCOMPARE(ReadHardFaultBanks(banks), TDebugBankOutcome::BankClosed);
    QVERIFY(UnlockDebugBanks(FamilyNivUX));
    QCOMPARE(ReadHardFaultBanks(banks), TDebugBankOutcome::Read);
    // The record's mark "HFLT" ends bank 224.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(banks[0].data()) + 60, 4), QByteArray("HFLT"));
    int selected = -1;
    link.withModel([&](sim::Model &model) { selected = model.selectedBank(); });
    // After both banks are read the selection is left on bank 225, one past the bank that carries
    // the mark.
    QCOMPARE(selected, 225);
  }

  void failedExchangeIsReported() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    // ReplyTimeoutMs is a global the exchanges read; 100 ms keeps each lost reply's wait short.
    ReplyTimeoutMs = 100;
    link.withModel([](sim::Model &model) {
      sim::Faults faults;
      faults.dropEveryNth = 1;
      // The faults go in only after open() has succeeded, so it is the debug exchanges that lose
      // their replies.
      model.setFaults(faults);
    });
    TBiSS_bank bank{};
    QCOMPARE(ReadSensorDebugBank(true, bank), TDebugBankOutcome::Failed);
    QVERIFY(!UnlockDebugBanks(FamilyNivUX));
    QVERIFY(!CommErrorText.isEmpty());
  }

  void superFastRunsForItsDuration() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    // The bit counts are globals the position request uses; 12 and 19 are the widths the
    // identification test reads from this profile.
    MultiturnBits = 12;
    SingleturnBits = 19;
    double last = -1;
    bool ordered = true;
    // The callback gets each sample's elapsed milliseconds and returns true to go on; the run ends
    // once more than 200 ms have passed, so ElapsedMs exceeds 200 while no sample is stamped later
    // than it.
    const TSuperFastRun run = RecordPositionsSuperFast(200, [&](double elapsedMs) {
      ordered = ordered && elapsedMs >= last && EncoderPosition.ErrComm == TransactOk;
      last = elapsedMs;
      return true;
    });
    QVERIFY(ordered);
    QVERIFY(run.Samples > 10);
    QVERIFY(run.ElapsedMs > 200);
    QVERIFY(last <= run.ElapsedMs);
  }

  void superFastStopsAfterTheFailingSample() {
    sim::Faults absent;
    absent.encoderAbsent = true;
    TSimulatedLink link("nivux", absent);
    QVERIFY(link.open());
    int calls = 0;
    bool timedOut = true;
    // With no encoder the first sample times out; the loop calls back once, with ErrTimeout set,
    // and stops although the callback asks to continue and 5000 ms remain.
    const TSuperFastRun run = RecordPositionsSuperFast(5000, [&](double) {
      ++calls;
      timedOut = timedOut && EncoderPosition.ErrTimeout;
      return true;
    });
    QCOMPARE(run.Samples, 1u);
    QCOMPARE(calls, 1);
    QVERIFY(timedOut);
  }

  void superFastStopsWhenTheSampleSaysSo() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    MultiturnBits = 12;
    SingleturnBits = 19;
    int calls = 0;
    // The calls return true, true, then false (++calls reaches 3 and 3 < 3 fails); the sample that
    // said stop still counts, giving 3.
    const TSuperFastRun run = RecordPositionsSuperFast(5000, [&](double) { return ++calls < 3; });
    QCOMPARE(run.Samples, 3u);
  }
};

QTEST_GUILESS_MAIN(TestDebugOperations)
#include "tst_debugoperations.moc"
