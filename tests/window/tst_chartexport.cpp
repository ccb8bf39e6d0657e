// Chart images saved by double-click: the name and format rules through the dialog,
// every format read back by a reader of its own (Qt's for PNG and BMP, wmf2svg and
// emf2svg-conv for the metafiles), and the failures the user is told about.

#include "FileDialogAnswer.h"
#include "FormInternals.h"
#include "SimulatedWindow.h"
#include "logic/Colors.h"
#include "logic/monitor/AirGap.h"
#include "logic/shell/ChartImageName.h"
#include "window/shell/ChartSeries.h"

#include <qcustomplot.h>

#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Holds one drawn line of a converted picture: how many points it has and its stroke colour as the
// converter wrote it.
struct TSvgLine {
  qsizetype Points = 0;
  QString Stroke;
};

// The line of the converted picture with the most points, and its colour: the lines are
// polylines with a style (wmf2svg) or paths with a stroke attribute (emf2svg-conv).
TSvgLine LongestLine(const QString &svg) {
  // The polyline pattern takes the points and the stroke from the style attribute. The path
  // pattern takes the d attribute and a separate stroke attribute. Both are static, so they are
  // compiled once.
  static const QRegularExpression polyline(R"re(<polyline points="([^"]*)"\s*style="[^"]*stroke:([^;"]*))re");
  static const QRegularExpression path(R"re(<path[^>]* d="([^"]*)" stroke="([^"]*)")re");
  TSvgLine longest;
  for (const QRegularExpression *line : {&polyline, &path}) {
    for (const QRegularExpressionMatch &match : line->globalMatch(svg)) {
      // Each point is written as "x,y", so the number of commas is the number of points. The
      // air-gap curve from 0 to 360 in steps of 2 gives 181.
      const qsizetype points = match.captured(1).count(QLatin1Char(','));
      // Only a strictly longer line replaces the one held. On equal counts the first match is
      // kept, and polylines are searched before paths.
      if (points > longest.Points) longest = {points, match.captured(2)};
    }
  }
  return longest;
}

// Converts a metafile with a reader of its own; the SVG text it made.
QString ConvertedBy(const QString &program, const QStringList &arguments, const QString &svg) {
  // A missing converter ends the whole run at once instead of failing a single test.
  if (QStandardPaths::findExecutable(program).isEmpty())
    qFatal("%s is missing: test.sh installs it (libwmf-bin, emf2svg)", qPrintable(program));
  QProcess converter;
  converter.start(program, arguments);
  // A failure or a converter still running after 30 s only prints the converter's error output.
  // The caller's check for "<svg" then fails on whatever was or was not written.
  if (!converter.waitForFinished(30000) || converter.exitCode() != 0)
    qWarning().noquote() << program << converter.readAllStandardError();
  QFile file(svg);
  // An output file that cannot be opened yields an empty string.
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

// All tests share one form and one temporary folder created in initTestCase. The chart's
// remembered file name and the files already saved therefore carry from one test to the next.
// nameAndFormat empties the folder before each of its rows.
class TestChartExport : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void nameAndFormat_data();
  void nameAndFormat();
  void bitmapsReadBack_data();
  void bitmapsReadBack();
  void windowsMetafileHoldsTheChartsLines();
  void enhancedMetafileHoldsTheChartsLines();
  void everyChartSavesOnDoubleClick_data();
  void everyChartSavesOnDoubleClick();
  void defaultSuffixFollowsTheFileType();
  void secondSaveOffersTheNameWithoutFolder();
  void cancelSavesNothing();
  void overwriteQuestionNamesTheFileWritten();
  void failedWriteIsReported_data();
  void failedWriteIsReported();

 private:
  // Answers the next file dialog with the given name inside the folder, or cancels it when the
  // name is empty. It then saves the given chart, or the air-gap chart by default. It returns the
  // first name the dialog offered, or an empty string if none was offered.
  QString save(const QString &name, int filterIndex, QCustomPlot *chart = nullptr);

  std::unique_ptr<TMainForm> form;
  QTemporaryDir folder;
};

void TestChartExport::initTestCase() {
  IsolateFromRealPorts();
  form = std::make_unique<TMainForm>();
  // With the initialisation timer stopped, the form makes no attempt to find an encoder during
  // these tests.
  form->initTimer->stop();
  form->SetDesignHeight();
  // The form is shown and exposed before any chart is saved, and bitmapsReadBack compares the
  // image size with the chart widget's size.
  form->show();
  form->SelectPage(form->TabNivUXStatus);
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  // An air-gap curve over one turn, with the warning and error lines across.
  for (int angle = 0; angle <= 360; angle += 2)
    form->serSignal->addPoint(angle, 300 + 80 * std::sin(angle * M_PI / 180));
  // The error line at 500 runs across the whole turn, above the curve, which stays between 220 and
  // 380.
  form->serAmplError->addPoint(0, 500);
  form->serAmplError->addPoint(360, 500);
  form->chartAinstall->replot();
}

QString TestChartExport::save(const QString &name, int filterIndex, QCustomPlot *chart) {
  TFileDialogAnswer answer(name.isEmpty() ? QString() : folder.filePath(name), filterIndex);
  form->SaveChartImage(chart ? chart : form->chartAinstall);
  // QList::value returns an empty string when the dialog offered no name.
  return answer.offered.value(0);
}

void TestChartExport::nameAndFormat_data() {
  // Each row gives the name typed, the filter chosen (1 PNG, 2 BMP, 3 WMF, 4 EMF, as the rows use
  // them), the single file expected in the folder, and the magic bytes with the offset at which
  // they must appear.
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("filterIndex");
  QTest::addColumn<QString>("saved");
  QTest::addColumn<QByteArray>("magic");
  QTest::addColumn<int>("magicAt");

  const QByteArray png("\x89PNG"), bmp("BM"), wmf("\xD7\xCD\xC6\x9A"), emf(" EMF");
  // A name without an extension, or with an extension that is not an image format, gets the chosen
  // filter's extension. A known image extension decides both the name and the format, whatever the
  // filter: "chart.emf" with PNG chosen is an EMF file.
  QTest::newRow("chart, PNG") << "chart" << 1 << "chart.png" << png << 0;
  QTest::newRow("chart.txt, BMP") << "chart.txt" << 2 << "chart.bmp" << bmp << 0;
  QTest::newRow("chart.emf, PNG") << "chart.emf" << 1 << "chart.emf" << emf << 40;
  QTest::newRow("chart, WMF") << "chart" << 3 << "chart.wmf" << wmf << 0;
  // Saved under the name as typed, whatever the case of the extension.
  QTest::newRow("chart.Png, EMF") << "upper.Png" << 4 << "upper.Png" << png << 0;
  QTest::newRow("chart.WMF, BMP") << "upper.WMF" << 2 << "upper.WMF" << wmf << 0;
}

void TestChartExport::nameAndFormat() {
  QFETCH(QString, typed);
  QFETCH(int, filterIndex);
  QFETCH(QString, saved);
  QFETCH(QByteArray, magic);
  QFETCH(int, magicAt);
  const QDir directory(folder.path());
  // Removes every file left by earlier tests or rows, so the folder must afterwards hold exactly
  // the one saved file.
  for (const QString &file : directory.entryList(QDir::Files)) QFile::remove(directory.filePath(file));

  TMessageCatcher messages;
  save(typed, filterIndex);
  QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join('\n')));
  QCOMPARE(directory.entryList(QDir::Files), QStringList{saved});
  QFile file(directory.filePath(saved));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll().mid(magicAt, magic.size()), magic);
}

void TestChartExport::bitmapsReadBack_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("format");
  QTest::newRow("PNG") << "read.png" << QByteArray("png");
  QTest::newRow("BMP") << "read.bmp" << QByteArray("bmp");
}

void TestChartExport::bitmapsReadBack() {
  QFETCH(QString, name);
  QFETCH(QByteArray, format);
  // Filter 1 is chosen for both rows, so the BMP row shows that the name's extension overrides the
  // filter.
  save(name, 1);
  QImageReader reader(folder.filePath(name));
  QCOMPARE(reader.format(), format);
  const QImage image = reader.read();
  QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
  // The image is the size of the chart widget.
  QCOMPARE(image.size(), form->chartAinstall->size());
  // The curve is there, in its colour (the PNG has 5 bits a channel).
  const auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 8 && std::abs(qGreen(a) - qGreen(b)) < 8 &&
           std::abs(qBlue(a) - qBlue(b)) < 8;
  };
  int curvePixels = 0;
  // Counts pixels within 8 on each channel of the curve's colour. More than 100 of them show that
  // the curve was drawn into the file.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) curvePixels += near(image.pixel(x, y), AirGapSignalColor.rgb());
  QVERIFY2(curvePixels > 100, qPrintable(QString::number(curvePixels)));
}

void TestChartExport::windowsMetafileHoldsTheChartsLines() {
  save("lines.wmf", 3);
  const QString svg =
      ConvertedBy("wmf2svg", {"-o", folder.filePath("lines-wmf.svg"), folder.filePath("lines.wmf")},
                  folder.filePath("lines-wmf.svg"));
  QVERIFY2(svg.contains("<svg"), qPrintable(svg.left(500)));
  // The reader names colours: the curve's blue is its nearest name.
  const TSvgLine curve = LongestLine(svg);
  // The curve has 181 points, one for every second degree from 0 to 360.
  QCOMPARE(curve.Points, 181);
  QCOMPARE(curve.Stroke, QString("steelblue"));
  QVERIFY2(svg.contains("stroke:red"), "the error line is missing");
  QVERIFY2(svg.contains(">3</text>"), "the axis labels are missing");
}

void TestChartExport::enhancedMetafileHoldsTheChartsLines() {
  save("lines.emf", 4);
  const QString svg = ConvertedBy(
      "emf2svg-conv", {"-i", folder.filePath("lines.emf"), "-o", folder.filePath("lines-emf.svg")},
      folder.filePath("lines-emf.svg"));
  QVERIFY2(svg.contains("<svg"), qPrintable(svg.left(500)));
  const TSvgLine curve = LongestLine(svg);
  QCOMPARE(curve.Points, 181);
  // This converter keeps the colour as a hex code, so it must equal the curve's colour apart from
  // letter case.
  QCOMPARE(curve.Stroke.toUpper(), AirGapSignalColor.name().toUpper());
  QVERIFY2(svg.contains(R"(stroke="#FF0000")"), "the error line is missing");
  // The axis labels are checked through a text that this converter wraps in CDATA.
  QVERIFY2(svg.contains("[CDATA[360]]"), "the axis labels are missing");
}

void TestChartExport::everyChartSavesOnDoubleClick_data() {
  QTest::addColumn<QString>("chart");
  QTest::addColumn<QString>("page");
  QTest::addColumn<QString>("label");
  QTest::newRow("air gap") << "chartAinstall"
                           << "TabNivUXStatus"
                           << "lblAinstallFile";
  QTest::newRow("error map") << "ChartErrMap"
                             << "TabNivUXErrorMap"
                             << "lblErrMapFile";
  QTest::newRow("debug") << "ChartDebug"
                         << "TabNivUXDebug"
                         << "lblDebugFile";
}

void TestChartExport::everyChartSavesOnDoubleClick() {
  QFETCH(QString, chart);
  QFETCH(QString, page);
  QFETCH(QString, label);
  form->SelectPage(form->findChild<QWidget *>(page));
  auto *plot = form->findChild<QCustomPlot *>(chart);
  const QString name = chart + ".emf";
  TFileDialogAnswer answer(folder.filePath(name), 4);
  // A double-click at the chart's centre is what opens the save dialog. The page is switched back
  // afterwards, so the next row and the next test start on the status page.
  QTest::mouseDClick(plot, Qt::LeftButton, Qt::NoModifier, plot->rect().center());
  form->SelectPage(form->TabNivUXStatus);
  // One double-click leads to exactly one dialog, and the saved EMF file has more than 100 bytes.
  QCOMPARE(answer.offered.size(), 1);
  QVERIFY(QFileInfo(folder.filePath(name)).size() > 100);
  // The page says where the picture went, under the chart and in no picture.
  const auto *result = form->findChild<TLabel *>(label);
  QCOMPARE(result->text(), "Saved to " + QDir::toNativeSeparators(folder.filePath(name)));
  QVERIFY(result->isVisibleTo(form->findChild<QWidget *>(page)));
  QVERIFY(!plot->isAncestorOf(result));
}

// So the dialog's own overwrite question covers the name with that extension.
void TestChartExport::defaultSuffixFollowsTheFileType() {
  // For each file type the dialog gets that type's suffix from ChartImageSuffix, so its own
  // overwrite question concerns the file that will be written.
  for (const int fileType : {2, 4, 1}) {
    TFileDialogAnswer answer(folder.filePath("suffix"), fileType);
    form->SaveChartImage(form->chartAinstall);
    QCOMPARE(answer.suffixes, QStringList{ChartImageSuffix(fileType)});
  }
}

void TestChartExport::secondSaveOffersTheNameWithoutFolder() {
  // With filter 1 the file is still saved as first.wmf, and the form remembers that name without
  // its folder.
  save("first.wmf", 1);
  QCOMPARE(TFormInternals(*form).ChartImageName(), QString("first.wmf"));
  // A second save, cancelled here, is offered that remembered name.
  QCOMPARE(save(QString(), 1), QString("first.wmf"));
}

void TestChartExport::cancelSavesNothing() {
  TMessageCatcher messages;
  const QStringList before = QDir(folder.path()).entryList(QDir::Files);
  // An empty name cancels the dialog, so no file appears and no message is shown. The label says
  // that nothing was chosen.
  save(QString(), 1);
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files), before);
  QVERIFY(messages.texts.isEmpty());
  QCOMPARE(form->lblAinstallFile->text(), QStringLiteral("Not saved: no file was chosen."));
}

void TestChartExport::overwriteQuestionNamesTheFileWritten() {
  QFile old(folder.filePath("old.bmp"));
  QVERIFY(old.open(QIODevice::WriteOnly));
  old.write("keep me");
  old.close();

  TMessageCatcher messages;
  save("old.txt", 2);  // saved as old.bmp
  // The catcher's default answer declines the question about replacing old.bmp, and the file keeps
  // its old content.
  QCOMPARE(messages.questions.size(), 1);
  QVERIFY(messages.questions.first().contains("old.bmp"));
  QVERIFY(old.open(QIODevice::ReadOnly));
  QCOMPARE(old.readAll(), QByteArray("keep me"));
  old.close();

  messages.answer = QMessageBox::Yes;
  // With the answer Yes the same save replaces old.bmp, which now starts with the BMP signature.
  save("old.txt", 2);
  QVERIFY(old.open(QIODevice::ReadOnly));
  QCOMPARE(old.read(2), QByteArray("BM"));
}

void TestChartExport::failedWriteIsReported_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QStringList>("messages");
  // For PNG two messages are expected in this order, for EMF only one.
  QTest::newRow("PNG") << "blocked.png"
                       << QStringList{"Shranjevanje PNG slike ni bilo uspešno!",
                                      "Shranjevanje slike ni bilo uspešno!"};
  QTest::newRow("EMF") << "blocked.emf" << QStringList{"Shranjevanje slike ni bilo uspešno!"};
}

// An old file that cannot be overwritten, even by root: a link into /proc, where no
// file can be made. The old file is still there afterwards, so only the writer's
// own result tells the failure. Typed with another extension, so that the question
// about replacing it is the program's.
void TestChartExport::failedWriteIsReported() {
  QFETCH(QString, name);
  QFETCH(QStringList, messages);
  // The symbolic link makes old.bmp-style existence true for the typed name, while writing through
  // it fails.
  QVERIFY(QFile::link("/proc/version", folder.filePath(name)));
  TMessageCatcher catcher;
  catcher.answer = QMessageBox::Yes;
  // The name is typed with ".txt" and the filter picks the format. This gives the program's own
  // question about replacing the existing file, which is answered Yes, so the write is actually
  // attempted.
  save(QFileInfo(name).baseName() + ".txt", QFileInfo(name).suffix() == "png" ? 1 : 4);
  QCOMPARE(catcher.questions.size(), 1);
  QCOMPARE(catcher.texts.size(), messages.size());
  for (int i = 0; i < messages.size(); ++i)
    QVERIFY2(catcher.texts[i].startsWith(messages[i]), qPrintable(catcher.texts[i]));
  QVERIFY(form->lblAinstallFile->text().startsWith("Not saved to " +
                                                   QDir::toNativeSeparators(folder.filePath(name))));
}

QTEST_MAIN(TestChartExport)
#include "tst_chartexport.moc"
