#include "operations/monitor/RecordingOperations.h"

#include <QElapsedTimer>

namespace {

double Milliseconds(const QElapsedTimer &stopwatch) {
  return static_cast<double>(stopwatch.nsecsElapsed()) / 1e6;
}

}  // namespace

TSuperFastRun RecordPositionsSuperFast(double durationMs, const TPositionSampled &sampled) {
  TSuperFastRun run;
  QElapsedTimer stopwatch;
  stopwatch.start();
  bool more = true;
  while (more) {
    RequestPosition();
    ++run.Samples;
    const bool failed = EncoderPosition.ErrComm != TransactOk || EncoderPosition.ErrTimeout;
    // One reading of the clock per sample: the sample's time decides whether another follows.
    const double elapsedMs = Milliseconds(stopwatch);
    more = sampled(elapsedMs) && !failed && elapsedMs <= durationMs;
  }
  run.ElapsedMs = Milliseconds(stopwatch);
  return run;
}
