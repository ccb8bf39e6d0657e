// The window's own helpers: waiting with the event loop alive and the clipboard.

#include "window/shell/Orodja.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <QtTest>

class TestOrodja : public QObject {
  Q_OBJECT

 private slots:
  void waitMsKeepsEventsFlowing() {
    bool fired = false;
    QTimer::singleShot(0, this, [&fired] { fired = true; });
    WaitMs(0);
    QVERIFY(fired);

    // Returns after the time, not at the first event.
    fired = false;
    QTimer::singleShot(1, this, [&fired] { fired = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    WaitMs(50);
    QVERIFY(fired);
    QVERIFY(elapsed.elapsed() >= 50);
  }

  void waitMsEndsWhenTheApplicationQuits() {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QElapsedTimer elapsed;
    elapsed.start();
    WaitMs(60000);
    QVERIFY(elapsed.elapsed() < 30000);
  }

  void copyToClipboard() {
    CopyToClipboard(QStringLiteral("air gap 0.5"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("air gap 0.5"));
  }
};

QTEST_MAIN(TestOrodja)
#include "tst_orodja.moc"
