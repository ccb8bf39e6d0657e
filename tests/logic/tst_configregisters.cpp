// The configuration registers as plain values: layouts and firmware gates, display
// texts, the bank checksum, the checks of the edits' texts and the zero preset's
// arithmetic.

#include "logic/config/ConfigFields.h"
#include "logic/config/ConfigRegisters.h"
#include "logic/config/ZeroPreset.h"

#include <QLocale>
#include <QtTest>

Q_DECLARE_METATYPE(TConfigLayout)

namespace {

// The texts of a layout A write with every field filled by a valid value.
TConfigTexts ValidTexts() {
  // The first text is the position offset. 1000 fits the 17- and 19-bit ranges used by the tests,
  // where the largest offsets are 131071 and 524287.
  return {QStringLiteral("1000"), QStringLiteral("16"), QStringLiteral("200"), QStringLiteral("8"),
          QStringLiteral("100"),  QStringLiteral("10"), QStringLiteral("0xC6")};
}

}  // namespace

class TestConfigRegisters : public QObject {
  Q_OBJECT

 private slots:
  // A fixed locale keeps formatted numbers, such as the decimal point in "±14.1 deg", the same on
  // any machine.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void layoutOfFamily() {
    QCOMPARE(ConfigLayoutOf(FamilyNivUXv1), TConfigLayout::A);
    QCOMPARE(ConfigLayoutOf(FamilyNivUX), TConfigLayout::A);
    QCOMPARE(ConfigLayoutOf(FamilyNivUXBank2), TConfigLayout::B);
    QCOMPARE(ConfigLayoutOf(FamilyDravo), TConfigLayout::C);
    // The families that have no configuration layout give an empty optional.
    for (const quint8 family : {FamilyUnknown, FamilyZT, FamilyDeviceId}) QVERIFY(!ConfigLayoutOf(family));
  }

  void fieldsOfEachLayout() {
    QCOMPARE(ConfigFieldSpan(TConfigLayout::A, ConfigVelFilterSpeed)->Address, quint8(0x10));
    // A field that a layout lacks has no span. The same field can also sit at different addresses
    // in different layouts.
    QVERIFY(!ConfigFieldSpan(TConfigLayout::B, ConfigVelFilterSpeed));
    QCOMPARE(ConfigFieldSpan(TConfigLayout::B, ConfigWriteProtect)->Address, quint8(0x3E));
    QCOMPARE(ConfigFieldSpan(TConfigLayout::C, ConfigWriteProtect)->Address, quint8(0x2E));
    QVERIFY(!ConfigFieldSpan(TConfigLayout::C, ConfigPosFilterValue));
    QCOMPARE(ConfigBank(TConfigLayout::B), quint8(3));
    QCOMPARE(MultiturnPresetSpan(TConfigLayout::A).Address, quint8(0x14));
    QCOMPARE(MultiturnPresetSpan(TConfigLayout::C).Address, quint8(0x04));
  }

  // Layout A's registers by firmware build, at each threshold and one below it.
  void gatesOfLayoutA_data() {
    // The table shows that reading and writing write protect start at 1523, the multiturn arc at
    // 2211 and the calibration arc at 2589. The calibration time-out is on by 9568. From 9573,
    // write protect is still read but no longer written.
    QTest::addColumn<quint32>("build");
    QTest::addColumn<bool>("readWriteProtect");
    QTest::addColumn<bool>("writeWriteProtect");
    QTest::addColumn<bool>("arc");
    QTest::addColumn<bool>("calibrationArc");
    QTest::addColumn<bool>("calibrationTimeout");
    QTest::newRow("1522") << 1522u << false << false << false << false << false;
    QTest::newRow("1523") << 1523u << true << true << false << false << false;
    QTest::newRow("2211") << 2211u << true << true << true << false << false;
    QTest::newRow("2589") << 2589u << true << true << true << true << false;
    QTest::newRow("9568") << 9568u << true << true << true << true << true;
    QTest::newRow("9572") << 9572u << true << true << true << true << true;
    QTest::newRow("9573") << 9573u << true << false << true << true << true;
  }
  void gatesOfLayoutA() {
    QFETCH(quint32, build);
    const TConfigGates gates = ConfigGates(TConfigLayout::A, build);
    QTEST(gates.ReadWriteProtect, "readWriteProtect");
    QTEST(gates.WriteWriteProtect, "writeWriteProtect");
    QTEST(gates.MultiturnArc, "arc");
    QTEST(gates.CalibrationArc, "calibrationArc");
    QTEST(gates.CalibrationTimeout, "calibrationTimeout");
    // Whether write protect is written follows its write gate alone.
    QCOMPARE(ConfigFieldWritten(TConfigLayout::A, gates, ConfigWriteProtect), gates.WriteWriteProtect);
  }

  // Families 3 and 4 have small build numbers; their write protect is served whatever the build.
  void otherLayoutsServeTheirRegistersInEveryBuild() {
    // Build 5 would be below every threshold of layout A, yet layouts B and C still open their
    // registers, so their gates do not use those thresholds.
    const TConfigGates b = ConfigGates(TConfigLayout::B, 5);
    QVERIFY(b.WriteWriteProtect && b.MultiturnArc && b.CalibrationArc && b.CalibrationTimeout);
    const TConfigGates c = ConfigGates(TConfigLayout::C, 5);
    QVERIFY(c.ReadWriteProtect && c.WriteWriteProtect);
    QVERIFY(!c.MultiturnArc && !c.CalibrationArc);
    QVERIFY(!ConfigFieldWritten(TConfigLayout::C, c, ConfigPosFilterValue));
  }

  void writeProtectTexts_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    // The text is hexadecimal without padding, so 0 gives "0x0". The caption is taken from the
    // text, and among these rows only 0xC6 gives "Write allowed".
    QTest::newRow("open") << 0xC6 << "0xC6"
                          << "Write allowed";
    QTest::newRow("zero") << 0 << "0x0"
                          << "Read Only";
    QTest::newRow("one digit") << 5 << "0x5"
                               << "Read Only";
  }
  void writeProtectTexts() {
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(WriteProtectText(quint8(value)), text);
    QTEST(WriteProtectCaption(text), "caption");
  }

  void multiturnArcText() {
    // Both rows fit value × 90 / 64 shown with one decimal: 10 gives 14.0625, shown as 14.1, and
    // 64 gives 90.0.
    QCOMPARE(MultiturnArcText(10), QStringLiteral("±14.1 deg"));
    QCOMPARE(MultiturnArcText(64), QStringLiteral("±90.0 deg"));
  }

  void checksumOfABank() {
    // The bytes 0x01, 0xFF and 0xFF add up to 0x1FF, and keeping the low byte gives 255. Byte 63
    // holds the stored checksum. Setting it to 255 leaves the computed value at 255, so byte 63 is
    // not part of the sum.
    TBiSS_bank bank{};
    bank[0] = 0xFF;
    bank[62] = 0xFF;
    bank[1] = 0x01;  // 0x1FF in all
    bank[63] = 255;
    QCOMPARE(ConfigBankChecksum(bank), quint8(255));
    // The text shows the computed value first and the stored value second. The check passes only
    // when the two are equal.
    QCOMPARE(ConfigChecksumText(bank), QStringLiteral("Checksum: 255 / 255"));
    QVERIFY(ConfigChecksumOk(bank));
    bank[63] = 7;
    QCOMPARE(ConfigChecksumText(bank), QStringLiteral("Checksum: 255 / 7"));
    QVERIFY(!ConfigChecksumOk(bank));
  }

  // A usable text gives its value; a text of digits beyond the register, negative or
  // longer than 64 bits, is out of the field's range, which the message names.
  void fieldText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QString>("error");
    // A width of w bytes gives the range 0 to 2^(8w) − 1, so 1 byte allows up to 255 and 4 bytes
    // up to 4294967295.
    const QString byte = QStringLiteral(" is out of range (0 to 255). Nothing was written.");
    QTest::newRow("decimal") << "16" << 1 << quint64(16) << "";
    QTest::newRow("hexadecimal") << "0x10" << 1 << quint64(16) << "";
    // Text that is empty after trimming gives no value and no error.
    QTest::newRow("empty leaves the register alone") << " " << 1 << quint64(0) << "";
    QTest::newRow("byte maximum") << "255" << 1 << quint64(255) << "";
    QTest::newRow("256 in one byte") << "256" << 1 << quint64(0) << "256" + byte;
    QTest::newRow("32-bit maximum") << "4294967295" << 4 << quint64(4294967295u) << "";
    QTest::newRow("hexadecimal beyond 32 bits")
        << "0x100000000" << 4 << quint64(0)
        << "0x100000000 is out of range (0 to 4294967295). Nothing was written.";
    QTest::newRow("negative") << "-1" << 1 << quint64(0) << "-1" + byte;
    // "-0" is accepted as 0, while "-1" is out of range.
    QTest::newRow("negative zero") << "-0" << 1 << quint64(0) << "";
    QTest::newRow("beyond 64 bits") << "123456789012345678901234567890" << 1 << quint64(0)
                                    << "123456789012345678901234567890" + byte;
    QTest::newRow("letters")
        << "12a" << 4 << quint64(0)
        << "\"12a\" is not a number. Enter decimal digits, or 0x followed by hexadecimal "
           "digits. Nothing was written.";
    QTest::newRow("a lone sign")
        << "-" << 1 << quint64(0)
        << "\"-\" is not a number. Enter decimal digits, or 0x followed by hexadecimal "
           "digits. Nothing was written.";
  }
  void fieldText() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(quint64, value);
    QFETCH(QString, error);
    // The label passed here starts every error message, followed by ": ".
    const TFieldInput input = ParseFieldText(QStringLiteral("Pos Filter Value"), text, width);
    QCOMPARE(input.Error, error.isEmpty() ? QString() : QStringLiteral("Pos Filter Value: ") + error);
    if (error.isEmpty() && !text.trimmed().isEmpty()) QCOMPARE(input.Value, std::optional<quint64>(value));
    // A refused text never gives a value, so a caller cannot write part of one.
    if (text.trimmed().isEmpty() || !error.isEmpty()) QVERIFY(!input.Value);
  }

  // The first bad field names itself; no value of a refused write is used.
  void configurationTextsStopAtTheFirstBadField() {
    TConfigTexts texts = ValidTexts();
    // Both texts are bad, but only the first in field order is reported.
    texts[ConfigPosFilterSpeed] = QStringLiteral("0x1G");
    texts[ConfigMultiturnArc] = QStringLiteral("300");
    const TConfigInput input =
        ParseConfigurationTexts(TConfigLayout::A, ConfigGates(TConfigLayout::A, 9570), texts, 19);
    QVERIFY(input.Error.startsWith(QLatin1String("Pos Filter Speed: \"0x1G\" is not a number")));
  }

  // Only what the layout and the firmware write is parsed: a stale text elsewhere is ignored.
  void configurationTextsOfWhatIsWritten() {
    TConfigTexts texts = ValidTexts();
    texts[ConfigWriteProtect] = QStringLiteral("stale");
    texts[ConfigVelFilterSpeed] = QStringLiteral("stale");
    // Build 9573 no longer writes write protect, so its "stale" text is skipped. Velocity filter
    // speed is still written in layout A, so its "stale" text is refused.
    const TConfigInput a =
        ParseConfigurationTexts(TConfigLayout::A, ConfigGates(TConfigLayout::A, 9573), texts, 19);
    QVERIFY2(a.Error.startsWith(QLatin1String("Velocity Filter Speed")), qPrintable(a.Error));
    // An empty text means the field is left alone, so after this the write passes with no value
    // for that field.
    texts[ConfigVelFilterSpeed].clear();
    const TConfigInput written =
        ParseConfigurationTexts(TConfigLayout::A, ConfigGates(TConfigLayout::A, 9573), texts, 19);
    QVERIFY(written.Error.isEmpty());
    QVERIFY(!written.Values[ConfigWriteProtect]);
    QVERIFY(!written.Values[ConfigVelFilterSpeed]);
    QCOMPARE(written.Values[ConfigOffset], std::optional<quint64>(1000));

    // Layout C has no position filter value, so its "junk" text is ignored. The offset, which
    // comes first, is still read.
    const TConfigInput c = ParseConfigurationTexts(TConfigLayout::C, ConfigGates(TConfigLayout::C, 300),
                                                   {QStringLiteral("5"), QStringLiteral("junk")}, 19);
    QVERIFY(c.Error.isEmpty());
    QCOMPARE(c.Values[ConfigOffset], std::optional<quint64>(5));
    QVERIFY(!c.Values[ConfigPosFilterValue]);
  }

  // The offset's bound in 64 bits, also for 31 and 32 singleturn bits; hexadecimal
  // texts are checked by their value.
  void offsetRange_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<bool>("accepted");
    // The largest offset is 2^bits − 1: 17 bits allow 131071. With 0 bits the largest is 0, so "1"
    // is refused. 0x7FFFFFFF is checked by its value, so it passes with 31 bits but is refused
    // with 19.
    QTest::newRow("17 bits, largest") << 17 << "131071" << true;
    QTest::newRow("17 bits, one more") << 17 << "131072" << false;
    QTest::newRow("19 bits, hexadecimal beyond") << 19 << "0x7FFFFFFF" << false;
    QTest::newRow("31 bits, largest") << 31 << "0x7FFFFFFF" << true;
    QTest::newRow("31 bits, one more") << 31 << "2147483648" << false;
    QTest::newRow("32 bits, largest") << 32 << "4294967295" << true;
    QTest::newRow("32 bits, one more") << 32 << "4294967296" << false;
    QTest::newRow("no singleturn bits") << 0 << "1" << false;
  }
  void offsetRange() {
    QFETCH(int, bits);
    QFETCH(QString, offset);
    QFETCH(bool, accepted);
    TConfigTexts texts = ValidTexts();
    texts[ConfigOffset] = offset;
    const TConfigInput input =
        ParseConfigurationTexts(TConfigLayout::A, ConfigGates(TConfigLayout::A, 9570), texts, bits);
    if (accepted)
      QCOMPARE(input.Error, QString());
    else
      QCOMPARE(input.Error,
               QStringLiteral("Position Offset: %1 is out of range (0 to %2). Nothing was written.")
                   .arg(offset)
                   .arg(MaxZeroPosition(bits)));
    // Values a tool computed are refused in the same words.
    TConfigValues values;
    // MaxZeroPosition(bits) + 1 is the first value beyond the range, whatever the width.
    values[ConfigOffset] = MaxZeroPosition(bits) + 1;
    QVERIFY(ConfigValuesError(values, bits).startsWith(QLatin1String("Position Offset: ")));
  }

  void newZeroPosition_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<quint64>("offset");
    QTest::addColumn<quint64>("position");
    QTest::addColumn<quint64>("zero");
    // Every row fits (offset + position − 2) modulo ZeroModulus(bits), where the modulus is 2^bits
    // but at most 2^32. For example, 131070 + 10 − 2 = 131078, and subtracting 131072 leaves 6. A
    // result below zero wraps around: 0 + 1 − 2 gives 131071.
    QTest::newRow("past the end of the turn") << 17 << quint64(131070) << quint64(10) << quint64(6);
    QTest::newRow("below zero") << 17 << quint64(0) << quint64(1) << quint64(131071);
    QTest::newRow("both zero") << 17 << quint64(0) << quint64(0) << quint64(131070);
    QTest::newRow("plain") << 19 << quint64(100) << quint64(1000) << quint64(1098);
    QTest::newRow("offset of several turns") << 12 << quint64(5 * 4096 + 7) << quint64(3) << quint64(8);
    QTest::newRow("32 bits") << 32 << quint64(4294967295u) << quint64(4294967295u) << quint64(4294967292u);
    // At 40 bits the modulus stays at 2^32, so 1 + 0 − 2 wraps to 4294967295.
    QTest::newRow("wider than the register") << 40 << quint64(1) << quint64(0) << quint64(4294967295u);
    // With 0 bits the modulus is 1, so every result is 0.
    QTest::newRow("one count per turn") << 0 << quint64(0) << quint64(0) << quint64(0);
  }
  void newZeroPosition() {
    QFETCH(int, bits);
    QFETCH(quint64, offset);
    QFETCH(quint64, position);
    QTEST(NewZeroPosition(offset, position, ZeroModulus(bits)), "zero");
  }

  void zeroPresetErrorsInTheirOrder() {
    TEncoderPosition frame;
    // A frame without errors gives empty text.
    QCOMPARE(ZeroPresetErrors(frame, true, true), QString());
    frame.ErrTimeout = true;
    frame.ErrCRC = true;
    // Each error ends in ", ", and the errors keep a fixed order whatever order they were set in.
    QCOMPARE(ZeroPresetErrors(frame, true, true), QStringLiteral("Timeout, CRC, "));
    frame.ErrBit = true;
    frame.ErrComm = -1;
    // The two false arguments add the EDS checksum entries. An ErrComm of −1 adds "Comm".
    QCOMPARE(ZeroPresetErrors(frame, false, false),
             QStringLiteral("Timeout, Error bit, CRC, Comm, EDS common checksum, EDS Profile checksum, "));
  }

  void zeroStatusTexts() {
    // The lines are joined by CR LF. NewZeroText adds both the new zero and the "Multiturn preset:
    // 0" line.
    QCOMPARE(ZeroPositionsText(131070, 10) + NewZeroText(6),
             QStringLiteral(
                 "Current zero pos: 131070\r\nEncoder pos: 10\r\nNew zero pos: 6\r\nMultiturn preset: 0"));
  }
};

QTEST_GUILESS_MAIN(TestConfigRegisters)
#include "tst_configregisters.moc"
