/*
 * Polls the window every 100 ms from a timer owned by it. Once an encoder has been identified for
 * a full second, or the time limit passes, it saves a PNG and ends the event loop with the
 * matching exit code.
 */
#include "window/shell/Screenshot.h"

#include "link/U380_BiSS_bidirectional.h"
#include "window/Main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>

namespace {

constexpr int PollMs = 100;
// After identification the readout runs a little longer, so the picture shows live values.
constexpr qint64 SettleMs = 1000;

}  // namespace

void SaveScreenshotWhenReady(TMainForm *window, const QString &file, int quitAfterMs) {
  auto *poll = new QTimer(window);
  QElapsedTimer sinceStart;
  sinceStart.start();
  QElapsedTimer sinceIdentified;
  QObject::connect(poll, &QTimer::timeout, window, [=]() mutable {
    // Identification is read from the window's state: the encoder is connected and the status
    // shows the text that ReportCommOk writes.
    const bool identified =
        window->EncoderConnected && window->lblStatus->text().startsWith(QLatin1String("Comm OK"));
    // Losing identification resets the settle clock, so the second must pass without a break. With
    // identification at 2300 ms, the picture comes at the first poll from 3300 ms.
    if (!identified)
      sinceIdentified.invalidate();
    else if (!sinceIdentified.isValid())
      sinceIdentified.start();
    const bool settled = sinceIdentified.isValid() && sinceIdentified.elapsed() >= SettleMs;
    if (!settled && sinceStart.elapsed() < quitAfterMs) return;

    poll->stop();
    if (!window->grab().save(file, "PNG")) {
      qWarning().noquote() << "Could not save the screenshot to" << file;
      QCoreApplication::exit(1);
      return;
    }
    qInfo().noquote() << "Screenshot saved to" << file;
    if (settled) return QCoreApplication::exit(0);
    const bool interfaceFound = InterfacePort != InvalidPortHandle;
    qWarning().noquote() << (interfaceFound ? "No encoder was identified within"
                                            : "No interface found within")
                         << quitAfterMs << "ms";
    QCoreApplication::exit(interfaceFound ? 2 : 3);
  });
  poll->start(PollMs);
}
