// The user-memory tools without a window, against the simulator's user banks 48 to
// 55: one byte with save and verify, the bulk transfers with what a failure leaves
// behind, and the destructive test.

#include "SimInspection.h"
#include "SimulatedLink.h"
#include "operations/tools/UserMemoryOperations.h"

#include <QBuffer>
#include <QtTest>

namespace {

// First and last user bank of the simulator, both included, so every loop and list below covers
// the eight banks 48 to 55.
const TUserBanks SimUserBanks{48, 55};

// The bank's bytes as power-on would load them.
TBiSS_bank Stored(TSimulatedLink &link, int bank) { return EncoderBank(link.server, bank, true); }

// Byte i holds first + i, wrapping past 255 because of the quint8 cast; Filled(2) puts 11 at
// address 9, the value the read-back test expects at its stuck cell.
TBiSS_bank Filled(quint8 first) {
  TBiSS_bank bytes{};
  for (int i = 0; i < 64; ++i) bytes[i] = quint8(first + i);
  return bytes;
}

// All 64 bits of Named are set, so the image names every address of the bank; a partial image sets
// only the bits of the addresses it carries.
TUserBankImage Whole(const TBiSS_bank &bytes) { return {.Bytes = bytes, .Named = ~quint64(0)}; }

// The data rows below pass -1 as the bank where they test another fault, so that no cell of the
// user banks sticks.
sim::Faults StuckCell(int bank, int address) {
  sim::Faults faults;
  faults.stuckCellBank = bank;
  faults.stuckCellAddress = address;
  return faults;
}

}  // namespace

// Each slot opens its own simulated link; the operations talk to it through the link's global
// state, not through the link object.
class TestUserMemoryOperations : public QObject {
  Q_OBJECT

 private slots:
  // The cell 50:9 sticks, and the return value only tells that the write went through: a verify
  // that reads back something else still returns true, and the mismatch shows only in readBack.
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

    // The stuck cell reads 0xFF whatever is written to it.
    QVERIFY(WriteUserByte(50, 9, 0x12, true, readBack));
    QCOMPARE(readBack, std::optional<quint8>(0xFF));  // the page shows "Verify FAIL"
    // Without verify, no read-back is made and readBack is left empty.
    QVERIFY(WriteUserByte(49, 4, 1, false, readBack));
    QVERIFY(!readBack);
  }

  // The file has one "bank;address;value" line per byte with CRLF ends; 0xA5 shows up as 165, so
  // values are written in decimal.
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
    // 8 banks × 64 bytes = 512 lines; the split adds one empty piece after the last '\n'.
    QCOMPARE(lines.size(), 8 * 64 + 1);
    QCOMPARE(lines.first(), QByteArray("48;0;7\r"));
    QCOMPARE(lines.at(8 * 64 - 1), QByteArray("55;63;165\r"));
  }

  // Each bank once, in ascending order: a bank the file names only in part is read
  // first, so its other bytes keep their values; then one block write each, the save,
  // and the read-back.
  void loadWritesEachBankOnceSavesAndReadsBack() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    // Filling bank 50 with 0xEE shows whether the bytes the partial image leaves out keep their
    // value.
    link.withModel([](sim::Model &m) {
      for (int i = 0; i < 64; ++i) m.setReg(50, i, 0xEE);
    });
    // Only bit 3 of Named is set, so address 3 is the only byte of this image.
    TUserBankImage partial;
    partial.Bytes[3] = 7;
    partial.Named = quint64(1) << 3;
    link.server.clearExchangeLog();
    QList<int> read, written;
    // Bank 50 is given before 48, yet the writes below come in ascending order.
    const TUserMemoryLoad load = LoadUserMemory({{50, partial}, {48, Whole(Filled(100))}},
                                                {.Restart = NoPauses(),
                                                 .BankReading = [&](int bank) { read << bank; },
                                                 .BankWriting = [&](int bank) { written << bank; },
                                                 .Saving = {}});

    QCOMPARE(load.End, TUserLoadEnd::Saved);
    QCOMPARE(load.Written, (QList<int>{48, 50}));
    QVERIFY(load.Differences.empty());
    // Bank 50 is read on its own before the writes because it is partial; 48 and 50 are then read
    // back in ascending order.
    QCOMPARE(read, (QList<int>{50, 48, 50}));  // before the writes, then the read-back
    QCOMPARE(written, (QList<int>{48, 50}));
    const QStringList commands = CommandsSent(link.server);
    // Bank 50 is selected and read before any write, and only then is bank 48 selected for its
    // block write.
    QCOMPARE(commands.mid(0, 2), (QStringList{"Ws050:064", "R64:000"}));
    QCOMPARE(commands.at(2), QStringLiteral("Ws048:064"));
    // Two Wcn commands, one block write for each bank, and a single Ws117:073, the one save the
    // comment above names.
    QCOMPARE(commands.filter(QStringLiteral("Wcn")).size(), 2);
    QCOMPARE(commands.filter(QStringLiteral("Ws117:073")).size(), 1);
    TBiSS_bank expected;
    expected.fill(0xEE);
    expected[3] = 7;
    QCOMPARE(Stored(link, 50), expected);
    QCOMPARE(Stored(link, 48), Filled(100));
  }

  // A reply lost at the block write of bank 49: no save, and the restart brings back
  // the saved user memory, so bank 48 holds its old bytes again.
  void aLostReplyStopsTheLoadWithoutSaving() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    // A short reply timeout makes the lost reply fail within the test's time.
    ReplyTimeoutMs = 300;
    const TBiSS_bank old48 = Stored(link, 48);
    link.server.clearExchangeLog();
    const TUserMemoryLoad load =
        LoadUserMemory({{48, Whole(Filled(1))}, {49, Whole(Filled(2))}, {50, Whole(Filled(3))}},
                       {.Restart = NoPauses(),
                        .BankReading = {},
                        .BankWriting =
                            [&](int bank) {
                              // The callback fires as bank 49's write begins, so bank 48 is
                              // already written; the loss is counted in exchanges from that point
                              // on.
                              if (bank == 49) LoseReplyTo(link.server, 1 + 64 + 1);  // its commit
                            },
                        .Saving = {}});
    QCOMPARE(load.End, TUserLoadEnd::WriteFailed);
    QCOMPARE(load.Written, QList<int>{48});
    // Bank 49 counts as not written even though its write had begun.
    QCOMPARE(load.NotWritten, (QList<int>{49, 50}));
    QVERIFY(load.Restarted);
    QVERIFY(!load.Reason.isEmpty());
    const QStringList writes = CommandsSent(link.server, "Ws");
    // Neither Ws183:072 nor the selection of bank 50 went out: the load stopped at bank 49.
    QVERIFY(!writes.contains(QStringLiteral("Ws183:072")));
    QVERIFY(!writes.contains(QStringLiteral("Ws050:064")));
    // These are the live bytes after the restart, not the stored ones, so they show that the
    // restart brought back the old saved contents.
    QCOMPARE(EncoderBank(link.server, 48), old48);
  }

  // A cell that does not keep what it is given shows in the read-back.
  void readBackNamesTheBytesThatDiffer() {
    TSimulatedLink link("nivux", StuckCell(49, 9));
    QVERIFY(link.open());
    TUserMemoryLoadSteps steps;
    steps.Restart = NoPauses();
    // Filled(2) writes 11 at address 9, and the stuck cell reads 0xFF; a difference is listed in
    // Differences while the load still ends as Saved.
    const TUserMemoryLoad load = LoadUserMemory({{49, Whole(Filled(2))}}, steps);
    QCOMPARE(load.End, TUserLoadEnd::Saved);
    QCOMPARE(load.Differences.size(), std::size_t(1));
    QCOMPARE(load.Differences[0].Bank, 49);
    QCOMPARE(load.Differences[0].Address, 9);
    QCOMPARE(load.Differences[0].Written, quint8(11));
    QCOMPARE(load.Differences[0].Read, quint8(0xFF));
  }

  void testPassesAndLeavesZeros() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    // A nonzero stored byte at 52:5 shows that the test really clears what was there before.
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
    // Every switch goes through this lambda, so the count covers all supply switches of the whole
    // test.
    QCOMPARE(supplySwitches, 4);
    QCOMPARE(done.first(), 1);
    // Done runs from 1 up to 32 and never goes down.
    QCOMPARE(done.last(), 4 * 8);
    QVERIFY(std::is_sorted(done.begin(), done.end()));
    // Once the test passes, every user bank's stored bytes are all zero.
    for (int bank = 48; bank <= 55; ++bank) QCOMPARE(Stored(link, bank), TBiSS_bank{});
  }

  void testFindsWhatTheMemoryDoesNotKeep_data() {
    QTest::addColumn<int>("stuckBank");
    QTest::addColumn<bool>("loseSave");
    QTest::addColumn<bool>("spoilSecondRun");
    QTest::addColumn<QString>("report");
    // The pattern byte 0xA7 is 167 in the report, and the stuck cell at address 7 reads 255.
    QTest::newRow("bad cell") << 51 << false << false
                              << "Verify failed\r\nBank: 51\r\nAddress: 7\r\nExpected 167, Read 255";
    // With the save lost at power-off, the very first byte checked, 48:0, reads 0 instead of 167.
    QTest::newRow("save lost at power-off")
        << -1 << true << false << "Verify failed\r\nBank: 48\r\nAddress: 0\r\nExpected 167, Read 0";
    // The second run expects zeros, so the 66 planted in 53:7 fails it.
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
          // The byte is planted during run 1's power cycle, so it is in stored memory when the
          // next check reads it.
          if (spoilSecondRun && progress.Run == 1 && progress.Step == TUserTestProgress::PowerCycle)
            link.withModel([](sim::Model &model) { model.setStoredReg(53, 7, 66); });
          return true;
        });
    QCOMPARE(outcome, TUserTestOutcome::Failed);
    // The report comes through the global CommErrorText, its lines split by CRLF.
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
    // Exactly three calls: nothing calls back after the stop.
    QCOMPARE(steps, 3);
    // Bank 48's stored bytes are still all zero.
    QCOMPARE(Stored(link, 48), TBiSS_bank{});  // nothing saved
  }
};

QTEST_GUILESS_MAIN(TestUserMemoryOperations)
#include "tst_usermemoryoperations.moc"
