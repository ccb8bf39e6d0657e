/*
 * Two window helpers: a wait that keeps events flowing, and a clipboard copy that works only under
 * a GUI application.
 */
#include "app/Orodja.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

void WaitMs(quint32 ms) {
  QElapsedTimer elapsed;
  elapsed.start();
  QCoreApplication::processEvents();
  if (QCoreApplication::instance() == nullptr) {
    QThread::msleep(ms);
    return;
  }
  // Time spent in the first processEvents counts toward ms: with ms 50 and 20 spent there, the
  // nested loop waits 30.
  const qint64 remaining = qint64(ms) - elapsed.elapsed();
  if (remaining <= 0 || QCoreApplication::closingDown()) return;
  // The nested loop sleeps until events come; quitting the application ends it early.
  QEventLoop loop;
  QTimer::singleShot(int(remaining), &loop, &QEventLoop::quit);
  loop.exec();
}

void CopyToClipboard(const QString &text) {
  // Without a QGuiApplication there is no clipboard, so the text is dropped.
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) return;
  QClipboard *clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}
