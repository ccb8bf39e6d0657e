/*
 * Builds one recording line per position reading and runs the reading loop that writes those
 * lines. RecordLoop requests a position and stamps it with the stopwatch. It then asks
 * RecordingLineOfReading for the line, which comes from the shared EncoderPosition frame plus, in
 * Detail mode, a NivUX status read. The line goes to WriteLine, then Progress is called, then
 * Wait. The loop ends when the duration passes, the interface is lost, a write fails or Progress
 * refuses.
 */
#include "operations/monitor/LoopRecordingOperations.h"

#include "link/U380_BiSS_bidirectional.h"
#include "logic/TextHelpers.h"
#include "logic/monitor/PositionReadout.h"
#include "operations/monitor/StatusOperations.h"

#include <QElapsedTimer>

std::optional<QString> RecordingLineOfReading(TRecordingMode mode, quint8 family, quint32 elapsedMs) {
  const TEncoderPosition &frame = EncoderPosition;
  // A failed exchange or a timeout brings no line, and RecordLoop counts the reading as missed.
  if (frame.ErrComm != TransactOk || frame.ErrTimeout) return std::nullopt;
  // Without multiturn bits the readout leaves the multiturn field empty.
  const TRecordedPosition position{elapsedMs, frame.RxData,
                                   MultiturnBits > 0 ? QString::number(frame.MT_value) : QString(),
                                   QString::number(frame.ST_value), PositionErrorText(frame, false, 0, 0)};
  // Any mode other than Detail needs no exchange beyond the position request already made.
  if (mode != TRecordingMode::Detail) return FastLine(position);
  TNivUXStatusRead status;
  if (!ReadNivUXStatus(family, false, status)) return std::nullopt;
  return DetailLine(position, {.Status = ToBinaryText(16, status.Word),
                               .Supply = {},
                               .Signal = QString::number(status.SignalLevel),
                               .Temperature = QString::number(status.Temperature)});
}

TLoopRecording RecordLoop(TRecordingMode mode, quint8 family, quint32 durationMs, int intervalMs,
                          const TLoopRecordingSteps &steps) {
  TLoopRecording recording;
  QElapsedTimer stopwatch;
  stopwatch.start();
  for (;;) {
    RequestPosition();
    // Error codes ordered below TransactTimeout end the recording as InterfaceLost before the
    // reading is stamped or counted.
    if (EncoderPosition.ErrComm < TransactTimeout) {
      recording.End = TLoopRecording::InterfaceLost;
      break;
    }
    recording.ElapsedMs = quint32(stopwatch.elapsed());
    if (const std::optional<QString> line = RecordingLineOfReading(mode, family, recording.ElapsedMs)) {
      if (!steps.WriteLine(*line)) {
        recording.End = TLoopRecording::WriteFailed;
        break;
      }
      ++recording.Lines;
    } else {
      ++recording.Missed;
    }
    // The check follows the write, so the first reading past the duration still gets its line.
    // With 1000 ms and readings at 990 and 1010, both are written and End stays Finished.
    if (durationMs > 0 && recording.ElapsedMs > durationMs) break;
    if (steps.Progress && !steps.Progress(recording.ElapsedMs)) {
      recording.End = TLoopRecording::Stopped;
      break;
    }
    steps.Wait(intervalMs);
  }
  return recording;
}
