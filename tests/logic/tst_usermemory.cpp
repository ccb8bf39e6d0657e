// User memory without an encoder: which data-sheet ranges may be written, and the
// texts of the memory test and of a load's read-back.

#include "logic/tools/UserMemory.h"

#include <QtTest>

// Tests the user-memory range checks and message texts, none of which need an encoder.
class TestUserMemory : public QObject {
  Q_OBJECT

 private slots:
  // NamedUserBanks gives no range when either bound is 0xFFFF. Otherwise the range is inclusive,
  // so 48 to 55 holds 8 banks.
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
    // The data sheet here has its common part in bank 40 and its profile in bank 41. A range is
    // refused when the checksum fails, when it is reversed, when it reaches banks 0 to 2, or when
    // it covers bank 40 or 41, as 30 to 45 does.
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
    // The quint16 casts are needed because int values cannot narrow inside braces.
    const QString refusal =
        UserBanksRefusal(TUserBanks{quint16(first), quint16(last)},
                         {.CommonChecksumOk = checksumOk, .CommonBank = 40, .ProfileBank = 41});
    if (reason.isEmpty()) {
      QVERIFY(refusal.isEmpty());
      return;
    }
    // Every refusal starts with this line, names the range as given and ends with the reason and a
    // period.
    QVERIFY(refusal.startsWith(QLatin1String("Refused: no usable user memory.\r\n")));
    QVERIFY2(refusal.contains(QStringLiteral("banks %1 to %2").arg(first).arg(last)), qPrintable(refusal));
    QVERIFY2(refusal.endsWith(reason + QLatin1Char('.')), qPrintable(refusal));
  }

  // Run counts from 0 but is shown from 1. Save and PowerCycle show neither run nor bank, and
  // lines are joined with CR LF.
  void testTexts() {
    QCOMPARE(UserMemoryTestText({.Run = 1, .Step = TUserTestProgress::Write, .Bank = 50}),
             QStringLiteral("Test in progress...\r\nRun: 2\r\nWrite Bank: 50"));
    QCOMPARE(UserMemoryTestText({.Run = 0, .Step = TUserTestProgress::Read, .Bank = 48}),
             QStringLiteral("Test in progress...\r\nRun: 1\r\nRead Bank: 48"));
    QCOMPARE(UserMemoryTestText({.Step = TUserTestProgress::Save}),
             QStringLiteral("Test in progress...\r\nSave to FLASH..."));
    QCOMPARE(UserMemoryTestText({.Step = TUserTestProgress::PowerCycle}),
             QStringLiteral("Test in progress...\r\nPower cycle..."));
    QCOMPARE(ReadBackDifferenceText(50, 9, 18, 255),
             QStringLiteral("Bank 50, address 9: written 18, read 255"));
    // The arguments are bank, address, expected value and read value, in that order.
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
