// The self-calibration as plain values: where each encoder keeps its parameters and
// status, the lamps of each family's status, the accuracy estimate, the start's checks
// of the two edits, the wait's time arithmetic and the texts.

#include "logic/Colors.h"
#include "logic/config/SelfCalibration.h"

#include <QLocale>
#include <QtTest>

// Lets TEncoderSignature serve as a QTest data column.
Q_DECLARE_METATYPE(TEncoderSignature)

namespace {

// Only the three version fields are set, and the rest keep their defaults.
TEncoderSignature Firmware(quint32 major, quint32 minor, quint32 build) {
  TEncoderSignature signature;
  signature.KVT_FWverMajor = major;
  signature.KVT_FWverMinor = minor;
  signature.KVT_FWverSVN = build;
  return signature;
}

// A lamp by the colour the page paints it, as one letter: grey, red, orange, lime,
// Green, or "-" left as it is.
QString Letters(const TSelfCalLamps &lamps) {
  // Colours are tried in order and a later match overrides. A lamp matching none, or an empty
  // optional, stays "-".
  const std::pair<QColor, QChar> letters[] = {{Colors::Grey, 'g'},
                                              {Colors::Red, 'r'},
                                              {Colors::Orange, 'o'},
                                              {Colors::Lime, 'l'},
                                              {Colors::Green, 'G'}};
  QString text;
  for (const std::optional<TLamp> &lamp : lamps) {
    QChar letter('-');
    for (const auto &[color, name] : letters)
      if (lamp && LampColor(*lamp) == color) letter = name;
    text += letter;
  }
  return text;
}

// Bank, then hex address and width. For example bank 0, address 0x19 and width 2 give "0:19/2". No
// field gives "none".
QString Place(const std::optional<TBankField> &field) {
  if (!field) return QStringLiteral("none");
  return QStringLiteral("%1:%2/%3").arg(field->Bank).arg(field->Span.Address, 0, 16).arg(field->Span.Width);
}

}  // namespace

class TestSelfCalibration : public QObject {
  Q_OBJECT

 private slots:
  // A fixed locale, so the decimal point and digit grouping in the texts are the same on every
  // machine.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  // For family 2 the arc register appears at build 2589 but the time-out only at the later build.
  // For family 3 the arc needs firmware 4.2 while the time-out exists at 4.1, both in bank 4.
  // Family 4 has neither.
  void parameterPlaces_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<TEncoderSignature>("firmware");
    QTest::addColumn<QString>("arc");
    QTest::addColumn<QString>("timeout");
    QTest::newRow("family 2, build 9570") << 2 << Firmware(2, 5, 9570) << "0:19/2"
                                          << "0:21/1";
    QTest::newRow("family 2, build 2589") << 2 << Firmware(2, 5, 2589) << "0:19/2"
                                          << "none";
    QTest::newRow("family 2, build 2588") << 2 << Firmware(2, 5, 2588) << "none"
                                          << "none";
    QTest::newRow("family 3, firmware 4.2") << 3 << Firmware(4, 2, 10234) << "4:4/2"
                                            << "4:c/1";
    QTest::newRow("family 3, firmware 4.1") << 3 << Firmware(4, 1, 10234) << "none"
                                            << "4:c/1";
    QTest::newRow("Dravo") << 4 << Firmware(1, 2, 300) << "none"
                           << "none";
  }
  void parameterPlaces() {
    QFETCH(int, family);
    QFETCH(TEncoderSignature, firmware);
    const TSelfCalParameterPlaces places = SelfCalParameterPlaces(quint8(family), firmware);
    QTEST(Place(places.Arc), "arc");
    QTEST(Place(places.Timeout), "timeout");
  }

  // FamilyNivUX keeps its status outside any bank at 0x52. FamilyNivUXBank2 keeps four bytes in
  // bank 4. FamilyZT has no status place, so the optional is empty.
  void statusPlaces() {
    QCOMPARE(SelfCalStatusPlace(FamilyNivUX)->Address, quint8(0x52));
    QVERIFY(!SelfCalStatusPlace(FamilyNivUX)->Bank);
    QCOMPARE(SelfCalStatusPlace(FamilyDravo)->Address, quint8(0x50));
    QCOMPARE(SelfCalStatusPlace(FamilyNivUXBank2)->Bank, std::optional<quint8>(4));
    QCOMPARE(SelfCalStatusPlace(FamilyNivUXBank2)->Length, quint8(4));
    QVERIFY(!SelfCalStatusPlace(FamilyZT));
  }

  // Lamps in the order Finished, Successful, Timeout, OutOfRange, ParamOutOfRange,
  // NoCorrection, UserErrMap, EncoderError, NumericalErr, RadialDisp, WriteErr.
  void statusOfEachFamily_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<uint>("raw");
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("counterStart");
    QTest::addColumn<bool>("errorBit");
    QTest::addColumn<int>("counter");
    QTest::addColumn<uint>("status");
    QTest::addColumn<QString>("lamps");
    QTest::addColumn<bool>("full");
    // Row columns in order: family, raw register, whether a start was issued, counter at the
    // start, error bit, expected counter, expected status, lamp letters, and whether the result
    // counts as fully clean. For families 2 and 4 the counter comes out of the low bits and the
    // status keeps the rest: 0x25 gives counter 1 and status 0x24.
    QTest::newRow("2: 0x25") << 2 << 0x25u << true << 0 << false << 1 << 0x24u << "Ggrggog----" << false;
    QTest::newRow("2: success") << 2 << 0x01u << true << 0 << false << 1 << 0u << "Glggggg----" << true;
    // The same success with the error bit set leaves Successful grey, yet it still counts as full.
    QTest::newRow("2: success, error bit")
        << 2 << 0x01u << true << 0 << true << 1 << 0u << "Ggggggg----" << true;
    QTest::newRow("2: user error map")
        << 2 << 0x41u << true << 0 << false << 1 << 0x40u << "Glggggl----" << true;
    // Without a start in this session even a successful status lights nothing.
    QTest::newRow("2: no start this session")
        << 2 << 0x01u << false << 0 << false << 1 << 0u << "ggggggg----" << false;
    // The counter equals its value at the start, so nothing completed: same lamps as with no
    // start.
    QTest::newRow("2: counter unchanged")
        << 2 << 0x01u << true << 1 << false << 1 << 0u << "ggggggg----" << false;
    QTest::newRow("4: out of range") << 4 << 0x0Au << true << 0 << false << 2 << 0x08u << "Gggrggg----"
                                     << false;
    QTest::newRow("4: arc out of range")
        << 4 << 0x13u << true << 0 << false << 3 << 0x10u << "Ggggrgg----" << false;
    // Family 3 keeps the whole raw value as status, with the counter from its low bits (0x8042
    // gives 2). It leaves the OutOfRange lamp untouched but drives the last four lamps, which
    // families 2 and 4 leave untouched.
    QTest::newRow("3: 0x11") << 3 << 0x11u << true << 0 << false << 1 << 0x11u << "Glgg-gggggg" << false;
    QTest::newRow("3: radial displacement")
        << 3 << 0x8042u << true << 1 << false << 2 << 0x8042u << "Grgg-ggggrg" << false;
    QTest::newRow("3: no correction, user map")
        << 3 << (1u << 20 | 0x31u) << true << 0 << false << 1 << (1u << 20 | 0x31u) << "Glgg-olgggg" << false;
    QTest::newRow("3: write error") << 3 << (1u << 21 | 0x41u) << true << 0 << false << 1
                                    << (1u << 21 | 0x41u) << "Grgg-gggggr" << false;
    // The Timeout lamp goes red even without a start, while Finished stays grey.
    QTest::newRow("3: timeout, no start")
        << 3 << 0x141u << false << 0 << false << 1 << 0x141u << "ggrg-gggggg" << false;
  }
  void statusOfEachFamily() {
    QFETCH(int, family);
    QFETCH(uint, raw);
    QFETCH(bool, started);
    QFETCH(int, counterStart);
    QFETCH(bool, errorBit);
    const TSelfCalStatus status = DecodeSelfCalStatus(quint8(family), raw);
    QTEST(int(status.Counter), "counter");
    QTEST(uint(status.Status), "status");
    // Completed needs a start this session and a counter that moved since that start.
    const bool completed = started && status.Counter != counterStart;
    QTEST(Letters(SelfCalStatusLamps(quint8(family), status.Status, completed, errorBit)), "lamps");
    // Full also needs a status that is clear for the family; status 0x24 in the first row is not.
    QTEST(completed && SelfCalStatusClear(quint8(family), status.Status), "full");
  }

  // "Before" depends only on eccentricity and diameter. "After" equals "before" when the status
  // says no correction was needed (0x20 for family 2) or that family 3 failed (0x41), and is lower
  // otherwise.
  void accuracyEstimates_data() {
    QTest::addColumn<int>("eccentricity");
    QTest::addColumn<float>("diameter");
    QTest::addColumn<int>("family");
    QTest::addColumn<uint>("status");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("20 µm on 40 mm") << 20 << 40.0f << 2 << 0u << "0.065"
                                    << "0.011";
    QTest::newRow("5 µm on 80 mm: the base wins") << 5 << 80.0f << 2 << 0u << "0.010"
                                                  << "0.003";
    QTest::newRow("no eccentricity") << 0 << 40.0f << 2 << 0u << "0.000"
                                     << "0.000";
    QTest::newRow("no correction necessary") << 20 << 40.0f << 2 << 0x20u << "0.065"
                                             << "0.065";
    QTest::newRow("family 3 failed") << 20 << 40.0f << 3 << 0x41u << "0.065"
                                     << "0.065";
    QTest::newRow("family 3 done") << 20 << 40.0f << 3 << 0x11u << "0.065"
                                   << "0.011";
  }
  void accuracyEstimates() {
    QFETCH(int, eccentricity);
    QFETCH(float, diameter);
    QFETCH(int, family);
    QFETCH(uint, status);
    const std::optional<TSelfCalAccuracy> accuracy =
        SelfCalAccuracy(quint16(eccentricity), diameter, quint8(family), status);
    QVERIFY(accuracy);
    QTEST(QString::number(accuracy->Before, 'f', 3), "before");
    QTEST(QString::number(accuracy->After, 'f', 3), "after");
  }

  // From offset 6, three big-endian 16-bit fields: eccentricity 0x0014 = 20, angle 0x012C = 300,
  // and radial shift 0xFFF6 read signed as -10, matching the expected text.
  void resultText() {
    TBiSS_bank bytes{};
    bytes[6] = 0x00;
    bytes[7] = 20;
    bytes[8] = 0x01;
    bytes[9] = 0x2C;
    bytes[10] = 0xFF;
    bytes[11] = 0xF6;
    const TSelfCalResults results = DecodeSelfCalResults(bytes, 6);
    QCOMPARE(results.RadialShift, qint16(-10));
    // Lines are joined by CR LF with none after the last. The two estimates are those of 20 µm on
    // 40 mm.
    QCOMPARE(SelfCalResultText(1, results, 40.0f, FamilyNivUX, 0),
             QStringLiteral("Counter: 1\r\nRing eccentricity: 20 µm\r\nEccentricity angle: 300 deg\r\n"
                            "Readhead radial shift: -10 µm\r\nEst. accuracy before calib.: ±0.065°\r\n"
                            "Est. accuracy after calib.: ±0.011°"));
    // Without results, only the counter line remains, with its CR LF.
    QCOMPARE(SelfCalResultText(2, std::nullopt, 40.0f, FamilyDravo, 0), QStringLiteral("Counter: 2\r\n"));
    // Without the ring's diameter there is nothing to estimate from.
    QVERIFY(!SelfCalAccuracy(20, 0.0f, FamilyNivUX, 0));
    // With diameter 0 the estimate lines say unknown instead of giving a number.
    QVERIFY(SelfCalResultText(1, results, 0.0f, FamilyNivUX, 0)
                .endsWith(QLatin1String("calib.: unknown (code ring diameter not known)")));
  }

  // The edits are checked before anything is written.
  void startParameters_data() {
    QTest::addColumn<TEncoderSignature>("firmware");
    QTest::addColumn<QString>("arc");
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<QString>("error");
    QTest::addColumn<qint64>("arcValue");      // -1: not written
    QTest::addColumn<qint64>("timeoutValue");  // -1: not written
    QTest::addColumn<uint>("limit");
    QTest::addColumn<int>("maximum");
    // This firmware has both the arc and the time-out register.
    const TEncoderSignature both = Firmware(2, 5, 9570);
    const QString nothing = QStringLiteral(" Nothing was written.");
    // A time-out of 20 s gives a limit of 21000 ms and a progress maximum of 200. A time-out of 10
    // s, or none written, gives 10500 ms and 100.
    QTest::newRow("both") << both << "360"
                          << "20"
                          << "" << 360ll << 20ll << 21000u << 200;
    // Both edits take 0x-prefixed hex and ignore surrounding blanks: 0x168 is 360 and 0x0A is 10.
    QTest::newRow("hexadecimal") << both << "0x168"
                                 << " 0x0A "
                                 << "" << 360ll << 10ll << 10500u << 100;
    // Empty edits write nothing and raise no error.
    QTest::newRow("empty time-out") << both << ""
                                    << ""
                                    << "" << -1ll << -1ll << 10500u << 100;
    // The firmware lacks the time-out register, so that edit is not checked at all and "abc"
    // passes.
    QTest::newRow("no time-out register") << Firmware(2, 5, 2589) << "180"
                                          << "abc"
                                          << "" << 180ll << -1ll << 10500u << 100;
    // The time-out range is 1 to 255 and the arc range 0 to 65535. Any error writes neither value,
    // and the message ends with " Nothing was written."
    QTest::newRow("time-out 0") << both << "360"
                                << "0"
                                << "Calibration Timeout (sec): 0 is out of range (1 to 255)." + nothing
                                << -1ll << -1ll << 10500u << 100;
    QTest::newRow("negative time-out")
        << both << "360"
        << "-5"
        << "Calibration Timeout (sec): -5 is out of range (1 to 255)." + nothing << -1ll << -1ll << 10500u
        << 100;
    QTest::newRow("time-out too large")
        << both << "360"
        << "256"
        << "Calibration Timeout (sec): 256 is out of range (1 to 255)." + nothing << -1ll << -1ll << 10500u
        << 100;
    QTest::newRow("negative arc") << both << "-1"
                                  << "10"
                                  << "Calibration arc length (deg): -1 is out of range (0 to 65535)." +
                                         nothing
                                  << -1ll << -1ll << 10500u << 100;
    QTest::newRow("arc too large") << both << "65536"
                                   << "10"
                                   << "Calibration arc length (deg): 65536 is out of range (0 to 65535)." +
                                          nothing
                                   << -1ll << -1ll << 10500u << 100;
    // An exponent form is refused: only decimal digits or 0x with hex digits count as numbers.
    QTest::newRow("arc not a number")
        << both << "1e3"
        << "10"
        << "Calibration arc length (deg): \"1e3\" is not a number. Enter decimal digits, or 0x followed by "
           "hexadecimal digits." +
               nothing
        << -1ll << -1ll << 10500u << 100;
  }
  void startParameters() {
    QFETCH(TEncoderSignature, firmware);
    QFETCH(QString, arc);
    QFETCH(QString, timeout);
    const TSelfCalStart start =
        ParseSelfCalStart(SelfCalParameterPlaces(FamilyNivUX, firmware), arc, timeout);
    QTEST(start.Error, "error");
    // After an error the values are not compared.
    if (!start.Error.isEmpty()) return;
    QTEST(start.Arc ? qint64(*start.Arc) : -1, "arcValue");
    QTEST(start.Timeout ? qint64(*start.Timeout) : -1, "timeoutValue");
    QTEST(uint(start.LimitMs), "limit");
    QTEST(start.ProgressMaximum, "maximum");
  }

  void timeLimitAcrossTheWrap() {
    // 10500 ms shows as 10 seconds, so the caption drops the fraction.
    QCOMPARE(SelfCalTimeoutCaption(10500), QStringLiteral("Timeout - 10 seconds expired"));
    QCOMPARE(SelfCalTimeoutCaption(21000), QStringLiteral("Timeout - 21 seconds expired"));
    // Elapsed time is taken modulo 2^32: 0x100 minus 0xFFFFFF00 wraps to 512 ms, and 0x400 to 1280
    // ms.
    const quint32 start = 0xFFFFFF00u;
    QVERIFY(SelfCalWithinLimit(start, 0x00000100u, 1000));   // 512 ms
    QVERIFY(!SelfCalWithinLimit(start, 0x00000400u, 1000));  // 1280 ms
    // Exactly 1000 ms is still within the limit, so the bound is inclusive.
    QVERIFY(SelfCalWithinLimit(5, 1005, 1000));
    QVERIFY(!SelfCalWithinLimit(5, 1006, 1000));
    // 0x3D4 minus 0xFFFFFFF0 wraps to 996 ms. The next check shows progress never exceeds the
    // maximum.
    QCOMPARE(SelfCalProgress(0xFFFFFFF0u, 0x000003D4u, 100), 9);  // 996 ms
    QCOMPARE(SelfCalProgress(0, 20000, 100), 100);
  }

  // The header comes first, then the status as eight hex digits. Lamp captions follow in lamp
  // order, not the order set: grey lamps are omitted, and a red Successful lamp prints "Self-cal
  // FAILED" instead of its caption. The results text comes last.
  void report() {
    TSelfCalReportSource source{.PartNumber = "QD049",
                                .FirmwareVersion = "2.5.8.9570",
                                .Serial = "7K3M2Q",
                                .Status = 0x24,
                                .Results = "Counter: 1\r\n"};
    // Every lamp starts grey, so only those set below can appear.
    source.Colors.fill(Colors::Grey);
    const auto set = [&](SelfCalLamp lamp, const QColor &color, const char *caption) {
      source.Colors[int(lamp)] = color;
      source.Captions[int(lamp)] = QString::fromLatin1(caption);
    };
    set(SelfCalLamp::Finished, Colors::Green, "Procedure finished");
    set(SelfCalLamp::Successful, Colors::Red, "Calibration successfull");
    set(SelfCalLamp::ParamOutOfRange, Colors::Red, "Input Arc Length out of range");
    set(SelfCalLamp::Timeout, Colors::Red, "Timeout - 10 seconds expired");
    set(SelfCalLamp::WriteErr, Colors::Grey, "NVRAM Write error");
    QCOMPARE(
        SelfCalReportText(source),
        QStringLiteral("Part number: QD049\r\nFW version: 2.5.8.9570\r\nSerial number: 7K3M2Q\r\n"
                       "Self-cal status: 0x00000024\r\nProcedure finished\r\nSelf-cal FAILED\r\n"
                       "Timeout - 10 seconds expired\r\nInput Arc Length out of range\r\nCounter: 1\r\n"));
  }
};

QTEST_MAIN(TestSelfCalibration)
#include "tst_selfcalibration.moc"
