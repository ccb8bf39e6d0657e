/*
 * Draws the progress bar and turns Ctrl+C into a stop request that commands poll. The signal
 * handler only sets an atomic flag, which show and StopRequested read; show redraws one line on
 * the err device and finish clears it.
 */
#include "cli/Progress.h"

#include <QIODevice>

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> Interrupted{false};

void RequestStop(int) {
  Interrupted = true;
  // The next Ctrl+C ends the program, should a step never come.
  std::signal(SIGINT, SIG_DFL);
}

constexpr int BarWidth = 30;

}  // namespace

void TProgress::CatchInterrupt() { std::signal(SIGINT, RequestStop); }

bool TProgress::StopRequested() { return Interrupted; }

bool TProgress::show(const QString &what, qint64 done, qint64 total) {
  if (Bar_) {
    // The carriage return and erase-line sequence draw the new bar over the old one.
    QString line = QStringLiteral("\r\x1b[K");
    if (total > 0) {
      // Example: 5 of 20 done with a width of 30 gives 150 / 20 = 7 hashes and 25%; qBound keeps a
      // done larger than total inside the bar.
      const qint64 filled = qBound<qint64>(0, done * BarWidth / total, qint64(BarWidth));
      line += QLatin1Char('[') + QString(filled, QLatin1Char('#')) +
              QString(BarWidth - filled, QLatin1Char('.')) +
              QStringLiteral("] %1% ").arg(qBound<qint64>(0, done * 100 / total, qint64(100)), 3);
    }
    Err_.write((line + what).toUtf8());
    Shown_ = true;
  }
  return !StopRequested();
}

void TProgress::finish() {
  if (!Shown_) return;
  Err_.write("\r\x1b[K");
  Shown_ = false;
}
