// Position-noise statistics of the "Test" page: many singleturn readings of a resting
// encoder in quick succession, optionally with signal level and velocity, reported
// with the encoder's filter settings in the memo and on the clipboard.

#include "logic/diagnostics/NoiseStatistics.h"
#include "operations/diagnostics/NoiseOperations.h"
#include "window/Main.h"
#include "window/shell/Orodja.h"
#include "window/shell/UserMessage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString NoiseCaption = QStringLiteral("Position Noise");

}  // namespace

void TMainForm::btnPositionNoiseClick() {
  btnPositionNoise->setEnabled(false);
  const bool withSignalLevel = cbTestSignalLevel->isChecked();
  const int count = withSignalLevel ? NoiseSampleCountWithSignalLevel : NoiseSampleCount;

  // The main loop keeps its timer meanwhile, and the window its input.
  const auto readPosition = [this] {
    if (ApplicationTerminating() || !EncoderConnected) return TPositionReading::Stop;
    const bool read = ReadPositionByLoopTick();
    QCoreApplication::processEvents();
    if (read) return TPositionReading::Frame;
    return EncoderConnected ? TPositionReading::NoFrame : TPositionReading::Stop;
  };
  const auto showProgress = [this, count](int readings) {
    btnPositionNoise->setText(NoiseProgressCaption(readings, count));
  };
  const TNoiseSamples samples = TakeNoiseSamples(count, withSignalLevel, EncoderFamily, EncoderSignalLevel,
                                                 EncoderVelocity, readPosition, showProgress);

  if (samples.Positions.empty()) {
    ShowUserMessage(this,
                    QStringLiteral("Position noise: no position could be read, so nothing was measured. "
                                   "Is the encoder connected and powered?"));
  } else {
    // The filter fields show what the encoder holds now.
    ReadConfiguration();
    TNoiseReport report{.PositionFilter = edAC_PosFiltVal->text(),
                        .VelocityFilter = edAC_VelFiltVal->text(),
                        .SampleCount = qsizetype(samples.Positions.size()),
                        .Position = SampleStatistics(samples.Positions),
                        .Signal = std::nullopt};
    if (withSignalLevel)
      report.Signal =
          TNoiseReport::TSignal{.MeanSignalLevel = samples.SignalLevelSum / double(samples.Positions.size()),
                                .Velocity = SampleStatistics(samples.Velocities)};
    const QString text = NoiseReportText(report);
    mmShranjujIme->setPlainText(text);
    CopyToClipboard(text);
  }
  btnPositionNoise->setText(NoiseCaption);
  btnPositionNoise->setEnabled(true);
}
