// The window on a screen smaller than its design: a 1366 x 768 laptop scaled to 150 %.

#include "SimulatedWindow.h"
#include "window/shell/WindowGeometry.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

class TestSmallScreen : public QObject {
  Q_OBJECT

 public:
  // The screen is chosen before the application starts; it leaves 911 x 512 pixels.
  static void initMain() { qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" LAPTOP_SCREEN); }

 private slots:
  void initTestCase() {
    IsolateFromRealPorts();
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), Available);
  }

  // The content keeps its design size and the window fits the screen: the header and
  // the position strip stay in view, the log column too, and only the pages scroll,
  // to every edge, with one row of tabs or two.
  void onlyThePagesScroll() {
    TSimulatedWindow rig("nivux");
    TMainForm &window = rig.window;
    window.show();
    QVERIFY(rig.connect());
    QCOMPARE(window.DesignHeight, WindowGeometry::DesignSize.height());
    QCOMPARE(window.Page->size(), WindowGeometry::PageRect.size());
    QVERIFY(window.width() <= Available.width() && window.height() <= Available.height());

    window.cbLogErrorsPos->setChecked(true);  // full width: the log column shows
    QVERIFY(window.width() <= Available.width());
    const QRect inView = window.rect();
    for (const QWidget *strip :
         QList<QWidget *>{window.pnl1Top, window.pnl2Mid, window.pnl1, window.lblPosUnit, window.pnlEncWarn,
                          window.pnlEncErr, window.Memo1}) {
      const QRect place(strip->mapTo(&window, QPoint()), strip->size());
      QVERIFY2(inView.contains(place.topLeft()) && place.right() <= window.width() - 1,
               qPrintable(strip->objectName()));
    }
    const QRect memo(window.Memo1->mapTo(&window, QPoint()), window.Memo1->size());
    QVERIFY(inView.contains(memo));

    for (const bool twoRows : {false, true}) {
      if (twoRows) window.FormKeyUp(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
      auto *scroller = window.Page->parentWidget()->parentWidget()->parentWidget();
      auto *area = qobject_cast<QScrollArea *>(scroller);
      QVERIFY(area);
      const int headerBottom = window.pnl1->mapTo(&window, QPoint(0, window.pnl1->height())).y();
      for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
        bar->setValue(bar->maximum());
      // The pages' far corner comes into view below the strips and left of the column.
      const QPoint corner = window.Page->mapTo(&window, QPoint(window.Page->width(), window.Page->height()));
      QVERIFY2(corner.y() > headerBottom && corner.y() <= area->mapTo(&window, QPoint(0, area->height())).y(),
               qPrintable(QString::number(corner.y())));
      QVERIFY(corner.x() <= memo.left());
      // The strips have not moved.
      QCOMPARE(window.pnl1->mapTo(&window, QPoint(0, window.pnl1->height())).y(), headerBottom);
    }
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
