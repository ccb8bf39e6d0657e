// The emblem drawn as SVG for the installed icons: well formed, the size asked for,
// and the same shapes, in the same colours, that the window paints.

#include "logic/Colors.h"
#include "logic/shell/CodeDisc.h"

#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

class TestCodeDisc : public QObject {
  Q_OBJECT

 private slots:
  void scalableImageHasTheDiscShapes() {
    constexpr int Size = 256;
    const std::vector<TFilledShape> shapes = CodeDiscShapes(QRectF(0, 0, Size, Size));
    QXmlStreamReader svg(CodeDiscSvg(Size));
    QStringList fills;
    while (svg.readNextStartElement()) {
      if (svg.name() == QLatin1String("svg")) {
        QCOMPARE(svg.attributes().value("viewBox"), QLatin1String("0 0 256 256"));
        continue;
      }
      QCOMPARE(svg.name(), QLatin1String("path"));
      fills << svg.attributes().value("fill").toString();
      // Every point of the outline lies on the image.
      static const QRegularExpression number(QStringLiteral("-?\\d+\\.\\d+"));
      const QString data = svg.attributes().value("d").toString();
      QVERIFY(data.startsWith('M') && data.endsWith('Z'));
      for (const QRegularExpressionMatch &match : number.globalMatch(data)) {
        const double coordinate = match.captured().toDouble();
        QVERIFY2(coordinate >= -0.01 && coordinate <= Size + 0.01, qPrintable(match.captured()));
      }
      svg.skipCurrentElement();
    }
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
    QCOMPARE(fills.size(), qsizetype(shapes.size()));
    for (std::size_t i = 0; i < shapes.size(); ++i) QCOMPARE(fills[qsizetype(i)], shapes[i].Color.name());
    // The dark disc, three rings of light segments, the white hub.
    QCOMPARE(fills.front(), Colors::DiscDark.name());
    QCOMPARE(fills.count(Colors::StripOrange.name()), 8 + 4 + 2);
    QCOMPARE(fills.back(), Colors::White.name());
  }
};

QTEST_APPLESS_MAIN(TestCodeDisc)
#include "tst_codedisc.moc"
