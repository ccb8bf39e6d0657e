// position, status and record: what the position strip, the status pages and the
// "Test" page's recordings show, without a main loop.

#include "cli/CommandSupport.h"
#include "cli/Handlers.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "link/U380_BiSS_bidirectional.h"
#include "logic/TextHelpers.h"
#include "logic/monitor/AirGap.h"
#include "logic/monitor/PositionReadout.h"
#include "logic/monitor/RecordingFile.h"
#include "logic/monitor/StatusBits.h"
#include "logic/tools/EncoderData.h"
#include "operations/monitor/LoopRecordingOperations.h"
#include "operations/monitor/RecordingOperations.h"
#include "operations/monitor/StatusOperations.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

namespace {

constexpr int DefaultIntervalMs = 50;
constexpr int DefaultRecordingSeconds = 20;

bool HasNivUXStatus(quint8 family) { return IsNivUXFamily(family) || family == FamilyZT; }

QString BitText(bool set) { return set ? QStringLiteral("set") : QStringLiteral("clear"); }

// One reading as a record; false when it brought no frame.
bool PrintReading(TCommandRun &run, int index, const TPositionUnit &unit) {
  // Reads the shared EncoderPosition, not an argument, so it shows whatever the last request left
  // there. RunPosition calls RequestPosition just before this.
  const TEncoderPosition &frame = EncoderPosition;
  TRecord record(QStringLiteral("position"));
  record.add(QStringLiteral("reading"), index);
  // Only a communication error or an encoder timeout counts as "no frame". A wrong CRC and a set
  // error or warning bit still make a frame and are only reported.
  if (frame.ErrComm != TransactOk || frame.ErrTimeout) {
    const QString problem =
        frame.ErrComm != TransactOk ? CommErrorText.trimmed() : QStringLiteral("encoder timeout");
    run.Out.print(record.add(QStringLiteral("frame"), false)
                      .add(QStringLiteral("problem"), problem)
                      .text(QStringLiteral("%1: no position (%2)").arg(index).arg(problem)));
    return false;
  }
  // With MultiturnBits at zero, the multiturn value is left out of the count and "mt" is written
  // as null.
  const bool multiturn = MultiturnBits > 0;
  const double counts =
      PositionInCounts(multiturn ? frame.MT_value : 0, frame.ST_value, CountsPerRevolution(SingleturnBits));
  const double position = counts * unit.PerCount;
  // With no unit, "position" is null in the record and the text line has no unit part.
  const QString shown = unit.Unit.isEmpty() ? QString() : PositionUnitText(position, unit.Unit);
  record.add(QStringLiteral("frame"), true)
      .add(QStringLiteral("mt"), multiturn ? QJsonValue(frame.MT_value) : QJsonValue())
      .add(QStringLiteral("st"), double(frame.ST_value))
      .add(QStringLiteral("position"), unit.Unit.isEmpty() ? QJsonValue() : QJsonValue(position))
      .add(QStringLiteral("unit"), unit.Unit)
      .add(QStringLiteral("crc-ok"), !frame.ErrCRC)
      .add(QStringLiteral("error-bit"), frame.ErrBit)
      .add(QStringLiteral("warning-bit"), frame.WarnBit)
      .add(QStringLiteral("rx"), frame.RxData);
  // For reading 3 on a multiturn encoder with no unit, the line comes out as "3: MT 2  ST 1024
  // CRC ok  error clear  warning clear".
  QString line = QStringLiteral("%1: ").arg(index);
  if (multiturn) line += QStringLiteral("MT %1  ").arg(frame.MT_value);
  line += QStringLiteral("ST %1  ").arg(frame.ST_value);
  if (!shown.isEmpty()) line += shown + QStringLiteral("  ");
  line += QStringLiteral("CRC %1  error %2  warning %3")
              .arg(frame.ErrCRC ? QStringLiteral("wrong") : QStringLiteral("ok"), BitText(frame.ErrBit),
                   BitText(frame.WarnBit));
  run.Out.print(record.text(line));
  return true;
}

// Lamps as {"name", "state"} pairs and as text lines.
template <class Lamp, std::size_t Count>
void AddLamps(TRecord &record, QString &text, const QString &key,
              const std::array<std::optional<TLamp>, Count> &shown, QString (*caption)(Lamp)) {
  // Empty slots are skipped. The array index is cast to Lamp for the caption, so slot i of shown
  // must belong to lamp value i.
  QJsonArray lamps;
  for (std::size_t i = 0; i < Count; ++i) {
    if (!shown[i]) continue;
    const QString name = caption(Lamp(i));
    const QString state = LampWord(*shown[i]);
    lamps.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("state"), state}});
    text += QStringLiteral("  %1: %2\n").arg(name, state);
  }
  record.add(key, lamps);
}

// Marks every lamp of a fixed array as present, so AddLamps lists all of them. The NivUX view
// passes its own optional array, which may leave some slots empty.
template <std::size_t Count>
std::array<std::optional<TLamp>, Count> Present(const std::array<TLamp, Count> &lamps) {
  std::array<std::optional<TLamp>, Count> present;
  std::copy(lamps.begin(), lamps.end(), present.begin());
  return present;
}

// Reads the NivUX status, persistent when asked, and prints one "nivux-status" record. A failed
// read ends with Failed and the interface's error text, and nothing else is printed.
TExit PrintNivUXStatus(TCommandRun &run, bool persistent) {
  const TConnectedEncoder &encoder = run.encoder();
  TNivUXStatusRead read;
  if (!ReadNivUXStatus(encoder.Family, persistent, read))
    return run.Out.fail(TExit::Failed, QStringLiteral("The status could not be read: ") + CommErrorText);
  // The air gap is derived from the converted signal level and the K and N coefficients in the
  // encoder's derived data.
  const double airGap = NivUXAirGap(SignalLevelFromRegister(read.SignalLevel), encoder.Derived.AirGap.K,
                                    encoder.Derived.AirGap.N);
  const NivUXStatusView view = DecodeNivUXStatus(encoder.Family, read.Word);
  TRecord record(QStringLiteral("nivux-status"));
  record.add(QStringLiteral("word"), ToBinaryText(16, read.Word))
      .add(QStringLiteral("persistent"), persistent)
      .add(QStringLiteral("temperature"), read.Temperature)
      .add(QStringLiteral("signal-level"), double(read.SignalLevel))
      .add(QStringLiteral("velocity"), double(read.Velocity))
      .add(QStringLiteral("air-gap-um"), airGap)
      .add(QStringLiteral("messages"), JsonTexts(view.logLines));
  // Each .arg fills the lowest markers still open: %1 and %2 first, then %3, then %4, then %5 and
  // %6 together.
  QString text =
      QStringLiteral("Status word: %1%2\nTemperature: %3\nSignal level: %4\nVelocity: %5\n%6\n")
          .arg(ToBinaryText(16, read.Word), persistent ? QStringLiteral(" (persistent)") : QString())
          .arg(read.Temperature)
          .arg(read.SignalLevel)
          .arg(FormatNumber(read.Velocity, 4, 0), NivUXAirGapText(airGap));
  for (const QString &message : view.logLines) text += message + u'\n';
  text += QStringLiteral("Indicators:\n");
  AddLamps(record, text, QStringLiteral("indicators"), view.lamps, NivUXLampCaption);
  run.Out.print(record.text(text));
  return TExit::Done;
}

// Reads the Dravo status. Temperature and velocity arrive in tenths, so 253 becomes 25.3. The air
// gap depends on the magnet type taken from the part number.
TExit PrintDravoStatus(TCommandRun &run) {
  TDravoStatusRead read;
  if (!ReadDravoStatus(read))
    return run.Out.fail(TExit::Failed, QStringLiteral("The status could not be read: ") + CommErrorText);
  const QString magnet = DravoMagnetType(run.encoder().Signature.KVT_PartNumber);
  const double airGap = DravoAirGap(DravoSignalMeasure(read.SignalLevel), magnet);
  const double temperature = read.TemperatureTenths / 10.0;
  const double velocity = read.VelocityTenths / 10.0;
  TRecord record(QStringLiteral("dravo-status"));
  record.add(QStringLiteral("word"), ToBinaryText(16, read.Status))
      .add(QStringLiteral("temperature"), temperature)
      .add(QStringLiteral("velocity"), velocity)
      .add(QStringLiteral("signal-level"), read.SignalLevel)
      .add(QStringLiteral("bbm"), read.Bbm)
      .add(QStringLiteral("air-gap-mm"), std::isnan(airGap) ? QJsonValue() : QJsonValue(airGap));
  QString text =
      QStringLiteral(
          "Status word: %1\nTemperature: %2 °C\nVelocity: %3 Hz\nSignal level: %4\n"
          "BBM status: %5\n%6\nIndicators:\n")
          .arg(ToBinaryText(16, read.Status), FormatNumber(temperature, 4, 1), FormatNumber(velocity, 4, 1))
          .arg(read.SignalLevel)
          .arg(read.Bbm)
          .arg(DravoAirGapText(airGap, magnet));
  // Two lamp groups: one decoded from the status word and one from the battery-buffered counter
  // word, each under its own key.
  AddLamps(record, text, QStringLiteral("indicators"), Present(DravoStatusLamps(read.Status)),
           DravoLampCaption);
  text += QStringLiteral("Battery-buffered counter:\n");
  AddLamps(record, text, QStringLiteral("bbm-indicators"), Present(BbmLamps(read.Bbm)), BbmLampCaption);
  run.Out.print(record.text(text));
  return TExit::Done;
}

// Records for a fixed time. The callback writes one line per sample and returns true only while
// the write succeeded and Progress.show returned true.
TExit RecordSuperFast(TCommandRun &run, TRecordingFile &file, int seconds) {
  bool written = true;
  // The locale's decimal point is taken once, not for every sample.
  const QByteArray decimalPoint = LocaleDecimalPoint();
  const TSuperFastRun recording = RecordPositionsSuperFast(seconds * 1000.0, [&](double elapsedMs) {
    written = file.writeEncodedLine(SuperFastLine(elapsedMs, EncoderPosition, MultiturnBits,
                                                  SuperFastErrorText(EncoderPosition), decimalPoint));
    const bool more =
        run.Progress.show(QStringLiteral("Recording %1 s").arg(FormatNumber(elapsedMs / 1000, 8, 1)),
                          qint64(elapsedMs), seconds * 1000);
    return written && more;
  });
  run.Progress.finish();
  // close() comes first in the expression so it runs even after a failed write, and a failed close
  // also counts as a failed write.
  written = file.close() && written;
  // The error text is taken after closing, so it covers either the last failed write or the close.
  const QString error = file.errorString();
  if (!written)
    return run.Out.fail(TExit::FileProblem, QStringLiteral("Writing %1 failed: %2").arg(file.path(), error));
  // The summary is printed only once the file is complete. The checks below can still end with
  // Failed, and the file is kept.
  run.Out.print(
      TRecord(QStringLiteral("recording"))
          .add(QStringLiteral("file"), file.path())
          .add(QStringLiteral("samples"), double(recording.Samples))
          .add(QStringLiteral("elapsed-ms"), recording.ElapsedMs)
          .add(QStringLiteral("frame-rate-hz"), double(FrameRateHz(recording.Samples, recording.ElapsedMs)))
          .text(SuperFastFinishedText(recording.Samples, recording.ElapsedMs)));
  // EncoderPosition still holds the last frame of the run, so a communication error or timeout
  // there means the recording stopped before its time.
  if (EncoderPosition.ErrComm != TransactOk || EncoderPosition.ErrTimeout)
    return run.Out.fail(TExit::Failed,
                        QStringLiteral("The recording ended early: ") + SuperFastErrorText(EncoderPosition));
  if (TProgress::StopRequested())
    return run.Out.fail(TExit::Failed, QStringLiteral("Stopped before its time."));
  return TExit::Done;
}

// Fast and detail recording. The steps hand RecordLoop its line writer, its wait between readings
// and its progress report, and the interval comes from --interval, 50 ms by default.
TExit RecordLoopMode(TCommandRun &run, TRecordingFile &file, TRecordingMode mode, int seconds) {
  const int interval = int(run.Call.number(QStringLiteral("--interval"), DefaultIntervalMs));
  const TLoopRecordingSteps steps{.WriteLine = [&file](const QString &line) { return file.writeLine(line); },
                                  .Wait = [](int ms) { QThread::msleep(ms); },
                                  .Progress =
                                      [&run, seconds](quint32 elapsedMs) {
                                        return run.Progress.show(ElapsedSecondsText(elapsedMs, 2), elapsedMs,
                                                                 seconds * 1000);
                                      }};
  const TLoopRecording recording =
      RecordLoop(mode, run.encoder().Family, quint32(seconds) * 1000, interval, steps);
  run.Progress.finish();
  // The file keeps the last lines until it closes: a failed close lost them.
  const bool closed = file.close();
  const QString error = file.errorString();
  // The summary is printed before the outcome is judged, so the line and missed counts are shown
  // even when the command then fails.
  run.Out.print(TRecord(QStringLiteral("recording"))
                    .add(QStringLiteral("file"), file.path())
                    .add(QStringLiteral("lines"), double(recording.Lines))
                    .add(QStringLiteral("missed"), double(recording.Missed))
                    .add(QStringLiteral("elapsed-ms"), double(recording.ElapsedMs))
                    .text(QStringLiteral("%1 lines in %2; %3 readings without a position")
                              .arg(recording.Lines)
                              .arg(ElapsedSecondsText(recording.ElapsedMs, 2))
                              .arg(recording.Missed)));
  // A failed close is reported here only when the loop did not already fail writing. That case is
  // reported once, by WriteFailed below.
  if (!closed && recording.End != TLoopRecording::WriteFailed)
    return run.Out.fail(TExit::FileProblem, QStringLiteral("Writing %1 failed: %2").arg(file.path(), error));
  switch (recording.End) {
    case TLoopRecording::Finished:
      return TExit::Done;
    case TLoopRecording::Stopped:
      // Without a duration, Ctrl+C is the recording's end.
      return seconds == 0 ? TExit::Done
                          : run.Out.fail(TExit::Failed, QStringLiteral("Stopped before its time."));
    case TLoopRecording::WriteFailed:
      return run.Out.fail(TExit::FileProblem,
                          QStringLiteral("Writing %1 failed: %2").arg(file.path(), error));
    case TLoopRecording::InterfaceLost:
      return run.Out.fail(TExit::Failed, QStringLiteral("The interface was lost: ") + CommErrorText);
  }
  // Reached only for an End value outside the listed cases.
  return TExit::Failed;
}

}  // namespace

// Takes --count readings, waiting --interval only between them, not before the first. For example,
// --count 5 with two timeouts prints five records and then fails with "2 of 5 readings brought no
// position."
TExit RunPosition(TCommandRun &run) {
  const int count = int(run.Call.number(QStringLiteral("--count"), 1));
  const int interval = int(run.Call.number(QStringLiteral("--interval"), DefaultIntervalMs));
  const TConnectedEncoder &encoder = run.encoder();
  const TPositionUnit unit = PositionUnitOf(encoder.Family, encoder.Signature.KVT_PartNumber, SingleturnBits);
  int missing = 0;
  for (int index = 1; index <= count; ++index) {
    if (index > 1) QThread::msleep(interval);
    // The stop request is checked before each request, so Ctrl+C ends the command with Failed,
    // after the readings already printed.
    if (TProgress::StopRequested()) return run.Out.fail(TExit::Failed, QStringLiteral("Stopped."));
    // Cleared so that an earlier reading's error text is not shown with this one.
    CommErrorText.clear();
    RequestPosition();
    if (!PrintReading(run, index, unit)) ++missing;
    // Error codes ordered below TransactTimeout end the command at once as a lost interface. Any
    // other failed reading only adds to the missing count.
    if (EncoderPosition.ErrComm < TransactTimeout)
      return run.Out.fail(TExit::Failed, QStringLiteral("The interface was lost: ") + CommErrorText);
  }
  if (missing > 0)
    return run.Out.fail(TExit::Failed,
                        QStringLiteral("%1 of %2 readings brought no position.").arg(missing).arg(count));
  return TExit::Done;
}

// NivUX families and ZT take the NivUX status, and the persistent one only where the firmware
// gates allow it. Dravo takes only the non-persistent status. Every refusal comes before anything
// is read.
TExit RunStatus(TCommandRun &run) {
  const TConnectedEncoder &encoder = run.encoder();
  const bool persistent = run.Call.has(QStringLiteral("--persistent"));
  if (HasNivUXStatus(encoder.Family)) {
    if (persistent && !FirmwareGates(encoder.Family, encoder.Signature).PersistentStatus)
      return run.Out.fail(
          TExit::Failed,
          QStringLiteral("The persistent status is not supported for this encoder. Nothing was sent."));
    return PrintNivUXStatus(run, persistent);
  }
  if (encoder.Family == FamilyDravo && !persistent) return PrintDravoStatus(run);
  return run.Out.fail(TExit::Failed,
                      QStringLiteral("The %1status is not supported for this encoder. Nothing was sent.")
                          .arg(persistent ? QStringLiteral("persistent ") : QString()));
}

// The first argument picks the mode, and any name other than "fast" or "detail" means super-fast.
// The second argument is the file.
TExit RunRecord(TCommandRun &run) {
  const QString modeName = run.Call.Arguments[0];
  const TRecordingMode mode = modeName == QLatin1String("fast")     ? TRecordingMode::Fast
                              : modeName == QLatin1String("detail") ? TRecordingMode::Detail
                                                                    : TRecordingMode::SuperFast;
  const int seconds = int(run.Call.number(QStringLiteral("--seconds"), DefaultRecordingSeconds));
  // Super-fast needs a fixed time of 1 s or more. The loop modes accept 0, which records until
  // Ctrl+C.
  if (mode == TRecordingMode::SuperFast && seconds < 1)
    return run.Out.fail(TExit::Usage, QStringLiteral("Recording time for super-fast recording is not set! "
                                                     "Give --seconds of 1 or more."));
  if (mode == TRecordingMode::Detail && !HasNivUXStatus(run.encoder().Family))
    return run.Out.fail(
        TExit::Failed,
        QStringLiteral("The detail recording is not supported for this encoder. Nothing was sent."));
  // The file and its header are created before any recording, so a bad path fails before the
  // encoder is asked for anything.
  TRecordingFile file;
  if (!file.create(run.Call.Arguments[1], RecordingHeader(mode)))
    return run.Out.fail(TExit::FileProblem, QStringLiteral("The recording file cannot be created: %1: %2")
                                                .arg(run.Call.Arguments[1], file.errorString()));
  return mode == TRecordingMode::SuperFast ? RecordSuperFast(run, file, seconds)
                                           : RecordLoopMode(run, file, mode, seconds);
}
