// The NivUX status word's lamps and log lines for both register maps, the air-gap
// estimate, the angle the chart plots at and the chart's statistics text.

#include <QLocale>
#include <QtTest>
#include <cmath>
#include <limits>
#include <vector>

#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "logic/monitor/AirGap.h"
#include "logic/monitor/StatusBits.h"

// Lets std::vector<double> serve as a QTest data column.
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// One letter per lamp in NivUXLamp order, by the colour the page paints it: g grey,
// r red, o orange, l light red, - untouched.
QString LampLetters(const NivUXStatusView &view) {
  // Each lamp's colour is mapped to one letter, so a whole row compares as one string.
  QString letters;
  for (const std::optional<TLamp> &lamp : view.lamps) {
    // An empty lamp means the family's map leaves it untouched; '?' marks any colour outside the
    // four, so a wrong colour shows up in the comparison.
    if (!lamp)
      letters += QLatin1Char('-');
    else if (LampColor(*lamp) == Colors::Grey)
      letters += QLatin1Char('g');
    else if (LampColor(*lamp) == Colors::Red)
      letters += QLatin1Char('r');
    else if (LampColor(*lamp) == Colors::Orange)
      letters += QLatin1Char('o');
    else if (LampColor(*lamp) == Colors::LightRed)
      letters += QLatin1Char('l');
    else
      letters += QLatin1Char('?');
  }
  return letters;
}

}  // namespace

class TestNivUXStatus : public QObject {
  Q_OBJECT

 private slots:
  // With a fixed English (US) locale, thousands are grouped with a comma ("1,235") on any machine.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void statusWord_data() {
    QTest::addColumn<quint8>("family");
    QTest::addColumn<quint32>("word");
    // Lamp order: ClipADC AmplitudaWarn NoOffsetTable InvalidPNcode AError AWarning
    // TemperaturaAsic SyncErr MultiturnErr SkokPozicije Vref AsicReset AmplitudaErr AmplitudaHi
    QTest::addColumn<QString>("lamps");
    // Log lines are compared as a list, so their order matters as much as their text.
    QTest::addColumn<QStringList>("log");

    QTest::newRow("16-bit 0x4001") << FamilyNivUX << 0x4001u << "rggggggggrgggg"
                                   << QStringList{"E: Clipping", "E: Acceleration error"};
    QTest::newRow("16-bit clear") << FamilyNivUX << 0x0000u << "gggggggggggggg" << QStringList{};
    QTest::newRow("16-bit all set, log order")
        << FamilyNivUXv1 << 0xFFFFu << "rorrroorlrrrro"
        << QStringList{"E: Clipping",          "W: Signal High",       "E: Sensor Reset",
                       "E: Sync error",        "W: Signal low",        "E: Signal lost",
                       "W: Temperature",       "E: Vref out of range", "E: Invalid decoding",
                       "E: Acceleration error"};
    // In this map bits 7 and 2 light no lamp and add no line.
    QTest::newRow("16-bit bits 7 and 2 not shown")
        << FamilyNivUX << 0x0084u << "gggggggggggggg" << QStringList{};

    // Bit 10 alone paints the tenth lamp orange, but with bit 8 it turns red. An error on a lamp
    // outranks the warning that shares it, as bits 11 and 7 show for the fourth lamp.
    QTest::newRow("family 3 bits 10 and 8")
        << FamilyNivUXBank2 << 0x0500u << "gggg--gggrg-gg" << QStringList{"W: High Speed", "E: Acceleration"};
    QTest::newRow("family 3 bit 10 alone")
        << FamilyNivUXBank2 << 0x0400u << "gggg--gggog-gg" << QStringList{"W: High Speed"};
    QTest::newRow("family 3 bit 11 alone")
        << FamilyNivUXBank2 << 0x0800u << "gggo--ggggg-gg" << QStringList{"W: Mag Pattern"};
    QTest::newRow("family 3 bits 11 and 7")
        << FamilyNivUXBank2 << 0x0880u << "gggr--ggggg-gg" << QStringList{"W: Mag Pattern", "E: Mag Pattern"};
    QTest::newRow("family 3 bits 2-14, log order")
        << FamilyNivUXBank2 << 0x7FFCu << "rorr--orlrr-ro"
        << QStringList{"W: High Speed",  "W: Temperature", "W: Signal Low",   "W: Signal High",
                       "W: Mag Pattern", "E: Multiturn",   "E: Acceleration", "E: Mag Pattern",
                       "E: Signal Lost", "E: Clipping",    "E: System",       "E: Power Supply",
                       "E: FactoryData"};
    // Only the low 16 bits count here; bits 0 and 1 light nothing in this map.
    QTest::newRow("family 3 upper half ignored")
        << FamilyNivUXBank2 << 0xFFFF0003u << "gggg--ggggg-gg" << QStringList{};
  }

  void statusWord() {
    QFETCH(quint8, family);
    QFETCH(quint32, word);
    QFETCH(QString, lamps);
    QFETCH(QStringList, log);
    const NivUXStatusView view = DecodeNivUXStatus(family, word);
    QCOMPARE(LampLetters(view), lamps);
    QCOMPARE(view.logLines, log);
  }

  void airGap_data() {
    QTest::addColumn<qint32>("level");
    QTest::addColumn<double>("airGap");
    // Levels of 1 or less are expected to act as 1, and ln 1 = 0 leaves only the offset. For level
    // 1000: ln 1000 ≈ 6.908, times -83.556 is about -577.2, plus 846.1 gives about 268.9. The
    // constants go through float as the function receives them.
    QTest::newRow("level 1 gives the offset") << 1 << double(846.1f);
    QTest::newRow("level 0 taken as 1") << 0 << double(846.1f);
    QTest::newRow("negative level taken as 1") << -7 << double(846.1f);
    QTest::newRow("level 1000") << 1000 << std::log(1000.0) * double(-83.55634f) + double(846.1f);
  }

  void airGap() {
    QFETCH(qint32, level);
    QFETCH(double, airGap);
    QVERIFY(std::abs(NivUXAirGap(level, -83.55634f, 846.1f) - airGap) < 1e-4);
  }

  // With both coefficients zero the result is 0 whatever the level.
  void airGapWithoutCoefficientsIsZero() { QCOMPARE(NivUXAirGap(5000, 0.0f, 0.0f), 0.0); }

  void airGapText() {
    // 1234.6 rounds to a whole 1235, shown grouped under the default locale.
    QCOMPARE(NivUXAirGapText(1234.6), QStringLiteral("Air gap: 1,235 µm (±20 µm)"));
    QCOMPARE(NivUXAirGapText(0.0), QStringLiteral("Air gap: 0 µm (±20 µm)"));
  }

  void signalLevelBeyondSignedRangeSaturates() {
    // Register values above qint32's maximum are expected to clamp to it rather than wrap to
    // negative.
    QCOMPARE(SignalLevelFromRegister(6400u), 6400);
    QCOMPARE(SignalLevelFromRegister(0x80000000u), std::numeric_limits<qint32>::max());
    QCOMPARE(SignalLevelFromRegister(0xFFFFFFFFu), std::numeric_limits<qint32>::max());
  }

  void foldAngle_data() {
    QTest::addColumn<double>("position");
    QTest::addColumn<float>("angle");
    // Folding lands in 0 to 360: -10 gives 350 and 725 gives 5. Positive multiples of 360 end on
    // 360, while 0 and -360 give 0.
    QTest::newRow("-10") << -10.0 << 350.0f;
    QTest::newRow("360 stays") << 360.0 << 360.0f;
    QTest::newRow("725") << 725.0 << 5.0f;
    QTest::newRow("720 ends on 360") << 720.0 << 360.0f;
    QTest::newRow("-360") << -360.0 << 0.0f;
    QTest::newRow("0") << 0.0 << 0.0f;
    QTest::newRow("inside") << 123.25 << 123.25f;
  }

  void foldAngle() {
    QFETCH(double, position);
    QFETCH(float, angle);
    QCOMPARE(FoldAngle(position), angle);
  }

  // A multiturn position of many turns must fold at once rather than by billions of
  // subtractions (or never, once 360 is below the value's resolution).
  void foldAngleOfHugePositions() {
    // Each result only has to lie within 0 to 360, since at these magnitudes the exact remainder
    // is lost.
    for (const double position : {6.0e9, -6.0e9, 1.0e30, -1.0e30}) {
      const float angle = FoldAngle(position);
      QVERIFY2(angle >= 0.0f && angle <= 360.0f, qPrintable(QString::number(position)));
    }
  }

  void angleAxisTickStep_data() {
    QTest::addColumn<double>("span");
    QTest::addColumn<double>("step");
    // Ratios of span to step: 360 / 45 = 8, 13107.2 / 2000 ≈ 6.6, 20.48 / 5 ≈ 4.1, 20 / 2.5 = 8. A
    // span that is zero, NaN or infinite falls back to 45.
    QTest::newRow("a turn in degrees") << 360.0 << 45.0;
    QTest::newRow("a turn of 13107.2 units") << 13107.2 << 2000.0;
    QTest::newRow("20.48 mm") << 20.48 << 5.0;
    QTest::newRow("20 mm") << 20.0 << 2.5;
    QTest::newRow("exactly eight steps") << 800.0 << 100.0;
    QTest::newRow("millions") << 5.24288e8 << 1e8;
    QTest::newRow("a fraction") << 0.0123 << 0.002;
    QTest::newRow("no span") << 0.0 << 45.0;
    QTest::newRow("not a number") << qQNaN() << 45.0;
    QTest::newRow("infinite") << qInf() << 45.0;
  }

  void angleAxisTickStep() {
    QFETCH(double, span);
    QTEST(AngleAxisTickStep(span), "step");
  }

  // However the user scales the position, the axis gets a handful of labels.
  void angleAxisTicksAreBounded() {
    // Growing by 1.37 from 1e-9 to 1e15 tests about 176 spans.
    for (double span = 1e-9; span < 1e15; span *= 1.37) {
      const double steps = span / AngleAxisTickStep(span);
      QVERIFY2(steps <= AngleAxisMaxSteps && steps > AngleAxisMaxSteps / 5.0,
               qPrintable(QString::number(span)));
    }
  }

  void statistics_data() {
    QTest::addColumn<std::vector<double>>("airGaps");
    QTest::addColumn<QString>("tail");

    // Twenty readings are not enough; the other rows use 21.
    QTest::newRow("20 points") << std::vector<double>(20, 100.0) << "Not enough data points recorded!\r\n";
    std::vector<double> halves(20, 100.5);
    halves.push_back(102.5);
    // min 100.5 and max 102.5 round to even; mean 100.595... rounds to 101
    QTest::newRow("21 points, halves to even") << halves << "Min: 100 µm\r\nMax: 102 µm\r\nAvg: 101 µm\r\n";
    // A half rounds to even here too: -12.5 gives -12.
    std::vector<double> negative(21, -12.5);
    QTest::newRow("negative gaps") << negative << "Min: -12 µm\r\nMax: -12 µm\r\nAvg: -12 µm\r\n";
  }

  void statistics() {
    QFETCH(std::vector<double>, airGaps);
    QFETCH(QString, tail);
    // The part, serial and firmware lines come before the statistics or the not-enough-data line,
    // each ended in CR LF.
    TEncoderSignature signature;
    signature.KVT_PartNumber = QStringLiteral("QD049-A1");
    signature.KVT_Serial = QStringLiteral("AB1234");
    signature.KVT_FWverStr = QStringLiteral("2.3.8.9600");
    QCOMPARE(AirGapStatisticsText(signature, airGaps),
             QStringLiteral("Part number: QD049-A1\r\nSerial number: AB1234\r\nFW version: 2.3.8.9600\r\n") +
                 tail);
  }
};

QTEST_GUILESS_MAIN(TestNivUXStatus)
#include "tst_nivuxstatus.moc"
