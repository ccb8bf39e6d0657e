#pragma once

// The Fast and Detail recordings without a main loop: a position request (and, for
// Detail, the NivUX status read) at a fixed interval, and one line of the window's
// recording format per reading, for a front end that has no main loop of its own. A
// reading that brings no position writes no line; the time column shows the gap.

#include "logic/monitor/RecordingFormat.h"

#include <functional>

struct TLoopRecordingSteps {
  // Writes one line; false when the file failed (the recording ends).
  std::function<bool(const QString &line)> WriteLine;
  std::function<void(int ms)> Wait;
  // Told the milliseconds since the start after each reading; false stops the recording.
  std::function<bool(quint32 elapsedMs)> Progress;
};

struct TLoopRecording {
  enum TEnd {
    Finished,       // the duration has passed
    Stopped,        // Progress asked to stop
    WriteFailed,    // the file did not take a line
    InterfaceLost,  // the port is gone (CommErrorText)
  } End = Finished;
  quint32 Lines = 0;
  quint32 Missed = 0;  // readings without a position (or, for Detail, without a status)
  quint32 ElapsedMs = 0;
};

// The line of one reading, from the frame in EncoderPosition and, for Detail, a status
// read: nullopt when the reading brought no line.
std::optional<QString> RecordingLineOfReading(TRecordingMode mode, quint8 family, quint32 elapsedMs);

// Records mode (Fast or Detail) until durationMs has passed (the line of the first
// reading after it is the last; 0 records until Progress stops it), waiting intervalMs
// between readings.
TLoopRecording RecordLoop(TRecordingMode mode, quint8 family, quint32 durationMs, int intervalMs,
                          const TLoopRecordingSteps &steps);
