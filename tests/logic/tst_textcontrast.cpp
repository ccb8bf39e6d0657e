// Readable text on the fixed background colours of the window.

#include "logic/shell/TextContrast.h"

#include <QTest>

// ContrastRatio and ReadableTextColor are checked against the window's fixed background colours;
// every expected text colour is plain black or white.
class TestTextContrast : public QObject {
  Q_OBJECT

 private slots:
  void ratio() {
    // The ratio is symmetric: swapping text and background gives the same 21.
    QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
    QCOMPARE(ContrastRatio(Qt::white, Qt::black), 21.0);
    // Equal colours give the lowest ratio, 1.
    QCOMPARE(ContrastRatio(QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80)), 1.0);
  }

  void textColour_data() {
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    // Row names tell where each colour is used: the light colours, red and mid grey take black,
    // while the dark green and the dark button face take white.
    QTest::newRow("white header") << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("light green") << QColor(0xAE, 0xFF, 0xD7) << QColor(Qt::black);
    QTest::newRow("light red") << QColor(0xFF, 0x5B, 0x5B) << QColor(Qt::black);
    QTest::newRow("red") << QColor(0xFF, 0x00, 0x00) << QColor(Qt::black);
    QTest::newRow("grey lamp") << QColor(0x80, 0x80, 0x80) << QColor(Qt::black);
    QTest::newRow("dark green light") << QColor(0x00, 0x44, 0x00) << QColor(Qt::white);
    QTest::newRow("dark theme's button face") << QColor(0x35, 0x35, 0x35) << QColor(Qt::white);
  }
  // Each row checks both the chosen colour and that it reaches a ratio of at least 4.5.
  void textColour() {
    QFETCH(QColor, background);
    QTEST(ReadableTextColor(background), "text");
    // Every colour the window uses gets at least the contrast of ordinary small text.
    QVERIFY(ContrastRatio(background, ReadableTextColor(background)) >= 4.5);
  }
};

// The slots run without an application object.
QTEST_APPLESS_MAIN(TestTextContrast)
#include "tst_textcontrast.moc"
