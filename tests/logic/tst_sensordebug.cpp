// The sensor debug view's arithmetic: the three bank layouts, decoding points, code
// label and cycle time, the taper window and code spectrum on a known signal, the
// least-squares tilt and its colours, and the hard-fault listing.

#include <QLocale>
#include <QtTest>
#include <cmath>
#include <numbers>

#include "logic/Colors.h"
#include "logic/config/SensorDebug.h"

namespace {

// A bank whose sensor n (1-based) reads n - 30, with the layout's other fields at
// recognisable values.
TBiSS_bank LayoutBank(TDebugLayout layout) {
  // Bytes 0 to 55 hold sensor n's value n - 30 in two's complement: sensor 1 reads -29 and sensor
  // 56 reads 26.
  TBiSS_bank bank{};
  for (int i = 0; i < 56; ++i) bank[i] = static_cast<quint8>(static_cast<qint8>(i + 1 - 30));
  // The layouts put their fields over the sensor bytes at different offsets. WithDecoding and
  // WithSpeed start at byte 53, leaving 53 sensors.
  switch (layout) {
    case TDebugLayout::Family3:
      bank[56] = 0x00, bank[57] = 0x5A;  // first code word
      bank[58] = 0x00, bank[59] = 0x35;  // second
      bank[60] = 0xFD;                   // comparison level -3
      bank[61] = 24;                     // warning band
      bank[62] = 16;                     // selector: 16 * 6 / 31 = 3.1 -> sensor 4
      break;
    case TDebugLayout::WithDecoding:
      bank[53] = 5;
      bank[54] = 0x00, bank[55] = 0x5A;
      bank[56] = 0x00, bank[57] = 0x35;
      bank[58] = 0x0A, bank[59] = 0xBE;  // cycle time 2750
      bank[60] = 3;                      // reset counter
      break;
    case TDebugLayout::WithSpeed:
      bank[54] = 0x00, bank[55] = 0x5A;
      bank[56] = 0x00, bank[57] = 0x35;
      bank[58] = 0xFF, bank[59] = 0x9C;  // speed -100
      bank[60] = 0x0A, bank[61] = 0xBE;  // cycle time 2750
      bank[62] = 3;
      break;
  }
  return bank;
}

// Both clears run first, so the first decode sets both envelope bounds and the cycle samples start
// empty.
TDebugViewState FreshState() {
  TDebugViewState state;
  ClearCycleSamples(state);
  ClearEnvelope(state);
  return state;
}

}  // namespace

class TestSensorDebug : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void layoutByFamilyAndVersion_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("commVersion");
    QTest::addColumn<TDebugLayout>("layout");
    // Family 3 picks its layout whatever the version. The other families get WithDecoding at comm
    // version 8 and WithSpeed at 7 or 0.
    QTest::newRow("family 3") << 3 << 0 << TDebugLayout::Family3;
    QTest::newRow("family 2, version 8") << 2 << 8 << TDebugLayout::WithDecoding;
    QTest::newRow("family 1, version 7") << 1 << 7 << TDebugLayout::WithSpeed;
    QTest::newRow("family 2, version 0") << 2 << 0 << TDebugLayout::WithSpeed;
  }
  void layoutByFamilyAndVersion() {
    QFETCH(int, family);
    QFETCH(int, commVersion);
    QFETCH(TDebugLayout, layout);
    QCOMPARE(DebugLayoutOf(static_cast<quint8>(family), static_cast<quint32>(commVersion)), layout);
  }

  // Fields a layout does not deliver keep the value an earlier read left (here 77).
  void decodeLayouts_data() {
    QTest::addColumn<TDebugLayout>("layout");
    QTest::addColumn<int>("sensors");
    QTest::addColumn<int>("decoding");
    QTest::addColumn<int>("cycleTime");
    QTest::addColumn<int>("resetCount");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("speed");
    // Family 3 gives level and band but no cycle time, reset count or speed. WithDecoding gives
    // decoding, cycle time and reset count. WithSpeed gives speed instead of decoding.
    QTest::newRow("family 3") << TDebugLayout::Family3 << 56 << 4 << 77 << 77 << -3 << 24 << 77;
    QTest::newRow("with decoding") << TDebugLayout::WithDecoding << 53 << 5 << 2750 << 3 << 77 << 77 << 77;
    QTest::newRow("with speed") << TDebugLayout::WithSpeed << 53 << 77 << 2750 << 3 << 77 << 77 << -100;
  }
  void decodeLayouts() {
    QFETCH(TDebugLayout, layout);
    QFETCH(int, sensors);
    TDebugViewState state = FreshState();
    state.NivUXdbg_IzbranDekod = 77;
    state.NivUXdbg_CycleTime = 77;
    state.NivUXdbg_ResetCnt = 77;
    state.NivUXdbg_komparacijski_nivo = 77;
    state.NivUXdbg_komp_warning = 77;
    state.Speed = 77;
    // 99 marks sensor slots the layout must leave untouched.
    state.NivUXdbg_MIS.fill(99);

    // 7 is the code length.
    DecodeDebugBank(LayoutBank(layout), layout, 7, state);
    QCOMPARE(int(state.MisSensors), sensors);
    QCOMPARE(SensorCount(layout), sensors);
    QCOMPARE(int(state.NivUXdbg_MIS[0]), -29);
    QCOMPARE(int(state.NivUXdbg_MIS[sensors - 1]), sensors - 30);
    // Only a layout with fewer than 56 sensors leaves a slot to check.
    if (sensors < 56) QCOMPARE(int(state.NivUXdbg_MIS[sensors]), 99);
    // Each code word becomes a string of seven bits, one per code position.
    QCOMPARE(state.NivUXdbg_k1, QStringLiteral("1011010"));
    QCOMPARE(state.NivUXdbg_k2, QStringLiteral("0110101"));
    QTEST(int(state.NivUXdbg_IzbranDekod), "decoding");
    QTEST(int(state.NivUXdbg_CycleTime), "cycleTime");
    QTEST(int(state.NivUXdbg_ResetCnt), "resetCount");
    QTEST(int(state.NivUXdbg_komparacijski_nivo), "level");
    QTEST(int(state.NivUXdbg_komp_warning), "band");
    QTEST(int(state.Speed), "speed");
    // The first read after Clear sets both bounds of the envelope.
    QCOMPARE(state.MISovojnicaMax[10], state.NivUXdbg_MIS[10]);
    QCOMPARE(state.MISovojnicaMin[10], state.NivUXdbg_MIS[10]);
  }

  // The selector spans 0 to 31 over sensors 1 to 7: 0 gives 1, 16 gives 4, and 31 reaches the
  // last.
  void family3SelectorSpansOneBit_data() {
    QTest::addColumn<int>("selector");
    QTest::addColumn<int>("sensor");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("16") << 16 << 4;
    QTest::newRow("31") << 31 << 7;
  }
  void family3SelectorSpansOneBit() {
    QFETCH(int, selector);
    TBiSS_bank bank = LayoutBank(TDebugLayout::Family3);
    bank[62] = static_cast<quint8>(selector);
    TDebugViewState state = FreshState();
    DecodeDebugBank(bank, TDebugLayout::Family3, 7, state);
    QTEST(int(state.NivUXdbg_IzbranDekod), "sensor");
  }

  // The envelope keeps each sensor's running maximum and minimum until cleared. Clearing sets Max
  // to -128 and Min to 127, the qint8 extremes, so the next read replaces both.
  void envelopeWidensAndClears() {
    TDebugViewState state = FreshState();
    TBiSS_bank bank = LayoutBank(TDebugLayout::WithDecoding);
    DecodeDebugBank(bank, TDebugLayout::WithDecoding, 7, state);
    // Index 0 is sensor 1.
    bank[0] = 100;
    DecodeDebugBank(bank, TDebugLayout::WithDecoding, 7, state);
    bank[0] = static_cast<quint8>(-100);
    DecodeDebugBank(bank, TDebugLayout::WithDecoding, 7, state);
    QCOMPARE(int(state.MISovojnicaMax[0]), 100);
    QCOMPARE(int(state.MISovojnicaMin[0]), -100);
    ClearEnvelope(state);
    QCOMPARE(int(state.MISovojnicaMax[0]), -128);
    QCOMPARE(int(state.MISovojnicaMin[55]), 127);
  }

  // Positions (j - 1) x pitch + selection that address no sensor are left out.
  void decodingPointsOnlyAtSensors_data() {
    QTest::addColumn<int>("codeLength");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QList<int>>("sensors");
    // Points lie at the selection and every seventh sensor after it. From 12 the eighth would be
    // 61, past the 53 sensors. Selection 0 loses position 0, and 255 addresses no sensor at all.
    QTest::newRow("L7 from 5") << 7 << 5 << QList<int>{5, 12, 19, 26, 33, 40, 47};
    QTest::newRow("L7 from 10") << 7 << 10 << QList<int>{10, 17, 24, 31, 38, 45, 52};
    QTest::newRow("L7 from 12, past the last sensor") << 7 << 12 << QList<int>{12, 19, 26, 33, 40, 47};
    QTest::newRow("selection 0, before the first") << 7 << 0 << QList<int>{7, 14, 21, 28, 35, 42};
    QTest::newRow("selection 255") << 7 << 255 << QList<int>{};
    // Code length 10 has no pitch, so all ten points fall on the selected sensor 3.
    QTest::newRow("L10: no pitch") << 10 << 3 << QList<int>(10, 3);
  }
  void decodingPointsOnlyAtSensors() {
    QFETCH(int, codeLength);
    QFETCH(int, selection);
    QFETCH(QList<int>, sensors);
    TDebugViewState state = FreshState();
    DecodeDebugBank(LayoutBank(TDebugLayout::WithDecoding), TDebugLayout::WithDecoding, codeLength, state);
    state.NivUXdbg_IzbranDekod = static_cast<quint8>(selection);
    QList<int> got;
    for (const QPointF &point : DecodingPoints(state, codeLength)) {
      got << int(point.x());
      // Each point's y is the value of the 1-based sensor at its x.
      QCOMPARE(point.y(), double(state.NivUXdbg_MIS[int(point.x()) - 1]));
    }
    QCOMPARE(got, sensors);
  }

  // Level -3 with band 24 gives lines at 21, -3 and -27 across 0 to 56.5. They are joined end to
  // end as one path: top, down to the level, back, down to the bottom, across.
  void comparisonLinesJoinAtTheirEnds() {
    TDebugViewState state = FreshState();
    DecodeDebugBank(LayoutBank(TDebugLayout::Family3), TDebugLayout::Family3, 7, state);
    const std::array<QPointF, 6> expected{QPointF(0, 21), QPointF(56.5, 21), QPointF(56.5, -3),
                                          QPointF(0, -3), QPointF(0, -27),   QPointF(56.5, -27)};
    QCOMPARE(ComparisonLine(state), expected);
  }

  // With length 8 each bit is followed by seven blanks; with 4 the bits stand together. The two
  // words are split by CR LF.
  void codeLabelSpacesBits() {
    TDebugViewState state;
    state.NivUXdbg_k1 = QStringLiteral("10");
    state.NivUXdbg_k2 = QStringLiteral("01");
    const QString gap(7, QLatin1Char(' '));
    QCOMPARE(CodeLabelText(state, 8), "1" + gap + "0" + gap + "\r\n0" + gap + "1" + gap);
    QCOMPARE(CodeLabelText(state, 4), QStringLiteral("10\r\n01"));
  }

  // Each call stores the current cycle time and returns the smallest of the last ten stored.
  void cycleTimeIsTheSmallestOfTenSamples() {
    TDebugViewState state = FreshState();
    state.NivUXdbg_CycleTime = 2800;
    QCOMPARE(AddCycleSample(state), quint16(2800));
    state.NivUXdbg_CycleTime = 2750;
    QCOMPARE(AddCycleSample(state), quint16(2750));
    state.NivUXdbg_CycleTime = 2900;
    // After 2800, 2750 and nine samples of 2900, 2800 has already left the ten.
    for (int i = 0; i < 9; ++i) QCOMPARE(AddCycleSample(state), quint16(2750));
    // The 2750 sample leaves the ten with the next one.
    QCOMPARE(AddCycleSample(state), quint16(2900));
    // 2750 at 72 is 38.19 µs, shown whole as 38, and 72000 / 2750 = 26.18 kHz, shown as 26.2. The
    // second text gets its grouping comma from the fixed locale.
    QCOMPARE(CycleTimeText(2750, 72),
             QStringLiteral("Encoder cycle time:\r\n2750\r\n = 38 µs\r\n = 26.2 kHz"));
    QCOMPARE(CycleTimeText(64, 64), QStringLiteral("Encoder cycle time:\r\n64\r\n = 1 µs\r\n = 1,000.0 kHz"));
  }

  // The window is symmetric: positions 1 and 49 of 51 match, the centre is 1, and a tiny taper
  // gives 1 almost everywhere. The comparisons are exact, so the float arithmetic must stay as it
  // is.
  void taperWindow() {
    QCOMPARE(TukeyWindow(1, 51, 0.9f), 0.004865965805947781f);
    QCOMPARE(TukeyWindow(10, 51, 0.9f), 0.41317594051361084f);
    QCOMPARE(TukeyWindow(25, 51, 0.9f), 1.0f);
    QCOMPARE(TukeyWindow(49, 51, 0.9f), 0.004865965805947781f);
    QCOMPARE(TukeyWindow(3, 51, 0.005f), 1.0f);

    // Code length 9 writes 48 values; the 49th keeps what code length 7 left.
    TDebugViewState state;
    // The array is not cleared between lengths, so entries past the new length keep old values,
    // and index 50 keeps its initial zero.
    ComputeTukeyWindow(7, state);
    const float left = state.TukeyWindowData[49];
    ComputeTukeyWindow(9, state);
    QCOMPARE(state.TukeyWindowData[49], left);
    QCOMPARE(state.TukeyWindowData[48], TukeyWindow(48, 50, 0.9f));
    QCOMPARE(state.TukeyWindowData[50], 0.0f);
  }

  // A cosine at the code frequency: the centre bar stands out; the sums take the
  // sensors from the second one on.
  void spectrumOfACodeFrequencySignal() {
    TDebugViewState state;
    // Index i holds 80·cos(2π·7·(i-1)/49), a period of seven sensors with phase 0 at the second
    // sensor.
    for (int i = 0; i < DebugSensorCapacity; ++i)
      state.NivUXdbg_MIS[i] =
          static_cast<qint8>(std::lround(80 * std::cos(2 * std::numbers::pi * 7 * (i - 1) / 49.0)));
    ComputeTukeyWindow(7, state);
    // Three bars around the code frequency: the centre is 275 with 125 on each side. All-zero
    // input gives all zeros.
    QCOMPARE(CodeSpectrum(state, 7), (std::array<int, 3>{125, 275, 125}));
    state.NivUXdbg_MIS.fill(0);
    QCOMPARE(CodeSpectrum(state, 7), (std::array<int, 3>{0, 0, 0}));
  }

  void linearRegression() {
    // The points lie exactly on y = 2x + 1, so the correlation is 1.
    const TLinearFit fit = LinearRegression({{1, 3}, {2, 5}, {3, 7}});
    QCOMPARE(double(fit.Slope), 2.0);
    QCOMPARE(double(fit.Intercept), 1.0);
    QVERIFY(fit.Correlation.has_value());
    QCOMPARE(double(*fit.Correlation), 1.0);
    // A flat line gives slope and intercept 0, whatever its height.
    const TLinearFit flat = LinearRegression({{1, 40}, {2, 40}, {3, 40}});
    QCOMPARE(double(flat.Slope), 0.0);
    QCOMPARE(double(flat.Intercept), 0.0);
    QVERIFY(!flat.Correlation.has_value());
    QCOMPARE(double(LinearRegression({}).Slope), 0.0);
  }

  void tiltFromTheEnvelopeSlopes() {
    TDebugViewState state = FreshState();
    state.MisSensors = 53;
    // Max rises and Min falls by one per sensor. The lines are evaluated at sensors 2 and 53, and
    // the tilt of 200 comes from these opposite slopes.
    for (int i = 0; i < 53; ++i) {
      state.MISovojnicaMax[i] = static_cast<qint8>(40 + i);
      state.MISovojnicaMin[i] = static_cast<qint8>(-i);
    }
    // An outlier on sensor 1 that would bend the fit if it were used.
    state.MISovojnicaMax[0] = 127;  // the first sensor is left out of the fit
    const TTiltEstimate tilt = EstimateTilt(state);
    QCOMPARE(tilt.MaxLine[0], QPointF(2, 41));
    QCOMPARE(tilt.MaxLine[1], QPointF(53, 92));
    QCOMPARE(tilt.MinLine[0], QPointF(2, -1));
    QCOMPARE(tilt.MinLine[1], QPointF(53, -52));
    QCOMPARE(tilt.Tilt, 200.0);
    QCOMPARE(TiltText(tilt.Tilt), QStringLiteral("Sensor tilt = 200.0"));

    // Clear and one read: both bounds are the same values, no tilt.
    ClearEnvelope(state);
    TBiSS_bank bank = LayoutBank(TDebugLayout::WithDecoding);
    DecodeDebugBank(bank, TDebugLayout::WithDecoding, 7, state);
    QCOMPARE(EstimateTilt(state).Tilt, 0.0);
    QCOMPARE(TiltText(0), QStringLiteral("Sensor tilt = 0.0"));

    // A flat maximum from the second sensor on: its line lies at 0.
    state.MISovojnicaMax.fill(60);
    const TTiltEstimate flat = EstimateTilt(state);
    QCOMPARE(flat.MaxLine[0], QPointF(2, 0));
    QCOMPARE(flat.MaxLine[1], QPointF(53, 0));
  }

  void tiltColours_data() {
    // Magnitudes below 10 are light green, 10 up to below 20 are yellow, and 20 and above are
    // light red, the same for both signs.
    QTest::addColumn<double>("tilt");
    QTest::addColumn<QColor>("color");
    for (const double sign : {1.0, -1.0}) {
      const char *side = sign > 0 ? "+" : "-";
      QTest::addRow("%s9.9", side) << sign * 9.9 << Colors::LightGreen;
      QTest::addRow("%s10.0", side) << sign * 10.0 << Colors::Yellow;
      QTest::addRow("%s19.9", side) << sign * 19.9 << Colors::Yellow;
      QTest::addRow("%s20.0", side) << sign * 20.0 << Colors::LightRed;
    }
  }
  void tiltColours() {
    QFETCH(double, tilt);
    QTEST(TiltColor(tilt), "color");
  }

  void hardFaultListing() {
    // Two 64-byte pages, titled 224 and 225. Each gives 16 rows of four bytes in upper-case hex,
    // and every line ends in CR LF.
    TBiSS_bank first{}, second{};
    first.fill(0xFF);
    for (int i = 0; i < 64; ++i) second[i] = static_cast<quint8>(i);
    const QStringList lines = HardFaultText(first, second).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 35);  // two titles, 32 rows, nothing after the last CR LF
    QCOMPARE(lines[0], QStringLiteral("Page 224"));
    QCOMPARE(lines[1], QStringLiteral("FFFFFFFF"));
    QCOMPARE(lines[17], QStringLiteral("Page 225"));
    QCOMPARE(lines[18], QStringLiteral("00010203"));
    QCOMPARE(lines[33], QStringLiteral("3C3D3E3F"));
    QCOMPARE(lines[34], QString());
  }
};

QTEST_GUILESS_MAIN(TestSensorDebug)
#include "tst_sensordebug.moc"
