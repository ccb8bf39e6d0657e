// The Dravo status lamps from the latched word, the battery multiturn byte, the level
// bar and the air gap by magnet type.

#include <QLocale>
#include <QtTest>
#include <cmath>

#include "logic/Colors.h"
#include "logic/monitor/AirGap.h"
#include "logic/monitor/StatusBits.h"

namespace {

// One letter per lamp, by the colour the page paints it: g grey, r red, o orange.
template <std::size_t N>
QString LampLetters(const std::array<TLamp, N> &lamps) {
  QString letters;
  for (const TLamp lamp : lamps)
    letters += LampColor(lamp) == Colors::Grey     ? QLatin1Char('g')
               : LampColor(lamp) == Colors::Red    ? QLatin1Char('r')
               : LampColor(lamp) == Colors::Orange ? QLatin1Char('o')
                                                   : QLatin1Char('?');
  return letters;
}

}  // namespace

class TestDravoStatus : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void statusLamps_data() {
    QTest::addColumn<quint16>("latched");
    // Lamp order: SignalLow Safety Error Warning Temperature Multiturn Speed Angle SignalHigh
    QTest::addColumn<QString>("lamps");
    // Comparing rows, 0x0080 alone leaves every lamp grey, while with 0x0200 set the SignalHigh
    // lamp turns red like Error, and with 0x0100 set it turns orange like Warning.
    QTest::newRow("signal high under error") << quint16(0x0280) << "ggrgggggr";
    QTest::newRow("signal high under warning") << quint16(0x0180) << "gggoggggo";
    QTest::newRow("signal high alone") << quint16(0x0080) << "ggggggggg";
    // With both 0x0200 and 0x0100 set, Error and Warning each light, and SignalHigh takes red, the
    // Error colour.
    QTest::newRow("error wins over warning") << quint16(0x0380) << "ggroggggr";
    // SignalLow and Multiturn take their colour from whichever of 0x0200 and 0x0100 is set: red
    // with the first, orange with the second.
    QTest::newRow("low and multiturn under error") << quint16(0x0248) << "rgrggrggg";
    QTest::newRow("low and multiturn under warning") << quint16(0x0148) << "oggogoggg";
    // These lamps light without Error or Warning set: Safety and Angle in red, Temperature and
    // Speed in orange.
    QTest::newRow("acceleration and safety") << quint16(0x3000) << "grgggggrg";
    QTest::newRow("temperature and speed") << quint16(0x0030) << "ggggogogg";
    // These set bits light no lamp, so every lamp stays grey.
    QTest::newRow("bits not shown") << quint16(0xCC07) << "ggggggggg";
  }

  void statusLamps() {
    QFETCH(quint16, latched);
    QFETCH(QString, lamps);
    QCOMPARE(LampLetters(DravoStatusLamps(latched)), lamps);
  }

  void bbmLamps_data() {
    QTest::addColumn<quint8>("bbm");
    // Lamp order: BAT_ERR POS_ERR COMM_WNG SPEED_ERR BAT_WNG COMM_ERR POS_WNG
    QTest::addColumn<QString>("lamps");
    QTest::newRow("0x84") << quint8(0x84) << "rgggggg";
    // 0x7F sets the seven low bits, one per lamp; the first, second and sixth lamps are red and
    // the others orange.
    QTest::newRow("all shown bits") << quint8(0x7F) << "rroooro";
    QTest::newRow("warnings only") << quint8(0x78) << "ggooogo";
    QTest::newRow("clear") << quint8(0x00) << "ggggggg";
  }

  void bbmLamps() {
    QFETCH(quint8, bbm);
    QFETCH(QString, lamps);
    QCOMPARE(LampLetters(BbmLamps(bbm)), lamps);
  }

  void levelBar() {
    QCOMPARE(DravoSignalMeasure(6400), 5120.0);
    // The bar height is the measure over 50: 5120 / 50 = 102.4 gives 102, 125 / 50 = 2.5 rounds to
    // the even 2, and 175 / 50 = 3.5 rounds to 4.
    QCOMPARE(DravoBarHeight(DravoSignalMeasure(6400)), 102);
    QCOMPARE(DravoBarHeight(0.0), 0);
    QCOMPARE(DravoBarHeight(125.0), 2);  // 2.5: halves to even
    QCOMPARE(DravoBarHeight(175.0), 4);  // 3.5
  }

  void airGap_data() {
    QTest::addColumn<QString>("magnet");
    QTest::addColumn<double>("measure");
    QTest::addColumn<double>("airGap");
    QTest::addColumn<QString>("text");
    // With no signal, the 12 and 16 mm curves give only their constant term.
    QTest::newRow("12 without signal")
        << "12" << 0.0 << 14.499253758576048 << "Air gap: 14.5 ±0.3 mm with magnet 12 mm";
    QTest::newRow("16 without signal")
        << "16" << 0.0 << 13.493650604761813 << "Air gap: 13.5 ±0.3 mm with magnet 16 mm";
    // The expected value repeats the 12 mm cubic in the measure itself, so it is computed rather
    // than copied.
    QTest::newRow("12 at 5120") << "12" << 5120.0
                                << -9.48079314161128e-11 * 5120.0 * 5120.0 * 5120.0 +
                                       1.152548104716117e-6 * 5120.0 * 5120.0 - 0.005813222201102 * 5120.0 +
                                       14.499253758576048
                                << "Air gap: 2.2 ±0.3 mm with magnet 12 mm";
    // The 22 mm curve is read at measure e, where its logarithm is 1, leaving 25.311 - 2.345 =
    // 22.966, which is shown as 23.0.
    QTest::newRow("22 at e") << "22" << std::exp(1.0) << 25.311 - 2.345
                             << "Air gap: 23.0 ±0.3 mm with magnet 22 mm";
    // A 30 mm magnet and an empty magnet type both give a gap of 0, and the text puts the type,
    // even when empty, between "magnet" and "mm".
    QTest::newRow("30") << "30" << 5120.0 << 0.0 << "Air gap: 0.0 ±0.3 mm with magnet 30 mm";
    QTest::newRow("no magnet type") << "" << 5120.0 << 0.0 << "Air gap: 0.0 ±0.3 mm with magnet  mm";
  }

  void airGap() {
    QFETCH(QString, magnet);
    QFETCH(double, measure);
    QFETCH(double, airGap);
    QFETCH(QString, text);
    const double gap = DravoAirGap(measure, magnet);
    // The gap must match within 1e-12; on failure the message prints it with 17 significant digits
    // so the whole double is visible.
    QVERIFY2(std::abs(gap - airGap) < 1e-12, qPrintable(QString::number(gap, 'g', 17)));
    QCOMPARE(DravoAirGapText(gap, magnet), text);
  }

  // ln(0) has no value: the label must not show a number for it.
  void magnet22WithoutSignalShowsNoNumber() {
    const double gap = DravoAirGap(0.0, QStringLiteral("22"));
    // A NaN, rather than a zero or an infinity, is what the text function turns into "---".
    QVERIFY(std::isnan(gap));
    QCOMPARE(DravoAirGapText(gap, QStringLiteral("22")),
             QStringLiteral("Air gap: --- ±0.3 mm with magnet 22 mm"));
  }
};

// The slots run under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestDravoStatus)
#include "tst_dravostatus.moc"
