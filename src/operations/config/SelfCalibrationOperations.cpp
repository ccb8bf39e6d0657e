/*
 * Drives the encoder's self-calibration over the register link. StartSelfCalibration writes
 * whichever parameters are given, keeps the two low status bits as the procedure counter, then
 * sends the key and the start command without relying on the command's reply.
 * WaitForSelfCalibration polls the status until the encoder answers again or the limit runs out,
 * and RunSelfCalibration chains the family check, the parsing of the texts, the start and the
 * wait. ReadSelfCalibration serves the live display, from one banked read or from the status
 * register and then bank 0.
 */
#include "operations/config/SelfCalibrationOperations.h"

#include "link/EncoderCommands.h"

#include <QThread>

namespace {

// The poll interval, and also the pause taken before the port is purged.
constexpr quint32 PollMs = 100;
// The banked status word is followed by the results: 12 registers in all.
constexpr quint8 BankedReadLength = 12;
constexpr quint8 LayoutABank = 0;

// A parameter is written only when both its place and its value exist; a missing one counts as
// done, so a family without the field, or a start without the value, still succeeds.
bool WriteParameter(const std::optional<TBankField> &place, const std::optional<quint64> &value) {
  if (!place || !value) return true;
  return SelectBank(place->Bank) && WriteValue(*value, place->Span.Address, place->Span.Width);
}

// After a failed read the encoder may still send bytes; waiting one interval and purging keeps
// them from being taken as the reply to the next request.
void DiscardPending() {
  QThread::msleep(PollMs);
  PurgePort(InterfacePort);
}

}  // namespace

bool ReadSelfCalStatus(const TSelfCalStatusPlace &place, quint32 &raw) {
  if (!ReadRegisters(place.Address, place.Length)) return false;
  raw = BufferValue(0, place.Length);
  return true;
}

bool StartSelfCalibration(const TSelfCalStatusPlace &statusPlace, const TSelfCalParameterPlaces &places,
                          const TSelfCalStart &start, quint8 &counterStart) {
  if (!WriteParameter(places.Arc, start.Arc) || !WriteParameter(places.Timeout, start.Timeout)) return false;
  if (statusPlace.Bank && !SelectBank(*statusPlace.Bank)) return false;
  quint32 raw = 0;
  if (!ReadSelfCalStatus(statusPlace, raw)) return false;
  // The counter is the two low bits of the status: a raw value of 0x1E gives a counterStart of 2.
  counterStart = quint8(raw & 0x03);
  if (!WriteRegister(KeyRegister, CommandKey)) return false;
  // The encoder may fall silent before it confirms the command: not a failure.
  WriteRegister(CommandRegister, EncoderCommand::StartSelfCalibration);
  // Clears whatever error the unanswered command left, so a true return carries no error text.
  CommErrorText.clear();
  return true;
}

bool WaitForSelfCalibration(const TSelfCalStatusPlace &place, quint32 limitMs,
                            const TSelfCalWaitSteps &steps) {
  const quint32 startMs = steps.TickMs();
  bool answered = false;
  // Being a do-while, it reads the status at least once, even when limitMs is 0.
  do {
    steps.Progress(startMs, steps.TickMs());
    quint32 raw = 0;
    answered = ReadSelfCalStatus(place, raw);
    steps.Wait(PollMs);
  } while (!answered && SelfCalWithinLimit(startMs, steps.TickMs(), limitMs));
  // Does what DiscardPending does, but pauses through the front end's Wait.
  steps.Wait(PollMs);
  PurgePort(InterfacePort);
  return answered;
}

TSelfCalRun RunSelfCalibration(quint8 family, const TEncoderSignature &signature, const QString &arcText,
                               const QString &timeoutText, const TSelfCalRunSteps &steps) {
  TSelfCalRun run;
  const std::optional<TSelfCalStatusPlace> statusPlace = SelfCalStatusPlace(family);
  // A family with no status place or no configuration layout keeps the default NotSupported, with
  // nothing written.
  if (!statusPlace || !ConfigLayoutOf(family)) return run;
  const TSelfCalParameterPlaces places = SelfCalParameterPlaces(family, signature);
  run.Start = ParseSelfCalStart(places, arcText, timeoutText);
  if (!run.Start.Error.isEmpty()) {
    run.End = TSelfCalRunEnd::Refused;
    run.Refusal = run.Start.Error;
    return run;
  }
  if (steps.Starting) steps.Starting(run.Start);
  if (!StartSelfCalibration(*statusPlace, places, run.Start, run.CounterStart)) {
    run.End = TSelfCalRunEnd::StartFailed;
    return run;
  }
  if (steps.Started) steps.Started(run.CounterStart);
  run.End = WaitForSelfCalibration(*statusPlace, run.Start.LimitMs, steps.Wait) ? TSelfCalRunEnd::Answered
                                                                                : TSelfCalRunEnd::Silent;
  return run;
}

TSelfCalReadOutcome ReadSelfCalibration(const TSelfCalStatusPlace &place, bool withResults,
                                        TSelfCalReading &reading) {
  reading = {};
  if (place.Bank) {
    // A failed select shows in the read that follows.
    SelectBank(*place.Bank);
    // A banked read always takes 12 registers, so the status and the results arrive in one
    // exchange.
    if (!ReadRegisters(place.Address, BankedReadLength)) {
      DiscardPending();
      return TSelfCalReadOutcome::Busy;
    }
    reading.Raw = BufferValue(0, place.Length);
    if (withResults) reading.Results = DecodeSelfCalResults(RegisterBuffer, SelfCalResultsOffsetB);
    return TSelfCalReadOutcome::Read;
  }

  if (!ReadSelfCalStatus(place, reading.Raw)) {
    DiscardPending();
    return TSelfCalReadOutcome::Busy;
  }
  if (!withResults) return TSelfCalReadOutcome::Read;
  // Another tool may have left any bank selected.
  if (!SelectBank(LayoutABank) || !ReadRegisters(SelfCalResultsSpanA.Address, SelfCalResultsSpanA.Width))
    return TSelfCalReadOutcome::Failed;
  reading.Results = DecodeSelfCalResults(RegisterBuffer, 0);
  return TSelfCalReadOutcome::Read;
}
