// The test tools read positions the way the main loop does, one tick at a time, so
// the displays stay live while they measure.

#include "link/U380_BiSS_bidirectional.h"
#include "window/Main.h"

bool TMainForm::ReadPositionByLoopTick() {
  // Inside a tick that waits (a click while the encoder check waits), a tick of its own
  // would not run: what the outer one holds is not yet a reading.
  if (LoopTickRunning) return false;
  LoopTimerTimer();
  // A tick that ends with the encoder disconnected or on its error path read no frame;
  // a TIMEOUT answer is a reply without a position.
  return EncoderConnected && EncoderPosition.ErrComm == TransactOk && !EncoderPosition.ErrTimeout;
}
