// power-cycle and noise: the test tools of the "Test" page, driven by a plain position
// request instead of the window's main-loop tick.

#include "cli/CommandSupport.h"
#include "cli/Handlers.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "logic/diagnostics/NoiseStatistics.h"
#include "logic/diagnostics/PowerCycleJumps.h"
#include "logic/monitor/PositionReadout.h"
#include "operations/diagnostics/NoiseOperations.h"
#include "operations/diagnostics/PowerCycleOperations.h"

#include <QDateTime>
#include <QJsonObject>
#include <QThread>

namespace {

// The position in the encoder's unit, as the readout computes it.
double PositionInUnits(const TPositionUnit &unit) {
  // Reads the global EncoderPosition, so a RequestPosition must come first. Without multiturn bits
  // the turn count is taken as 0. The count is built from the turn and the singleturn value, then
  // scaled by the unit's PerCount.
  const qint32 multiturn = MultiturnBits > 0 ? EncoderPosition.MT_value : 0;
  return PositionInCounts(multiturn, EncoderPosition.ST_value, CountsPerRevolution(SingleturnBits)) *
         unit.PerCount;
}

QJsonObject Statistics(const TSampleStatistics &statistics) {
  return {{QStringLiteral("min"), statistics.Minimum},
          {QStringLiteral("max"), statistics.Maximum},
          {QStringLiteral("mean"), statistics.Mean},
          {QStringLiteral("standard-deviation"), statistics.StandardDeviation}};
}

}  // namespace

TExit RunPowerCycle(TCommandRun &run) {
  const TConnectedEncoder &encoder = run.encoder();
  // Each delay falls back to the value in a default TPowerCycleSettings when its option is not
  // given.
  const int minDelay = int(run.Call.number(QStringLiteral("--min-delay"), TPowerCycleSettings{}.MinDelayMs));
  const int maxDelay = int(run.Call.number(QStringLiteral("--max-delay"), TPowerCycleSettings{}.MaxDelayMs));
  // Rejected as a usage error before the supply is touched.
  if (minDelay > maxDelay)
    return run.Out.fail(
        TExit::Usage,
        QStringLiteral("--min-delay (%1) is longer than --max-delay (%2)").arg(minDelay).arg(maxDelay));
  const TPositionUnit unit = PositionUnitOf(encoder.Family, encoder.Signature.KVT_PartNumber, SingleturnBits);
  // toInt gives 0 for text that is not a number.
  const int powerUps = run.Call.Arguments[0].toInt();
  // The test treats the encoder as at rest unless --turning is given. The seed is the clock in
  // milliseconds cut to 32 bits, so it differs from run to run.
  const TPowerCycleSettings settings{.PowerUps = powerUps,
                                     .MinDelayMs = minDelay,
                                     .MaxDelayMs = maxDelay,
                                     .AtRest = !run.Call.has(QStringLiteral("--turning")),
                                     .Scale = PositionScale(MultiturnBits, SingleturnBits, unit.PerCount),
                                     .Seed = quint32(QDateTime::currentMSecsSinceEpoch())};
  const TPowerCycleSteps steps{
      .Supply = SwitchSupply, .ReadPosition = [&unit] {
        CommErrorText.clear();
        RequestPosition();
        // ErrComm values below TransactTimeout are taken as a lost interface. This test must come
        // before the next one, which would otherwise class them as a missing position.
        if (EncoderPosition.ErrComm < TransactTimeout)
          return TPowerUpReading{.Kind = TPowerUpReading::InterfaceLost, .Value = 0, .Error = {}};
        // Any other failed or timed-out transaction counts as a power-up without a position,
        // described by words made from the error text cleared above.
        if (EncoderPosition.ErrComm != TransactOk || EncoderPosition.ErrTimeout)
          return TPowerUpReading{
              .Kind = TPowerUpReading::NoPosition, .Value = 0, .Error = NoPositionWords(CommErrorText)};
        return TPowerUpReading{
            .Kind = TPowerUpReading::Position, .Value = PositionInUnits(unit), .Error = {}};
      }};
  TPowerCycleTest test(settings, steps);
  // Start takes the first reading. A lost interface stops the command before any power-up, while a
  // start without a position is only noted.
  const TPowerCycleStep start = test.Start();
  if (start.State == TPowerCycleState::InterfaceLost)
    return run.Out.fail(TExit::Failed, QStringLiteral("The interface was lost before the test began."));
  if (start.Check) run.Out.note(NoStartPositionLine(start.Check->Reading.Error));

  const TPowerCycleStep last = RunPowerCycleTest(
      test, [](int ms) { QThread::msleep(ms); },
      [&](const TPowerUpCheck &check) {
        const QString remaining = QString::number(check.Remaining);
        const bool noPosition = check.Reading.Kind != TPowerUpReading::Position;
        // Only power-ups without a position or with a jump are printed; the others only move the
        // progress.
        if (noPosition || check.Jump != TPowerUpJump::None) {
          const QString line =
              noPosition ? NoPositionLine(check.Reading.Error, remaining)
                         : PowerUpJumpLine(check.Jump, *check.Reference, check.Reading.Value, remaining);
          TRecord record(QStringLiteral("power-up"));
          record.add(QStringLiteral("remaining"), check.Remaining)
              .add(QStringLiteral("position"), noPosition ? QJsonValue() : QJsonValue(check.Reading.Value))
              .add(QStringLiteral("reference"), check.Reference ? QJsonValue(*check.Reference) : QJsonValue())
              .add(QStringLiteral("problem"),
                   noPosition ? QStringLiteral("no position") : QStringLiteral("jump"))
              .add(QStringLiteral("message"), PlainText(line).trimmed());
          // The progress line is finished before the record so the two are not printed over each
          // other.
          run.Progress.finish();
          run.Out.print(record.text(PlainText(line).trimmed()));
        }
        // The done count is powerUps minus Remaining, so with 10 power-ups and 3 remaining it
        // shows 7 of 10. show's result is returned to the test.
        return run.Progress.show(QStringLiteral("Power-ups to do: %1").arg(check.Remaining),
                                 powerUps - check.Remaining, powerUps);
      });
  run.Progress.finish();
  // A test stopped between its steps may have left the supply off.
  if (!SwitchSupply(true))
    run.Out.note(QStringLiteral("The encoder supply could not be switched on again: ") + CommErrorText);
  const TPowerCycleSummary &summary = test.Summary();
  // The summary is printed before the state decides the exit, so a stopped or lost run still
  // reports its counts.
  run.Out.print(TRecord(QStringLiteral("power-cycle"))
                    .add(QStringLiteral("power-ups"), summary.PowerUps)
                    .add(QStringLiteral("jumps"), summary.Jumps)
                    .add(QStringLiteral("without-position"), summary.WithoutPosition)
                    .text(QStringLiteral("%1 power-ups: %2 jumps, %3 without a position")
                              .arg(summary.PowerUps)
                              .arg(summary.Jumps)
                              .arg(summary.WithoutPosition)));
  switch (last.State) {
    case TPowerCycleState::InterfaceLost:
      return run.Out.fail(TExit::Failed, InterfaceLostStopLine);
    case TPowerCycleState::Running:
      return run.Out.fail(TExit::Failed, QStringLiteral("Stopped before the last power-up."));
    case TPowerCycleState::Finished:
      break;
  }
  // A finished run still fails when any power-up jumped or had no position.
  if (summary.Jumps > 0 || summary.WithoutPosition > 0)
    return run.Out.fail(TExit::Failed, QStringLiteral("The position moved or was missing after a power-up."));
  return TExit::Done;
}

TExit RunNoise(TCommandRun &run) {
  const TConnectedEncoder &encoder = run.encoder();
  const bool withSignalLevel = run.Call.has(QStringLiteral("--signal-level"));
  // The planned sample count depends on whether --signal-level is given.
  const int count = withSignalLevel ? NoiseSampleCountWithSignalLevel : NoiseSampleCount;
  qint32 signalLevel = 0;
  float velocity = 0;
  const TNoiseSamples samples = TakeNoiseSamples(
      count, withSignalLevel, encoder.Family, signalLevel, velocity,
      [] {
        // A stop is checked before each request, so no frame is requested once a stop has been
        // asked for.
        if (TProgress::StopRequested()) return TPositionReading::Closing;
        RequestPosition();
        // A value below TransactTimeout is a lost interface, as in the power-cycle test; other
        // failures give a frame without a position.
        if (EncoderPosition.ErrComm < TransactTimeout) return TPositionReading::InterfaceLost;
        return EncoderPosition.ErrComm == TransactOk && !EncoderPosition.ErrTimeout
                   ? TPositionReading::Frame
                   : TPositionReading::NoFrame;
      },
      [&run, count](int readings) {
        run.Progress.show(NoiseProgressCaption(readings, count), readings, count);
      });
  run.Progress.finish();
  // A stop wins over any other outcome, even when samples were taken.
  if (TProgress::StopRequested()) return run.Out.fail(TExit::Failed, QStringLiteral("Stopped."));
  if (samples.Positions.empty())
    return run.Out.fail(TExit::Failed,
                        QStringLiteral("Position noise: no position could be read, so nothing was "
                                       "measured. Is the encoder connected and powered?"));

  // The filter settings the report names are what the encoder holds now.
  TNoiseReport report{
      .PositionFilter = {},
      .VelocityFilter = {},
      .SampleCount = qsizetype(samples.Positions.size()),
      .Position = SampleStatistics(
          samples.Positions, encoder.SingleturnBits > 0 ? CountsPerRevolution(encoder.SingleturnBits) : 0),
      .Signal = std::nullopt,
      .CutShort = std::nullopt};
  // A cut-short reason exists only when sampling ended early, and an empty reason leaves CutShort
  // unset.
  const QString cutShortReason =
      samples.EndedBy ? NoiseCutShortReason(*samples.EndedBy, CommErrorText.trimmed()) : QString();
  if (!cutShortReason.isEmpty())
    report.CutShort = TNoiseReport::TCutShort{.Planned = count, .Reason = cutShortReason};
  // The filter fields stay empty when the family has no configuration layout or the read fails,
  // and the report is still printed.
  if (const std::optional<TConfigLayout> layout = ConfigLayoutOf(encoder.Family)) {
    TConfiguration config;
    if (ReadConfigurationRegisters(*layout, FirmwareBuild(run), config)) {
      const auto text = [](const std::optional<quint64> &value) {
        return value ? QString::number(*value) : QString();
      };
      report.PositionFilter = text(config.Fields[ConfigPosFilterValue]);
      report.VelocityFilter = text(config.Fields[ConfigVelFilterValue]);
    }
  }
  TRecord record(QStringLiteral("noise"));
  record.add(QStringLiteral("samples"), double(report.SampleCount))
      .add(QStringLiteral("position-filter"), report.PositionFilter)
      .add(QStringLiteral("velocity-filter"), report.VelocityFilter)
      .add(QStringLiteral("position"), Statistics(report.Position));
  if (withSignalLevel) {
    // The mean signal level is the sum divided by the number of positions, so a sum of 5000 over
    // 100 positions gives 50.
    report.Signal =
        TNoiseReport::TSignal{.MeanSignalLevel = samples.SignalLevelSum / double(samples.Positions.size()),
                              .Velocity = SampleStatistics(samples.Velocities)};
    record.add(QStringLiteral("mean-signal-level"), report.Signal->MeanSignalLevel)
        .add(QStringLiteral("velocity"), Statistics(report.Signal->Velocity));
  }
  run.Out.print(record.text(PlainText(NoiseReportText(report)).trimmed()));
  // The report is printed first, so an early stop still shows what was measured.
  if (report.CutShort)
    return run.Out.fail(TExit::Failed, NoiseStoppedEarlyText(report.SampleCount, count, cutShortReason));
  return TExit::Done;
}
