// The window on screens smaller than its design: what it takes, and where it scrolls.

#include "logic/shell/WindowFit.h"

#include <QTest>

// FitWindowSize(content, available, bar) caps the window at the available size and adds the bar
// width on the side that must scroll.
class TestWindowFit : public QObject {
  Q_OBJECT

 private slots:
  void fit_data() {
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("window");
    const int bar = 15;
    QTest::newRow("fits") << QSize(802, 714) << QSize(1920, 1050) << QSize(802, 714);
    QTest::newRow("exactly") << QSize(802, 714) << QSize(802, 714) << QSize(802, 714);
    // Too low: the height is capped at 698, and the width grows by the bar to 817 to make room for
    // a vertical scroll bar.
    QTest::newRow("too low: a bar at the side")
        << QSize(802, 714) << QSize(1366, 698) << QSize(802 + bar, 698);
    // Too narrow: the width is capped at 911, and the height 105 + 15 = 120 still fits below 512.
    QTest::newRow("too narrow: a bar below") << QSize(1110, 105) << QSize(911, 512) << QSize(911, 105 + bar);
    // Here 500 + 15 = 515 exceeds 512, so the height is capped as well.
    QTest::newRow("too low for the bar below") << QSize(1110, 500) << QSize(911, 512) << QSize(911, 512);
    QTest::newRow("both") << QSize(1110, 714) << QSize(911, 512) << QSize(911, 512);
    // An invalid, empty available size leaves the content size unchanged.
    QTest::newRow("no screen") << QSize(802, 714) << QSize() << QSize(802, 714);
  }
  void fit() {
    QFETCH(QSize, content);
    QFETCH(QSize, available);
    // The bar width of 15 matches the bar used to build the expected sizes.
    QTEST(FitWindowSize(content, available, 15), "window");
  }
};

QTEST_APPLESS_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
