// The main loop's arithmetic and texts, without a window.

#include "logic/monitor/PositionReadout.h"

#include <QLocale>
#include <QTest>

class TestPositionReadout : public QObject {
  Q_OBJECT

 private slots:
  // Fixing the default locale to US English keeps the thousands comma and decimal point in the
  // expected texts the same on every machine.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void positionInUnits();
  void positionInCounts_data();
  void positionInCounts();
  void longFramesDoNotOverflow();
  void singleturnJump_data();
  void singleturnJump();
  void errorText_data();
  void errorText();
  void interfaceStatusText();
};

void TestPositionReadout::positionInUnits() {
  // 12 multiturn and 19 singleturn bits, 360 degrees per 2^19 counts.
  const double counts = PositionInCounts(5, 123456, CountsPerRevolution(19));
  // Worked: 5 × 524288 + 123456 = 2744896 counts; × 360 / 524288 = 1884.7705078 degrees, printed
  // with four decimals and a thousands separator.
  QCOMPARE(PositionUnitText(counts * (360.0 / 524288.0), "deg"), QString("1,884.7705 deg"));
  // Four decimals are kept even for a short value. A minus sign leads, and the unit follows after
  // one space.
  QCOMPARE(PositionUnitText(-0.5, "mm"), QString("-0.5000 mm"));
}

void TestPositionReadout::positionInCounts_data() {
  QTest::addColumn<int>("multiturn");
  QTest::addColumn<uint>("singleturn");
  QTest::addColumn<int>("singleturnBits");
  QTest::addColumn<double>("counts");

  QTest::newRow("no multiturn bits") << 0 << 123456u << 19 << 123456.0;
  // Worked: -2 × 4096 + 10 = -8182. The singleturn count is added to a negative turn count, not
  // subtracted from it.
  QTest::newRow("negative multiturn") << -2 << 10u << 12 << -8182.0;
  // Beyond 24 significant bits the singleturn operand is rounded (halves to even).
  QTest::newRow("25 bits, odd value") << 0 << 16777217u << 25 << 16777216.0;
  QTest::newRow("25 bits, tie rounds to even") << 0 << 16777219u << 25 << 16777220.0;
  // An even value below 2^25 fits in 24 significant bits and passes unchanged.
  QTest::newRow("25 bits, exact") << 0 << 16777218u << 25 << 16777218.0;
}

void TestPositionReadout::positionInCounts() {
  QFETCH(int, multiturn);
  QFETCH(uint, singleturn);
  QFETCH(int, singleturnBits);
  QTEST(PositionInCounts(multiturn, singleturn, CountsPerRevolution(singleturnBits)), "counts");
}

void TestPositionReadout::longFramesDoNotOverflow() {
  // For small widths the field maximum is 2^n: 0 bits give 1, 30 bits give 2^30.
  QCOMPARE(MaxCountField(0), 1);
  QCOMPARE(MaxCountField(30), 1 << 30);
  // From 31 bits on, 2^n no longer fits a signed 32-bit int, so the value is capped at its
  // maximum.
  QCOMPARE(MaxCountField(31), std::numeric_limits<qint32>::max());
  QCOMPARE(MaxCountField(32), std::numeric_limits<qint32>::max());
  // The count itself is a double, so one turn of 2^31 counts gives 2147483648 without any
  // overflow.
  QCOMPARE(PositionInCounts(1, 0, CountsPerRevolution(31)), 2147483648.0);
  QCOMPARE(PositionInCounts(3, 0, CountsPerRevolution(32)), 3.0 * 4294967296.0);
}

void TestPositionReadout::singleturnJump_data() {
  QTest::addColumn<uint>("singleturn");
  QTest::addColumn<int>("previous");
  QTest::addColumn<bool>("jump");

  // A change of exactly 2000 counts is not a jump. A change of 2001 counts in either direction is
  // a jump.
  QTest::newRow("2000 up") << 12000u << 10000 << false;
  QTest::newRow("2001 up") << 12001u << 10000 << true;
  QTest::newRow("2001 down") << 7999u << 10000 << true;
  // Compared as signed 32-bit numbers: all ones is -1, one count from 0.
  QTest::newRow("signed neighbours") << 0xFFFFFFFFu << 0 << false;
  // INT_MIN and INT_MAX lie 2^32 - 1 apart. A jump is expected, so the difference must not wrap
  // around to -1 as plain 32-bit subtraction would.
  QTest::newRow("extremes") << 0x80000000u << 0x7FFFFFFF << true;
}

void TestPositionReadout::singleturnJump() {
  QFETCH(uint, singleturn);
  QFETCH(int, previous);
  QTEST(IsSingleturnJump(singleturn, previous), "jump");
}

void TestPositionReadout::errorText_data() {
  QTest::addColumn<bool>("errBit");
  QTest::addColumn<bool>("warnBit");
  QTest::addColumn<bool>("crc");
  QTest::addColumn<bool>("watchJumps");
  QTest::addColumn<QString>("text");

  // The frame: MT 6, ST 5000; the references: MT 5, ST 1000.
  QTest::newRow("jumps") << false << false << false << true << "MT jump ST jump ";
  QTest::newRow("jumps not watched") << false << false << false << false << "";
  // The error bit or a CRC error drops the jump words. The warning bit alone keeps them.
  QTest::newRow("error bit hides jumps") << true << false << false << true << "Error bit ";
  QTest::newRow("CRC error hides jumps") << false << false << true << true << "CRC error ";
  QTest::newRow("warning keeps jumps") << false << true << false << true << "Warning bit MT jump ST jump ";
  QTest::newRow("everything") << true << true << true << true << "Error bit Warning bit CRC error ";
}

void TestPositionReadout::errorText() {
  // A default frame; only the fields this test depends on are set.
  TEncoderPosition frame;
  frame.MT_value = 6;
  frame.ST_value = 5000;
  QFETCH(bool, errBit);
  QFETCH(bool, warnBit);
  QFETCH(bool, crc);
  QFETCH(bool, watchJumps);
  frame.ErrBit = errBit;
  frame.WarnBit = warnBit;
  frame.ErrCRC = crc;
  QTEST(PositionErrorText(frame, watchJumps, 5, 1000), "text");
}

void TestPositionReadout::interfaceStatusText() {
  // The reply loses its leading spaces and its carriage return. For this reply a status phrase is
  // appended after five spaces; for the next reply no phrase is appended.
  QCOMPARE(InterfaceStatusText("84:20:01\r"), QString("84:20:01     BiSS master comm OK"));
  QCOMPARE(InterfaceStatusText(" 80:00\r"), QString("80:00"));
  // An empty reply gives a null string.
  QCOMPARE(InterfaceStatusText(""), QString());
}

QTEST_APPLESS_MAIN(TestPositionReadout)
#include "tst_positionreadout.moc"
