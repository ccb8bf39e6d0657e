// The power-cycling test's judgement of a power-up and its log lines, without a window.

#include "logic/diagnostics/PowerCycleJumps.h"

#include <QLocale>
#include <QTest>

class TestPowerCycleJumps : public QObject {
  Q_OBJECT

 private slots:
  // The fixed locale makes "1,884.7705" in logLines come out the same on every machine.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void classification_data();
  void classification();
  void positionScale_data();
  void positionScale();
  void logLines();
  void noPositionWords_data();
  void noPositionWords();
};

namespace {

// The scale of a single-turn position in degrees, which is where a reading starts over at zero.
constexpr double Turn = 360.0;
constexpr double MultiturnScale = 4096 * 360.0;  // 12 multiturn bits in degrees

// The rows stream +AtRest and +Turning: unary plus turns the enum into an int, matching the int
// column type that QTest checks.
enum Mode { Turning, AtRest };

}  // namespace

void TestPowerCycleJumps::classification_data() {
  QTest::addColumn<double>("oldPosition");
  QTest::addColumn<double>("newPosition");
  QTest::addColumn<double>("scale");
  QTest::addColumn<int>("mode");
  QTest::addColumn<bool>("directionUnknown");
  QTest::addColumn<double>("direction");
  QTest::addColumn<TPowerUpJump>("jump");
  QTest::addColumn<bool>("unknownAfter");
  QTest::addColumn<double>("directionAfter");

  const TPowerUpJump none = TPowerUpJump::None;
  // At rest the direction plays no part.
  QTest::newRow("rest, still") << 100.0 << 100.0 << Turn << +AtRest << true << 1.0 << none << true << 1.0;
  QTest::newRow("rest, exactly 2 up")
      << 100.0 << 102.0 << Turn << +AtRest << true << 1.0 << none << true << 1.0;
  QTest::newRow("rest, exactly 2 down")
      << 100.0 << 98.0 << Turn << +AtRest << true << 1.0 << none << true << 1.0;
  // Just over 2 up is Above, and just over 2 down is Below.
  QTest::newRow("rest, 2.0001 up") << 100.0 << 102.0001 << Turn << +AtRest << true << 1.0
                                   << TPowerUpJump::Above << true << 1.0;
  QTest::newRow("rest, 2.0001 down") << 100.0 << 97.9999 << Turn << +AtRest << true << 1.0
                                     << TPowerUpJump::Below << true << 1.0;
  // A shaft at rest on the wrap point reads either side of it.
  QTest::newRow("rest, across the wrap")
      << 359.5 << 0.5 << Turn << +AtRest << true << 1.0 << none << true << 1.0;
  QTest::newRow("rest, across the wrap down")
      << 0.5 << 359.5 << Turn << +AtRest << true << 1.0 << none << true << 1.0;
  QTest::newRow("rest, across the multiturn wrap")
      << MultiturnScale - 0.25 << 0.75 << MultiturnScale << +AtRest << true << 1.0 << none << true << 1.0;
  QTest::newRow("rest, a jump across the wrap")
      << 359.0 << 2.0 << Turn << +AtRest << true << 1.0 << TPowerUpJump::Above << true << 1.0;
  QTest::newRow("rest, no scale known")
      << 359.5 << 0.5 << 0.0 << +AtRest << true << 1.0 << TPowerUpJump::Below << true << 1.0;

  // Turning: the first step that moves learns the direction and is never "reverse".
  QTest::newRow("turning, first step back")
      << 100.0 << 90.0 << Turn << +Turning << true << 1.0 << none << false << -1.0;
  QTest::newRow("turning, first step over 45")
      << 100.0 << 150.0 << Turn << +Turning << true << 1.0 << TPowerUpJump::Forward << false << 1.0;
  QTest::newRow("turning, no move learns nothing")
      << 100.0 << 100.0 << Turn << +Turning << true << -1.0 << none << true << -1.0;
  QTest::newRow("turning, along") << 100.0 << 110.0 << Turn << +Turning << false << 1.0 << none << false
                                  << 1.0;
  QTest::newRow("turning, exactly 45")
      << 100.0 << 145.0 << Turn << +Turning << false << 1.0 << none << false << 1.0;
  QTest::newRow("turning, 45.0001") << 100.0 << 145.0001 << Turn << +Turning << false << 1.0
                                    << TPowerUpJump::Forward << false << 1.0;
  QTest::newRow("turning, step back")
      << 100.0 << 99.9 << Turn << +Turning << false << 1.0 << TPowerUpJump::Reverse << false << 1.0;
  QTest::newRow("turning down, step up")
      << 100.0 << 100.1 << Turn << +Turning << false << -1.0 << TPowerUpJump::Reverse << false << -1.0;
  QTest::newRow("turning down, 50 down")
      << 100.0 << 50.0 << Turn << +Turning << false << -1.0 << TPowerUpJump::Forward << false << -1.0;
  QTest::newRow("turning, passing the wrap")
      << 350.0 << 10.0 << Turn << +Turning << false << 1.0 << none << false << 1.0;
  QTest::newRow("turning down, passing the wrap")
      << 10.0 << 350.0 << Turn << +Turning << false << -1.0 << none << false << -1.0;
  QTest::newRow("turning, standing still")
      << 100.0 << 100.0 << Turn << +Turning << false << 1.0 << none << false << 1.0;
}

// directionUnknown and direction are in-out arguments. ClassifyPowerUp updates them, and the last
// two QTESTs check the values it leaves behind.
void TestPowerCycleJumps::classification() {
  QFETCH(double, oldPosition);
  QFETCH(double, newPosition);
  QFETCH(double, scale);
  QFETCH(int, mode);
  QFETCH(bool, directionUnknown);
  QFETCH(double, direction);

  const double step = PositionStep(oldPosition, newPosition, scale);
  // mode == AtRest chooses the rules for rest; otherwise the turning rules apply.
  QTEST(ClassifyPowerUp(step, mode == AtRest, direction, directionUnknown), "jump");
  QTEST(directionUnknown, "unknownAfter");
  QTEST(direction, "directionAfter");
}

void TestPowerCycleJumps::positionScale_data() {
  QTest::addColumn<int>("multiturnBits");
  QTest::addColumn<int>("singleturnBits");
  QTest::addColumn<double>("resolution");
  QTest::addColumn<double>("scale");

  // 2^12 turns × 2^19 counts × 360/2^19 degrees = 1474560 degrees.
  QTest::newRow("12 + 19 bits in degrees") << 12 << 19 << 360.0 / 524288 << MultiturnScale;
  QTest::newRow("single-turn") << 0 << 19 << 360.0 / 524288 << Turn;
  // A negative resolution gives the same positive scale, so the sign of the resolution plays no
  // part.
  QTest::newRow("negative resolution") << 0 << 19 << -360.0 / 524288 << Turn;
  // The frame's multiturn count is 16 bits wide whatever the setting.
  QTest::newRow("24 multiturn bits") << 24 << 10 << 1.0 << 65536.0 * 1024;
}

void TestPowerCycleJumps::positionScale() {
  QFETCH(int, multiturnBits);
  QFETCH(int, singleturnBits);
  QFETCH(double, resolution);
  QTEST(PositionScale(multiturnBits, singleturnBits, resolution), "scale");
}

void TestPowerCycleJumps::logLines() {
  // The count arrives as text and is printed as given, with an "x" after it.
  QCOMPARE(PowerCycleStartLine("5000"), QString("Cikliranje start 5000x"));
  // Both positions get four decimals and thousands separators, and the count goes in brackets at
  // the end.
  QCOMPARE(PowerUpJumpLine(TPowerUpJump::Above, 1884.77050781, 1887.0, "4998"),
           QString("Position jump > 2°! (1,884.7705 -> 1,887.0000) [4998]"));
  QCOMPARE(PowerUpJumpLine(TPowerUpJump::Below, 10, 7.5, "1"),
           QString("Position jump < 2°! (10.0000 -> 7.5000) [1]"));
  QCOMPARE(PowerUpJumpLine(TPowerUpJump::Reverse, 10, 9, "7"),
           QString("Position jump reverse! (10.0000 -> 9.0000) [7]"));
  QCOMPARE(PowerUpJumpLine(TPowerUpJump::Forward, 10, 60, "7"),
           QString("Position jump > 45°! (10.0000 -> 60.0000) [7]"));
  // None yields an empty string.
  QCOMPARE(PowerUpJumpLine(TPowerUpJump::None, 10, 10, "7"), QString());
  QCOMPARE(NoPositionLine("Timeout!", "12"), QString("No position after power-up (Timeout!) [12]"));
  QCOMPARE(NoStartPositionLine("Timeout!"), QString("No position at start (Timeout!)"));
}

void TestPowerCycleJumps::noPositionWords_data() {
  QTest::addColumn<QString>("commErrorText");
  QTest::addColumn<QString>("words");
  // A leading "; " and a trailing space are trimmed away.
  QTest::newRow("timeout answer") << "; Timeout! "
                                  << "Timeout!";
  // A "; " inside the text is kept; only the trailing space goes.
  QTest::newRow("no reply") << "USB Comm Err -1; Error -1 requesting position data! "
                            << "USB Comm Err -1; Error -1 requesting position data!";
  // A CR LF inside the text becomes a single space.
  QTest::newRow("read failure on two lines") << "BiSS Timeout\r\nCMD: R01:066 RCV: 3"
                                             << "BiSS Timeout CMD: R01:066 RCV: 3";
  // Empty text is replaced by a fixed phrase.
  QTest::newRow("nothing said") << ""
                                << "ENCODER DISCONNECTED";
}

void TestPowerCycleJumps::noPositionWords() {
  QFETCH(QString, commErrorText);
  QTEST(NoPositionWords(commErrorText), "words");
}

QTEST_APPLESS_MAIN(TestPowerCycleJumps)
#include "tst_powercyclejumps.moc"
