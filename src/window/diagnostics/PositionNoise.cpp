// Position-noise statistics of the "Test" page: many singleturn readings of a resting
// encoder in quick succession, optionally with signal level and velocity, reported
// with the encoder's filter settings in the memo and on the clipboard.

#include "link/U380_BiSS_bidirectional.h"
#include "logic/diagnostics/NoiseStatistics.h"
#include "logic/diagnostics/PowerCycleJumps.h"
#include "logic/monitor/PositionReadout.h"
#include "operations/diagnostics/NoiseOperations.h"
#include "window/Main.h"
#include "window/shell/Orodja.h"
#include "window/shell/UserMessage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// The caption the button gets back at the end, after the progress captions have replaced it during
// the run.
const QString NoiseCaption = QStringLiteral("Position Noise");

}  // namespace

// The sample count depends on whether signal level is measured too. Readings go through the main
// loop's tick, so the window stays live. Every run restores the button and the power-cycling box,
// completes its record and shows a message only when it failed.
void TMainForm::btnPositionNoiseClick() {
  const bool withSignalLevel = cbTestSignalLevel->isChecked();
  const int count = withSignalLevel ? NoiseSampleCountWithSignalLevel : NoiseSampleCount;
  std::optional<TOperationRecord> record =
      StartRecord(TRecordOperation::NoiseStatistics,
                  {{QStringLiteral("samples"), count}, {QStringLiteral("signal_level"), withSignalLevel}});
  // Without a record nothing is measured, and the controls have not yet been disabled.
  if (!record) return;

  // Supply switching would spoil the measurement, and this one the test's readings.
  btnPositionNoise->setEnabled(false);
  cbCiklirajIzklope->setEnabled(false);
  // Filled by the reader when the encoder drops out, then used in the reason the run ended early.
  QString lossWords;
  // The main loop keeps its timer meanwhile, and the window its input.
  const auto readPosition = [this, &lossWords] {
    // Closing is checked first, so a window shutting down ends the run as cancelled rather than as
    // a lost encoder.
    if (ApplicationTerminating()) return TPositionReading::Closing;
    if (!EncoderConnected) return TPositionReading::EncoderLost;
    CommErrorText.clear();
    const bool read = ReadPositionByLoopTick();
    // Discovery has taken the link over when the interface is gone.
    const bool interfaceLost = initTimer->isActive();
    // Taken from this tick's error text, which was cleared just before the tick.
    if (!EncoderConnected) lossWords = NoPositionWords(CommErrorText);
    QCoreApplication::processEvents();
    // A frame counts even if the interface went away after it. Otherwise a lost interface outranks
    // a lost encoder, and a still-connected encoder without a frame is just a missed reading.
    if (read) return TPositionReading::Frame;
    if (interfaceLost) return TPositionReading::InterfaceLost;
    return EncoderConnected ? TPositionReading::NoFrame : TPositionReading::EncoderLost;
  };
  const auto showProgress = [this, count](int readings) {
    btnPositionNoise->setText(NoiseProgressCaption(readings, count));
  };
  const TNoiseSamples samples = TakeNoiseSamples(count, withSignalLevel, EncoderFamily, EncoderSignalLevel,
                                                 EncoderVelocity, readPosition, showProgress);
  // Empty when the run took all its planned samples, because EndedBy is then unset.
  const QString reason = samples.EndedBy ? NoiseCutShortReason(*samples.EndedBy, lossWords) : QString();

  QString told;
  TRecordOutcome outcome = TRecordOutcome::Done;
  QVariantMap after;
  // With no positions there are no statistics. The message gives the end reason only for a lost
  // interface; every other end suggests checking the connection.
  if (samples.Positions.empty()) {
    told = QStringLiteral("Position noise: no position could be read, so nothing was measured. ") +
           (samples.EndedBy == TPositionReading::InterfaceLost
                ? QStringLiteral("The measurement ended: %1.").arg(reason)
                : QStringLiteral("Is the encoder connected and powered?"));
    outcome = TRecordOutcome::Failed;
  } else {
    // The filter fields show what the encoder holds now.
    if (EncoderConnected) ReadConfiguration();
    TNoiseReport report{.PositionFilter = edAC_PosFiltVal->text(),
                        .VelocityFilter = edAC_VelFiltVal->text(),
                        .SampleCount = qsizetype(samples.Positions.size()),
                        .Position = SampleStatistics(
                            samples.Positions, SingleturnBits > 0 ? CountsPerRevolution(SingleturnBits) : 0),
                        .Signal = std::nullopt,
                        .CutShort = std::nullopt};
    if (withSignalLevel)
      report.Signal =
          TNoiseReport::TSignal{.MeanSignalLevel = samples.SignalLevelSum / double(samples.Positions.size()),
                                .Velocity = SampleStatistics(samples.Velocities)};
    if (!reason.isEmpty()) report.CutShort = TNoiseReport::TCutShort{.Planned = count, .Reason = reason};
    const QString text = NoiseReportText(report);
    mmShranjujIme->setPlainText(text);
    CopyToClipboard(text);
    // The spread is maximum minus minimum; six_sigma is six standard deviations, so a deviation of
    // 0.5 gives 3.
    after = {{QStringLiteral("samples"), report.SampleCount},
             {QStringLiteral("spread"), report.Position.Maximum - report.Position.Minimum},
             {QStringLiteral("mean"), report.Position.Mean},
             {QStringLiteral("six_sigma"), 6 * report.Position.StandardDeviation}};
    // A run cut short still leaves its partial report in the memo and on the clipboard, but it
    // counts as failed.
    if (!reason.isEmpty()) {
      told = NoiseStoppedEarlyText(report.SampleCount, count, reason);
      outcome = TRecordOutcome::Failed;
    } else {
      // What the user sees is the report.
      told = text;
    }
  }
  // Closing overrides Failed too, so a shutdown never pops up a failure message.
  if (samples.EndedBy == TPositionReading::Closing) outcome = TRecordOutcome::Cancelled;
  btnPositionNoise->setText(NoiseCaption);
  btnPositionNoise->setEnabled(true);
  cbCiklirajIzklope->setEnabled(true);
  CompleteRecord(*record, outcome, told, after);
  // Only failures pop up. A finished run's report is already in the memo.
  if (outcome == TRecordOutcome::Failed) ShowUserMessage(this, told);
}
