// The data-sheet texts and checksums, decoded from hand-made banks.

#include <QLocale>
#include <QtTest>

#include "logic/tools/EdsDecoder.h"

namespace {

// Lines are split on CRLF only, so a text ending in CRLF yields a last, empty element, which the
// line counts below include.
QStringList LinesOf(const QString &text) { return text.split(QStringLiteral("\r\n")); }

// Starts from a zeroed bank and copies the bytes in from index first, so every byte not given
// stays 0; first plus the byte count must stay within the bank.
TBiSS_bank BankWith(int first, const QByteArray &bytes) {
  TBiSS_bank bank{};
  for (int i = 0; i < bytes.size(); ++i) bank[first + i] = static_cast<quint8>(bytes[i]);
  return bank;
}

}  // namespace

class TestEdsDecoder : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void fieldLine_data() {
    QTest::addColumn<bool>("profile");
    QTest::addColumn<int>("first");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("line");  // empty: no line with that caption

    // The byte is a period in ns: 0x64 = 100 gives 1000 / 100 = 10.00 MHz.
    QTest::newRow("clock 100 ns") << false << 4 << QByteArray::fromHex("64") << "Max CLK freq: "
                                  << "Max CLK freq: 10.00 MHz";
    QTest::newRow("clock 3 ns") << false << 4 << QByteArray::fromHex("03") << "Max CLK freq: "
                                << "Max CLK freq: 333.30 MHz";
    // A period of 0 would divide by zero and is shown as n/a instead of a number.
    QTest::newRow("clock 0 has no frequency") << false << 4 << QByteArray::fromHex("00") << "Max CLK freq: "
                                              << "Max CLK freq: n/a";
    // This byte counts quarter microseconds, so 10 x 0.25 = 2.50 µs; the S timeout at byte 7
    // counts steps of 0.025 µs, so 20 x 0.025 = 0.50 µs.
    QTest::newRow("timeout in quarter µs") << false << 5 << QByteArray::fromHex("0A") << "Min Timeout: "
                                           << "Min Timeout: 2.50 µs";
    QTest::newRow("timeout S 20") << false << 7 << QByteArray::fromHex("14") << "Min Timeout S: "
                                  << "Min Timeout S: 0.50 µs";
    // A zero in these fields removes the line entirely, which the empty expected line checks.
    QTest::newRow("timeout S 0 absent") << false << 7 << QByteArray::fromHex("0000") << "Min Timeout S: "
                                        << "";
    QTest::newRow("max timeout S 0 absent") << false << 7 << QByteArray::fromHex("0000") << "Max Timeout S: "
                                            << "";
    QTest::newRow("TCLK_MAX 0 absent") << false << 10 << QByteArray::fromHex("00") << "TCLK_MAX: "
                                       << "";
    // The two bytes are read high byte first: 0x01 x 256 + 0x02 = 258.
    QTest::newRow("on delay 16 bits") << false << 14 << QByteArray::fromHex("0102") << "Max On Delay: "
                                      << "Max On Delay: 258 ms";
    // The polynomial is shown as the byte shifted left with a 1 appended: 0x21 becomes 0x43, 0x01
    // becomes 0x03 padded to two digits, and 0xFF becomes 0x1FF with a third digit.
    QTest::newRow("CRC poly 0x21") << false << 23 << QByteArray::fromHex("21") << "Ch 1 CRC poly: 0x"
                                   << "Ch 1 CRC poly: 0x43";
    QTest::newRow("CRC poly 0x01 two digits")
        << false << 23 << QByteArray::fromHex("01") << "Ch 1 CRC poly: 0x"
        << "Ch 1 CRC poly: 0x03";
    QTest::newRow("CRC poly 0xFF three digits")
        << false << 23 << QByteArray::fromHex("FF") << "Ch 1 CRC poly: 0x"
        << "Ch 1 CRC poly: 0x1FF";

    QTest::newRow("profile identification")
        << true << 2 << QByteArray::fromHex("0A3F") << "Profile identification: 0x"
        << "Profile identification: 0x0A3F";
    QTest::newRow("revolutions 32 bits")
        << true << 16 << QByteArray::fromHex("00010000") << "Num of dist revolutions: "
        << "Num of dist revolutions: 65536";
    // The expected text keeps a trailing blank after the count, so an exact match fails if that
    // blank is trimmed.
    QTest::newRow("interpolation keeps its blank")
        << true << 24 << QByteArray::fromHex("00001000") << "Interpolation counts: "
        << "Interpolation counts: 4096 ";
    // The same shift in 32 bits drops the top bit: 0x80000001 shifted left is 0x00000002, and
    // appending 1 gives 0x03.
    QTest::newRow("profile CRC poly wraps in 32 bits")
        << true << 28 << QByteArray::fromHex("80000001") << "CRC poly: 0x"
        << "CRC poly: 0x03";
    // 5 halved with integer division gives 2.
    QTest::newRow("abs accuracy halved") << true << 36 << QByteArray::fromHex("0005") << "Abs accuracy: "
                                         << "Abs accuracy: 2 counts";
    // Each stored value sits 273 above the Celsius figure: 0xE9 = 233 gives -40, and 0x0163 = 355
    // gives 82.
    QTest::newRow("min temperature in °C") << true << 48 << QByteArray::fromHex("00E9") << "Min temperature: "
                                           << "Min temperature: -40 °C";
    QTest::newRow("max temperature in °C") << true << 50 << QByteArray::fromHex("0163") << "Max temperature: "
                                           << "Max temperature: 82 °C";
  }

  void fieldLine() {
    QFETCH(bool, profile);
    QFETCH(int, first);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, caption);
    QFETCH(QString, line);

    const TBiSS_bank bank = BankWith(first, bytes);
    const QStringList lines = LinesOf(profile ? EdsProfileText(bank) : EdsCommonText(bank));
    // The caption is escaped so its characters match literally, and the ^ anchor keeps a caption
    // from matching inside a longer line.
    const QStringList withCaption =
        lines.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(caption)));
    // An empty expected line means no line may start with the caption; otherwise exactly one line
    // must, and it must equal the expected text.
    if (line.isEmpty()) {
      QVERIFY2(withCaption.isEmpty(), qPrintable(withCaption.join(QLatin1Char('|'))));
    } else {
      QCOMPARE(withCaption, QStringList{line});
    }
  }

  void partsBeginAndEndAsShown() {
    TBiSS_bank bank{};
    // Filling the bytes with 1 to 64 makes every field nonzero, so no line is dropped for a zero
    // value and the counts below cover the full set.
    for (int i = 0; i < 64; ++i) bank[i] = static_cast<quint8>(i + 1);
    const QString common = EdsCommonText(bank);
    // Byte 0 is 1 and byte 1 is 2, which the first two lines show.
    QVERIFY(common.startsWith(QStringLiteral("EDS ver: 1\r\nEDS length: 2 banks\r\n")));
    QVERIFY(common.endsWith(QStringLiteral("\r\nBC_OFF: 53")));  // the last line has no line end
    QCOMPARE(LinesOf(common).size(), 23);

    const QString profile = EdsProfileText(bank);
    QVERIFY(profile.startsWith(QStringLiteral("BP3 ver: 1\r\nProfile length: 2 banks\r\n")));
    // 0x39 x 256 + 0x3A = 14650.
    QVERIFY(profile.endsWith(QStringLiteral("Max current: 14650 mA\r\n")));  // 0x39 0x3A
    QCOMPARE(LinesOf(profile).size(), 31);  // 30 lines and the empty rest after the last line end
  }

  void checksum_data() {
    QTest::addColumn<QByteArray>("bytes");  // bytes from 0; byte 63 is the stored checksum
    QTest::addColumn<bool>("ok");

    // Bytes 0 to 2 sum to 0xFF + 0xFF + 0x01 = 0x1FF, whose low byte 0xFF matches byte 63, so only
    // the low byte of the sum is compared.
    QByteArray sumsTo1FF(64, '\0');
    sumsTo1FF[0] = '\xFF';
    sumsTo1FF[1] = '\xFF';
    sumsTo1FF[2] = '\x01';
    sumsTo1FF[63] = '\xFF';
    QTest::newRow("sum 0x1FF against 0xFF") << sumsTo1FF << true;
    QByteArray offByOne = sumsTo1FF;
    offByOne[63] = '\xFE';
    QTest::newRow("off by one") << offByOne << false;
    QByteArray checksumNotSummed = sumsTo1FF;
    // With byte 63 at 0, the sum of bytes 0 to 62 is still 0x1FF, whose low byte 0xFF no longer
    // matches, so the check fails.
    checksumNotSummed[63] = '\x00';
    QTest::newRow("byte 63 is not part of the sum") << checksumNotSummed << false;
    // An all-zero bank sums to 0 and stores 0, so it passes.
    QTest::newRow("empty bank") << QByteArray(64, '\0') << true;
  }

  void checksum() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QCOMPARE(EdsChecksumOk(BankWith(0, bytes)), ok);
  }

  void singleturnBits_data() {
    QTest::addColumn<int>("coarse");
    QTest::addColumn<int>("fine");
    QTest::addColumn<int>("bits");
    QTest::newRow("13 + 6") << 13 << 6 << 19;
    QTest::newRow("sum above 255 saturates") << 200 << 100 << 255;
  }

  void singleturnBits() {
    QFETCH(int, coarse);
    QFETCH(int, fine);
    QFETCH(int, bits);
    TBiSS_bank profile{};
    // Profile bytes 12 and 14 are added: 13 + 6 = 19, while 200 + 100 = 300 is capped at 255.
    profile[12] = static_cast<quint8>(coarse);
    profile[14] = static_cast<quint8>(fine);
    QCOMPARE(int(EdsSingleturnBits(profile)), bits);
  }

  void profileBankValidity() {
    // A nonzero bank that differs from the second argument is accepted.
    QVERIFY(EdsProfileBankValid(6, 5));
    QVERIFY(!EdsProfileBankValid(0, 5));  // unset field
    QVERIFY(!EdsProfileBankValid(5, 5));  // the common part itself
  }
};

QTEST_GUILESS_MAIN(TestEdsDecoder)
#include "tst_edsdecoder.moc"
