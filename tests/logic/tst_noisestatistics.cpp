// The position-noise report: statistics of known samples and the text, without a window.

#include "logic/diagnostics/NoiseStatistics.h"

#include <QTest>
#include <cmath>

// Checks the statistics and the report text on fixed samples; no application object is created.
class TestNoiseStatistics : public QObject {
  Q_OBJECT

 private slots:
  void statisticsOfKnownSamples();
  void restingEncoder();
  void countsAbove31Bits();
  void reportText();
  void reportWithSignalLevel();
  void largeNumbersStayUngrouped();
  void progressCaption_data();
  void progressCaption();
};

void TestNoiseStatistics::statisticsOfKnownSamples() {
  // For {4, 1, 3, 2} the mean is 2.5 and the squared deviations 2.25 + 2.25 + 0.25 + 0.25 sum to
  // 5, so the variance is 5 / 4 = 1.25.
  const TSampleStatistics s = SampleStatistics({4, 1, 3, 2});
  QCOMPARE(s.Minimum, 1.0);
  QCOMPARE(s.Maximum, 4.0);
  QCOMPARE(s.Mean, 2.5);
  // Divided by the count, not by the count less one.
  QCOMPARE(s.StandardDeviation, std::sqrt(1.25));

  // An empty sample set yields zeros, not empty or infinite extremes.
  const TSampleStatistics none = SampleStatistics({});
  QCOMPARE(none.Minimum, 0.0);
  QCOMPARE(none.StandardDeviation, 0.0);
}

void TestNoiseStatistics::restingEncoder() {
  // 5000 equal samples must give a deviation of exactly 0.
  const TSampleStatistics s = SampleStatistics(std::vector<double>(5000, 123456));
  QCOMPARE(s.Minimum, 123456.0);
  QCOMPARE(s.Maximum, 123456.0);
  QCOMPARE(s.Mean, 123456.0);
  QCOMPARE(s.StandardDeviation, 0.0);
}

void TestNoiseStatistics::countsAbove31Bits() {
  // A 32-bit encoder near its top: single precision would merge these, and extremes
  // started from ±2^31 would never be replaced by values above 2^31.
  const TSampleStatistics s = SampleStatistics({4294967295.0, 4294967294.0, 4294967293.0});
  // The three values are one count apart just below 2^32, which the test expects to survive.
  QCOMPARE(s.Minimum, 4294967293.0);
  QCOMPARE(s.Maximum, 4294967295.0);
  QCOMPARE(s.Mean, 4294967294.0);
  // 25 bits: one count apart still.
  const TSampleStatistics odd = SampleStatistics({33554431.0, 33554430.0});
  QCOMPARE(odd.Maximum - odd.Minimum, 1.0);
}

void TestNoiseStatistics::reportText() {
  TNoiseReport report;
  report.PositionFilter = "3";
  report.VelocityFilter = "5";
  report.SampleCount = 4;
  // Two samples at 12345.6 and two at 12347.6 give a spread of 2.0, a mean of 12346.6 and a
  // deviation of 1. Six sigma is therefore 6.0. Numbers use a decimal comma and one decimal place.
  report.Position = SampleStatistics({12345.6, 12345.6, 12347.6, 12347.6});
  QCOMPARE(NoiseReportText(report), QString("filtri:\t3 , 5\r\n"
                                            "vzorcev:\t4\r\n"
                                            "minn:\t12345,6\r\n"
                                            "maxx:\t12347,6\r\n"
                                            "raztros:\t2,0\r\n"
                                            "povprecje:\t12346,6\r\n"
                                            "6 sigma:\t6,0\r\n"));
}

void TestNoiseStatistics::reportWithSignalLevel() {
  TNoiseReport report;
  report.SampleCount = 2;
  report.Position = SampleStatistics({7, 7});
  // Velocities of -1.5 and 1.5 give a spread of 3.0, a mean of 0.0 and a deviation of 1.5, so six
  // sigma is 9.0. A signal level of 1234.4 is shown whole.
  report.Signal = TNoiseReport::TSignal{.MeanSignalLevel = 1234.4, .Velocity = SampleStatistics({-1.5, 1.5})};
  const QStringList lines = NoiseReportText(report).split("\r\n");
  // Empty filter strings leave only the tab and the separator on the first line.
  QCOMPARE(lines.size(), 12);  // eleven lines, each ended
  QCOMPARE(lines[0], QString("filtri:\t , "));
  QCOMPARE(lines[4], QString("raztros:\t0,0"));
  QCOMPARE(lines[6], QString("6 sigma:\t0,0"));
  QCOMPARE(lines[7], QString("Sig Lvl:\t1234"));
  QCOMPARE(lines[8], QString("Vel raztros:\t3,0"));
  QCOMPARE(lines[9], QString("Vel povprecje:\t0,0"));
  QCOMPARE(lines[10], QString("Vel 6 sigma:\t9,0"));
}

void TestNoiseStatistics::largeNumbersStayUngrouped() {
  TNoiseReport report;
  report.SampleCount = 1;
  report.Position = SampleStatistics({4294967295.0});
  // Even ten digits are printed with no group separators.
  QVERIFY(NoiseReportText(report).contains("minn:\t4294967295,0\r\n"));
}

void TestNoiseStatistics::progressCaption_data() {
  QTest::addColumn<int>("readings");
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("caption");
  // Expected captions for a reading index against the total run length, from 0 % at the first
  // reading to 100 % at the last.
  QTest::newRow("first of 5000") << 1 << 5000 << "0 %";
  QTest::newRow("half of 5000") << 2499 << 5000 << "50 %";
  QTest::newRow("last of 5000") << 5000 << 5000 << "100 %";
  QTest::newRow("first of 500") << 1 << 500 << "0 %";
  QTest::newRow("second of 500") << 2 << 500 << "1 %";
  QTest::newRow("last of 500") << 500 << 500 << "100 %";
}

void TestNoiseStatistics::progressCaption() {
  QFETCH(int, readings);
  QFETCH(int, count);
  QTEST(NoiseProgressCaption(readings, count), "caption");
}

QTEST_APPLESS_MAIN(TestNoiseStatistics)
#include "tst_noisestatistics.moc"
