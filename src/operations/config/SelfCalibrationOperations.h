#pragma once

// The self-calibration without a window: the start (parameters, counter, command), the
// wait while the encoder answers nothing, and the status read of the live display. The
// Calibration page shows what these return; a production command line calls the same
// functions. Failures are worded into CommErrorText.

#include "logic/config/ConfigRegisters.h"
#include "logic/config/SelfCalibration.h"

#include <functional>

// Reads the raw status where the family keeps it (for the banked word, of the bank
// selected now); false when the encoder did not answer.
bool ReadSelfCalStatus(const TSelfCalStatusPlace &place, quint32 &raw);

// Writes the parameters present in start where places puts them, reads the counter
// into counterStart, and sends the key and the start command; the command's own reply
// is not waited for, as the encoder falls silent with it. False, with the procedure
// not started, at a failed exchange before the command.
bool StartSelfCalibration(const TSelfCalStatusPlace &statusPlace, const TSelfCalParameterPlaces &places,
                          const TSelfCalStart &start, quint8 &counterStart);

// What the wait borrows from its front end.
struct TSelfCalWaitSteps {
  std::function<quint32()> TickMs;       // a millisecond tick count, which may wrap
  std::function<void(quint32 ms)> Wait;  // a pause with the front end alive
  std::function<void(quint32 startMs, quint32 nowMs)> Progress;
};

// Polls the status every 100 ms until the encoder answers again or limitMs have passed
// since the wait began; then pauses 100 ms and discards what the interface still
// sends. True when the encoder answered.
bool WaitForSelfCalibration(const TSelfCalStatusPlace &place, quint32 limitMs,
                            const TSelfCalWaitSteps &steps);

// The whole start as every front end runs it: the family served, the parameters'
// texts checked before anything is written, the start, and the wait.
struct TSelfCalRunSteps {
  // The parameters are good; told before the first write.
  std::function<void(const TSelfCalStart &start)> Starting;
  // The command went out; the wait begins. counterStart is the procedure counter before it.
  std::function<void(quint8 counterStart)> Started;
  TSelfCalWaitSteps Wait;
};

enum class TSelfCalRunEnd {
  NotSupported,  // the family has no self-calibration the program knows; nothing written
  Refused,       // a parameter's text failed its check (Refusal); nothing written
  StartFailed,   // an exchange before the command failed (CommErrorText)
  Silent,        // the encoder did not answer again within the limit
  Answered,      // the encoder answers again: the procedure has ended
};

struct TSelfCalRun {
  TSelfCalRunEnd End = TSelfCalRunEnd::NotSupported;
  QString Refusal;
  TSelfCalStart Start;
  quint8 CounterStart = 0;
};

TSelfCalRun RunSelfCalibration(quint8 family, const TEncoderSignature &signature, const QString &arcText,
                               const QString &timeoutText, const TSelfCalRunSteps &steps);

// One reading of the live display: the raw status and, where the encoder reports them,
// the results.
struct TSelfCalReading {
  quint32 Raw = 0;
  std::optional<TSelfCalResults> Results;
};
enum class TSelfCalReadOutcome {
  Read,
  Busy,    // the status read failed: the encoder is busy; 100 ms later the port was purged
  Failed,  // the results could not be read
};
// Family 3 reads bank 4 (status and results in one read); layout A reads its status
// register and then the results from bank 0, which it selects first.
TSelfCalReadOutcome ReadSelfCalibration(const TSelfCalStatusPlace &place, bool withResults,
                                        TSelfCalReading &reading);
