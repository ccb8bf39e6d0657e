// User memory without an encoder: which data-sheet ranges may be written, the lines a
// load file may hold, and the texts of the memory test.

#include "logic/tools/BankFiles.h"
#include "logic/tools/UserMemory.h"

#include <QtTest>

namespace {

const TUserBanks UserBanks{10, 20};

}  // namespace

class TestUserMemory : public QObject {
  Q_OBJECT

 private slots:
  void namedBanks() {
    QVERIFY(!NamedUserBanks(0xFFFF, 20));
    QVERIFY(!NamedUserBanks(10, 0xFFFF));
    const TUserBanks banks = *NamedUserBanks(48, 55);
    QCOMPARE(banks.count(), 8);
    QVERIFY(banks.contains(48) && banks.contains(55) && !banks.contains(47) && !banks.contains(56));
  }

  void untrustedRangesAreRefused_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("checksumOk");
    QTest::addColumn<QString>("reason");
    QTest::newRow("good") << 48 << 55 << true << QString();
    QTest::newRow("bad checksum") << 48 << 55 << false << "the data sheet's checksum is wrong";
    QTest::newRow("start above end") << 55 << 48 << true << "the first user bank lies above the last";
    QTest::newRow("erased data sheet: bank 0") << 0 << 0 << true << "the range includes banks 0 to 2";
    QTest::newRow("identification bank") << 2 << 10 << true << "the range includes banks 0 to 2";
    QTest::newRow("over the common part") << 30 << 45 << true << "the range includes the data sheet's banks";
    QTest::newRow("over the profile") << 41 << 41 << true << "the range includes the data sheet's banks";
  }
  void untrustedRangesAreRefused() {
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, checksumOk);
    QFETCH(QString, reason);
    const QString refusal =
        UserBanksRefusal(TUserBanks{quint16(first), quint16(last)},
                         {.CommonChecksumOk = checksumOk, .CommonBank = 40, .ProfileBank = 41});
    if (reason.isEmpty()) {
      QVERIFY(refusal.isEmpty());
      return;
    }
    QVERIFY(refusal.startsWith(QLatin1String("Refused: no usable user memory.\r\n")));
    QVERIFY2(refusal.contains(QStringLiteral("banks %1 to %2").arg(first).arg(last)), qPrintable(refusal));
    QVERIFY2(refusal.endsWith(reason + QLatin1Char('.')), qPrintable(refusal));
  }

  // Each line alone, the banks 10 to 20 being user memory: what it reports, or which
  // byte it sets.
  void loadLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    const auto fine = [](const char *name, const char *line, int bank, int address, int value) {
      QTest::newRow(name) << QString::fromLatin1(line) << QString() << bank << address << value;
    };
    const auto refused = [](const char *name, const char *line, const char *error) {
      QTest::newRow(name) << QString::fromLatin1(line) << QString::fromLatin1(error) << -1 << -1 << -1;
    };
    fine("decimal", "12;5;200", 12, 5, 200);
    fine("hexadecimal address, value cut to 8 bits", "15;0x3F;300", 15, 63, 44);
    fine("hexadecimal and decimal mixed, blanks around", " 0x0A ; 3 ;0xff ", 10, 3, 255);
    refused("a saved file's line 1",
            "NivUX user memory;Serial: A;Part: B;Serial#: 0x00000001;DeviID: ;ManufID: ",
            "Ignoring data at line 7: NivUX user memory;Serial: A;Part: B;Serial#: 0x00000001;DeviID: "
            ";ManufID: \r\n");
    refused("a saved file's line 2", "Bank;Address;Value", "Convert Error at line 7: Bank;Address;Value\r\n");
    refused("blank", "", "Ignoring data at line 7: \r\n");
    refused("four fields", "12;1;2;3", "Ignoring data at line 7: 12;1;2;3\r\n");
    refused("another export's last line", "25;Selected: 24", "Ignoring data at line 7: 25;Selected: 24\r\n");
    refused("decimal comma", "12;1;2,5", "Convert Error at line 7: 12;1;2,5\r\n");
    refused("negative", "12;-1;2", "Convert Error at line 7: 12;-1;2\r\n");
    refused("hexadecimal without prefix", "12;1F;2", "Convert Error at line 7: 12;1F;2\r\n");
    refused("beyond 64 bits", "12;1;99999999999999999999",
            "Convert Error at line 7: 12;1;99999999999999999999\r\n");
    refused("bank below the range", "9;0;1", "Bank number out of allowed range at line 7): 9;0;1\r\n");
    refused("bank whose low 8 bits are in range", "266;0;1",
            "Bank number out of allowed range at line 7): 266;0;1\r\n");
    refused("address 64", "12;64;1", "Address out of allowed range at line 7: 12;64;1\r\n");
    refused("address whose low 8 bits are 44", "12;300;1",
            "Address out of allowed range at line 7: 12;300;1\r\n");
  }
  void loadLines() {
    QFETCH(QString, line);
    QFETCH(QString, error);
    QFETCH(int, bank);
    QFETCH(int, address);
    QFETCH(int, value);
    TUserMemoryLoad load(UserBanks);
    load.addLine(7, line);
    QCOMPARE(load.errors(), error);
    if (bank < 0) {
      QVERIFY(load.images().empty());
      return;
    }
    QCOMPARE(load.images().size(), std::size_t(1));
    QCOMPARE(load.images().begin()->first, quint16(bank));
    TBiSS_bank expected{};
    expected[address] = quint8(value);
    QCOMPARE(load.images().begin()->second, expected);
  }

  // Lines in any order make the same images: one per bank, zero where a file names
  // no byte, the last value where it names one twice.
  void loadImagesDoNotDependOnLineOrder() {
    const QStringList ordered{"11;0;1", "11;1;2", "12;0;3", "12;63;4"};
    const QStringList sortedByAddress{"12;0;9", "11;0;1", "12;0;3", "11;1;2", "12;63;4"};
    TUserMemoryLoad first(UserBanks), second(UserBanks);
    for (int i = 0; i < ordered.size(); ++i) first.addLine(i + 1, ordered.at(i));
    for (int i = 0; i < sortedByAddress.size(); ++i) second.addLine(i + 1, sortedByAddress.at(i));
    QCOMPARE(first.images(), second.images());
    QCOMPARE(first.images().size(), std::size_t(2));
    const TBiSS_bank &bank12 = first.images().at(12);
    QCOMPARE(bank12[0], quint8(3));
    QCOMPARE(bank12[63], quint8(4));
    QCOMPARE(std::count(bank12.begin(), bank12.end(), 0), 62);
  }

  void testTexts() {
    QCOMPARE(UserMemoryTestText({.Run = 1, .Step = TUserTestProgress::Write, .Bank = 50}),
             QStringLiteral("Test in progress...\r\nRun: 2\r\nWrite Bank: 50"));
    QCOMPARE(UserMemoryTestText({.Run = 0, .Step = TUserTestProgress::Read, .Bank = 48}),
             QStringLiteral("Test in progress...\r\nRun: 1\r\nRead Bank: 48"));
    QCOMPARE(UserMemoryTestText({.Step = TUserTestProgress::Save}),
             QStringLiteral("Test in progress...\r\nSave to FLASH..."));
    QCOMPARE(UserMemoryTestText({.Step = TUserTestProgress::PowerCycle}),
             QStringLiteral("Test in progress...\r\nPower cycle..."));
    QCOMPARE(VerifyFailedText(12, 7, 0, 255),
             QStringLiteral("Verify failed\r\nBank: 12\r\nAddress: 7\r\nExpected 0, Read 255"));
    QCOMPARE(UserMemoryTestQuestion({48, 55}),
             QStringLiteral(
                 "User memory test will erase all user data!\r\nBanks 48 to 55 are overwritten and saved.\r\n"
                 "Continue?"));
  }
};

QTEST_APPLESS_MAIN(TestUserMemory)
#include "tst_usermemory.moc"
