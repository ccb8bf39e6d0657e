#include "window/shell/Application.h"

#include "logic/Version.h"

#include <QApplication>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <unistd.h>
#include <csignal>
#endif

namespace {

#ifdef Q_OS_UNIX
// A signal handler may only write to a pipe; the event loop reads it and quits.
int QuitPipe[2] = {-1, -1};

void RequestQuit(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(QuitPipe[1], &byte, 1);
}

void QuitOnSignals() {
  if (::pipe(QuitPipe) != 0) return;
  auto *notifier = new QSocketNotifier(QuitPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] { QCoreApplication::quit(); });
  struct sigaction action {};
  action.sa_handler = RequestQuit;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}
#endif

}  // namespace

void SetUpApplication() {
  QApplication::setApplicationName(QStringLiteral("lumivatra"));
  QApplication::setApplicationVersion(QString::fromLatin1(kFileVersion));
  // The desktop matches the window with its installed entry and icon by this name.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
  // No display name: Qt would append it to every window caption.
#ifdef Q_OS_UNIX
  QuitOnSignals();
#endif
}
