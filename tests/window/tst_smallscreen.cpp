// The window on a screen smaller than its design: a 1366 x 768 laptop scaled to 150 %.

#include "SimulatedWindow.h"
#include "window/shell/WindowGeometry.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

class TestSmallScreen : public QObject {
  Q_OBJECT

 public:
  // The screen is chosen before the application starts; it leaves 911 x 512 pixels.
  static void initMain() {
    const QString path = QDir::temp().filePath(QStringLiteral("lumivatra-small-screen.json"));
    QFile config(path);
    if (!config.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    config.write(R"({ "screens": [ { "name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                                      "logicalDpi": 144 } ] })");
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(path));
  }

 private slots:
  void initTestCase() {
    IsolateFromRealPorts();
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), Available);
  }

  // The content keeps its design size; the window fits the screen and its content
  // scrolls to every edge.
  void everyPartCanBeReached() {
    TSimulatedWindow rig("nivux");
    TMainForm &window = rig.window;
    window.show();
    QVERIFY(rig.connect());
    QCOMPARE(window.DesignHeight, WindowGeometry::DesignSize.height());
    QCOMPARE(window.Page->size(), WindowGeometry::PageRect.size());
    QVERIFY(window.width() <= Available.width() && window.height() <= Available.height());

    auto *scroller = qobject_cast<QScrollArea *>(window.centralWidget());
    QVERIFY(scroller);
    QScrollBar *down = scroller->verticalScrollBar();
    down->setValue(down->maximum());
    const QPoint pagesBottom = window.Page->mapTo(&window, QPoint(0, window.Page->height()));
    QVERIFY(pagesBottom.y() > 0 && pagesBottom.y() <= window.height());

    window.cbLogErrorsPos->setChecked(true);  // full width: the log column shows
    QVERIFY(window.width() <= Available.width());
    QScrollBar *across = scroller->horizontalScrollBar();
    across->setValue(across->maximum());
    const QPoint memoRight = window.Memo1->mapTo(&window, QPoint(window.Memo1->width(), 0));
    QVERIFY(memoRight.x() > 0 && memoRight.x() <= window.width());
  }

  // Collapsed to its header while searching, the window needs no scrolling down.
  void collapsedWindowFits() {
    TMainForm window;
    window.initTimer->stop();
    window.show();
    QCOMPARE(window.height(), window.pnl1Top->height() + window.pnl2Mid->height() + 15);
  }

 private:
  static constexpr QSize Available{911, 512};
};

QTEST_MAIN(TestSmallScreen)
#include "tst_smallscreen.moc"
