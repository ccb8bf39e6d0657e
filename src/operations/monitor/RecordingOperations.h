#pragma once

// The super-fast recording's exchanges without a window: position requests back to
// back for a fixed time, each handed over as soon as it has arrived.

#include "link/U380_BiSS_bidirectional.h"

#include <functional>

// Called after each position request with EncoderPosition holding its result and the
// stopwatch milliseconds since the start; false stops the run after this sample.
using TPositionSampled = std::function<bool(double elapsedMs)>;

struct TSuperFastRun {
  quint32 Samples = 0;
  double ElapsedMs = 0;  // the stopwatch at the end
};

// Requests positions until durationMs has passed, an exchange failed, the encoder
// did not answer, or sampled returned false; the failing sample is handed over too.
// No register reads and no waiting besides the exchanges: the rate is the link's.
TSuperFastRun RecordPositionsSuperFast(double durationMs, const TPositionSampled &sampled);
