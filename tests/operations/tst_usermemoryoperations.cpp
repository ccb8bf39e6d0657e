// The user-memory tools without a window, against the simulator's user banks 48 to
// 55: one byte with save and verify, the bulk transfers and the destructive test.

#include "SimInspection.h"
#include "SimulatedLink.h"
#include "operations/tools/UserMemoryOperations.h"

#include <QBuffer>
#include <QtTest>

namespace {

const TUserBanks SimUserBanks{48, 55};

// The bank's bytes as power-on would load them.
TBiSS_bank Stored(TSimulatedLink &link, int bank) { return EncoderBank(link.server, bank, true); }

TBiSS_bank Filled(quint8 first) {
  TBiSS_bank bytes{};
  for (int i = 0; i < 64; ++i) bytes[i] = quint8(first + i);
  return bytes;
}

sim::Faults StuckCell(int bank, int address) {
  sim::Faults faults;
  faults.stuckCellBank = bank;
  faults.stuckCellAddress = address;
  return faults;
}

}  // namespace

class TestUserMemoryOperations : public QObject {
  Q_OBJECT

 private slots:
  void oneByteIsSavedAndVerified() {
    TSimulatedLink link("nivux", StuckCell(50, 9));
    QVERIFY(link.open());
    std::optional<quint8> readBack;
    QVERIFY(WriteUserByte(49, 3, 0x5A, true, readBack));
    QCOMPARE(readBack, std::optional<quint8>(0x5A));
    QCOMPARE(Stored(link, 49)[3], quint8(0x5A));
    quint8 value = 0;
    QVERIFY(ReadUserByte(49, 3, value));
    QCOMPARE(value, quint8(0x5A));

    QVERIFY(WriteUserByte(50, 9, 0x12, true, readBack));
    QCOMPARE(readBack, std::optional<quint8>(0xFF));  // the page shows "Verify FAIL"
    QVERIFY(WriteUserByte(49, 4, 1, false, readBack));
    QVERIFY(!readBack);
  }

  void savesEveryUserBank() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    link.withModel([](sim::Model &model) {
      model.setReg(48, 0, 7);
      model.setReg(55, 63, 0xA5);
    });
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    QList<int> banks;
    const TBankExport result = SaveUserBanks(SimUserBanks, file, [&](int bank) { banks << bank; });
    QVERIFY(result.Errors.isEmpty());
    QCOMPARE(banks, (QList<int>{48, 49, 50, 51, 52, 53, 54, 55}));
    const QList<QByteArray> lines = file.data().split('\n');
    QCOMPARE(lines.size(), 8 * 64 + 1);
    QCOMPARE(lines.first(), QByteArray("48;0;7\r"));
    QCOMPARE(lines.at(8 * 64 - 1), QByteArray("55;63;165\r"));
  }

  // Each bank once, in ascending order: select and one block write, then the save.
  void writesEachBankOnceAndSaves() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    const std::map<quint16, TBiSS_bank> images{{50, Filled(1)}, {48, Filled(100)}};
    link.server.clearExchangeLog();
    QList<int> banks;
    const TUserBanksWrite result = WriteUserBanks(images, [&](int bank) { banks << bank; });

    QVERIFY(result.Errors.isEmpty());
    QCOMPARE(result.Written, (QList<int>{48, 50}));
    QCOMPARE(banks, (QList<int>{48, 50}));
    const QStringList commands = CommandsSent(link.server);
    QCOMPARE(commands.size(), 2 * (1 + 64 + 1) + 2);
    QCOMPARE(commands.at(0), QStringLiteral("Ws048:064"));
    QCOMPARE(commands.at(65), QStringLiteral("Wcn64:000"));
    QCOMPARE(commands.at(66), QStringLiteral("Ws050:064"));
    QCOMPARE(commands.mid(commands.size() - 2), (QStringList{"Ws183:072", "Ws117:073"}));
    QCOMPARE(Stored(link, 48), Filled(100));
    QCOMPARE(Stored(link, 50), Filled(1));
  }

  // The port gone after the first bank: the failed bank is tried once more, the save
  // is still sent, and every failure is named.
  void aFailedWriteStopsAndStillSaves() {
    sim::Faults faults;
    faults.unplugAfterExchanges = 66;  // bank 48 whole
    TSimulatedLink link("nivux", faults);
    QVERIFY(link.open());
    const TUserBanksWrite result = WriteUserBanks({{48, Filled(1)}, {49, Filled(2)}, {50, Filled(3)}});
    QCOMPARE(result.Written, QList<int>{48});
    QVERIFY(result.CommFailed);
    QCOMPARE(result.Errors, QStringLiteral("Bank select error! Process terminated.\r\nBank select error!\r\n"
                                           "Save to flash: Error writing to KEY register\r\n"
                                           "Save to flash: Error writing to CMD register\r\n"));
  }

  void testPassesAndLeavesZeros() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    link.withModel([](sim::Model &model) { model.setStoredReg(52, 5, 9); });
    QList<int> done;
    int supplySwitches = 0;
    const TUserTestOutcome outcome = TestUserMemory(
        SimUserBanks, [] { return quint8(0xA7); },
        [&](bool on) {
          ++supplySwitches;
          return SwitchSupply(on);
        },
        [&](const TUserTestProgress &progress) {
          done << progress.Done;
          return true;
        });
    QCOMPARE(outcome, TUserTestOutcome::Passed);
    QCOMPARE(supplySwitches, 4);
    QCOMPARE(done.first(), 1);
    QCOMPARE(done.last(), 4 * 8);
    QVERIFY(std::is_sorted(done.begin(), done.end()));
    for (int bank = 48; bank <= 55; ++bank) QCOMPARE(Stored(link, bank), TBiSS_bank{});
  }

  void testFindsWhatTheMemoryDoesNotKeep_data() {
    QTest::addColumn<int>("stuckBank");
    QTest::addColumn<bool>("loseSave");
    QTest::addColumn<bool>("spoilSecondRun");
    QTest::addColumn<QString>("report");
    QTest::newRow("bad cell") << 51 << false << false
                              << "Verify failed\r\nBank: 51\r\nAddress: 7\r\nExpected 167, Read 255";
    QTest::newRow("save lost at power-off")
        << -1 << true << false << "Verify failed\r\nBank: 48\r\nAddress: 0\r\nExpected 167, Read 0";
    QTest::newRow("difference in the second run")
        << -1 << false << true << "Verify failed\r\nBank: 53\r\nAddress: 7\r\nExpected 0, Read 66";
  }
  void testFindsWhatTheMemoryDoesNotKeep() {
    QFETCH(int, stuckBank);
    QFETCH(bool, loseSave);
    QFETCH(bool, spoilSecondRun);
    QFETCH(QString, report);
    sim::Faults faults = StuckCell(stuckBank, 7);
    faults.userSaveLost = loseSave;
    TSimulatedLink link("nivux", faults);
    QVERIFY(link.open());
    const TUserTestOutcome outcome = TestUserMemory(
        SimUserBanks, [] { return quint8(0xA7); }, SwitchSupply,
        [&](const TUserTestProgress &progress) {
          if (spoilSecondRun && progress.Run == 1 && progress.Step == TUserTestProgress::PowerCycle)
            link.withModel([](sim::Model &model) { model.setStoredReg(53, 7, 66); });
          return true;
        });
    QCOMPARE(outcome, TUserTestOutcome::Failed);
    QCOMPARE(CommErrorText, report);
  }

  void testStopsWhenAsked() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    int steps = 0;
    const TUserTestOutcome outcome = TestUserMemory(
        SimUserBanks, [] { return quint8(1); }, SwitchSupply,
        [&](const TUserTestProgress &) { return ++steps < 3; });
    QCOMPARE(outcome, TUserTestOutcome::Stopped);
    QCOMPARE(steps, 3);
    QCOMPARE(Stored(link, 48), TBiSS_bank{});  // nothing saved
  }
};

QTEST_GUILESS_MAIN(TestUserMemoryOperations)
#include "tst_usermemoryoperations.moc"
