/*
 * Window helpers for waiting while events are processed, clipboard text, noticing a quit request
 * and rendering controls to images. WaitMs and ApplicationTerminating let long loops keep the
 * window responsive and stop once quitting starts. RenderedControl feeds ImageFileOf, which
 * PngOfControl uses after reducing the colours to 16 bits.
 */
#include "window/shell/Orodja.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

void WaitMs(quint32 ms) {
  QElapsedTimer elapsed;
  elapsed.start();
  // Events are processed once first, so even a wait of 0 handles pending events; without an
  // application object the call only sleeps.
  QCoreApplication::processEvents();
  if (QCoreApplication::instance() == nullptr) {
    QThread::msleep(ms);
    return;
  }
  const qint64 remaining = qint64(ms) - elapsed.elapsed();
  // Time spent in that first processing counts toward the wait: for 100 ms with 30 already gone,
  // it waits 70 more.
  if (remaining <= 0 || QCoreApplication::closingDown()) return;
  // The nested loop sleeps until events come; quitting the application ends it early.
  QEventLoop loop;
  QTimer::singleShot(int(remaining), &loop, &QEventLoop::quit);
  loop.exec();
}

void CopyToClipboard(const QString &text) {
  // Without a GUI application there is no clipboard, so the call does nothing.
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) return;
  QClipboard *clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

namespace {

// Notes the application's quit request, which reaches the application object as an
// event while the window's own handlers may still be running.
class TQuitWatch : public QObject {
 public:
  using QObject::QObject;
  bool Quitting = false;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) Quitting = true;
    return false;
  }
};

}  // namespace

bool ApplicationTerminating() {
  QCoreApplication *application = QCoreApplication::instance();
  if (application == nullptr) return false;
  if (QCoreApplication::closingDown()) return true;
  // The watch is a child of the application, and the QPointer empties if it is deleted, so a later
  // application gets a fresh watch.
  static QPointer<TQuitWatch> watch;
  if (!watch) {
    watch = new TQuitWatch(application);
    application->installEventFilter(watch);
  }
  return watch->Quitting;
}

QImage RenderedControl(QWidget *control) {
  QImage picture(control->size(), QImage::Format_RGB32);
  // White shows wherever the control paints nothing.
  picture.fill(Qt::white);
  control->render(&picture);
  return picture;
}

QByteArray ImageFileOf(const QImage &image, const char *format, QString *error) {
  QBuffer encoded;
  encoded.open(QIODevice::WriteOnly);
  QImageWriter writer(&encoded, format);
  if (writer.write(image)) return encoded.data();
  *error = writer.errorString();
  return {};
}

QByteArray PngOfControl(QWidget *control, QString *error) {
  return ImageFileOf(RenderedControl(control).convertToFormat(QImage::Format_RGB555), "png", error);
}
