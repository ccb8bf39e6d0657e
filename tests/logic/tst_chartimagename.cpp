// Which file and format a chart image is saved as, from the dialog's name and file type.

#include "logic/shell/ChartImageName.h"

#include <QTest>

// Registering the enum lets it serve as a data column and as a QTEST operand.
Q_DECLARE_METATYPE(TChartImageFormat)

class TestChartImageName : public QObject {
  Q_OBJECT

 private slots:
  void target_data();
  void target();
  void suffixOfFilter();
};

// Filter indexes 1 to 4 mean png, bmp, wmf and emf. A known extension, in any case, overrides the
// filter and the name is kept as typed. Otherwise the text after the last dot of the file name is
// replaced, so "chart.txt" with index 2 becomes "chart.bmp". A dot in the folder does not count,
// and index 0 falls back to PNG.
void TestChartImageName::target_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<int>("filterIndex");
  QTest::addColumn<QString>("fileName");
  QTest::addColumn<TChartImageFormat>("format");

  using F = TChartImageFormat;
  QTest::newRow("no extension, PNG") << "/d/chart" << 1 << "/d/chart.png" << F::Png;
  QTest::newRow("no extension, EMF") << "/d/chart" << 4 << "/d/chart.emf" << F::Emf;
  QTest::newRow("foreign extension replaced") << "/d/chart.txt" << 2 << "/d/chart.bmp" << F::Bmp;
  QTest::newRow("known extension wins over filter") << "/d/chart.emf" << 1 << "/d/chart.emf" << F::Emf;
  QTest::newRow("WMF") << "/d/chart.wmf" << 1 << "/d/chart.wmf" << F::Wmf;
  // Any case is recognised, and the name stays as typed.
  QTest::newRow("mixed case kept") << "/d/chart.Png" << 3 << "/d/chart.Png" << F::Png;
  QTest::newRow("upper case kept") << "/d/CHART.BMP" << 1 << "/d/CHART.BMP" << F::Bmp;
  QTest::newRow("last dot counts") << "/d/my.chart.wmf" << 1 << "/d/my.chart.wmf" << F::Wmf;
  QTest::newRow("longer extension is foreign") << "/d/chart.pngx" << 2 << "/d/chart.bmp" << F::Bmp;
  QTest::newRow("trailing dot") << "/d/chart." << 3 << "/d/chart.wmf" << F::Wmf;
  QTest::newRow("dot in the folder only") << "/d.x/chart" << 2 << "/d.x/chart.bmp" << F::Bmp;
  QTest::newRow("unknown filter means PNG") << "/d/chart" << 0 << "/d/chart.png" << F::Png;
}

void TestChartImageName::target() {
  QFETCH(QString, chosen);
  QFETCH(int, filterIndex);
  const TChartImageTarget result = ChartImageTarget(chosen, filterIndex);
  // QTEST compares each result with the current row's column of that name.
  QTEST(result.FileName, "fileName");
  QTEST(result.Format, "format");
}

void TestChartImageName::suffixOfFilter() {
  // The suffix is lower case without a dot, and it is the same one target appends.
  QCOMPARE(ChartImageSuffix(1), QString("png"));
  QCOMPARE(ChartImageSuffix(2), QString("bmp"));
  QCOMPARE(ChartImageSuffix(3), QString("wmf"));
  QCOMPARE(ChartImageSuffix(4), QString("emf"));
}

QTEST_APPLESS_MAIN(TestChartImageName)
#include "tst_chartimagename.moc"
