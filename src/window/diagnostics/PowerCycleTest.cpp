// The power-cycling test of the "Test" page: timerOnOff switches the encoder supply off
// and on at random intervals and, after every power-up, compares the position with the
// one read before the supply went off; jumps, and power-ups that bring no position,
// go into the log.

#include "link/U380_BiSS_bidirectional.h"
#include "logic/diagnostics/PowerCycleJumps.h"
#include "operations/diagnostics/PowerCycleOperations.h"
#include "window/Main.h"
#include "window/shell/Orodja.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace {

// Time for the window to show the test page before the start's reading.
constexpr quint32 StartDelayMs = 200;

constexpr int SupplyOn = 0;
constexpr int SupplyOff = 1;

}  // namespace

void TMainForm::cbCiklirajIzklopeClick() {
  const bool running = cbCiklirajIzklope->isChecked();
  // The measurement would read through the test's supply switching.
  btnPositionNoise->setEnabled(!running);
  // A start that ends the test again has cleared the box, and that run of this handler
  // has already done the steps below.
  if (running && !StartPowerCycling()) return;
  rgEncoderPower->setItemIndex(SupplyOn);
  timerOnOff->setInterval(seIzklopDelayMin->value());
  if (running) {
    timerOnOff->start();
    LoopTimer->stop();
  } else {
    timerOnOff->stop();
    if (PowerCycling) EndPowerCycling();
    // The loop and discovery never run together.
    if (!initTimer->isActive()) LoopTimer->start();
  }
}

bool TMainForm::StartPowerCycling() {
  SelectPage(tabTest);
  WaitMs(StartDelayMs);
  // Cleared meanwhile: its handler has stopped the test.
  if (!cbCiklirajIzklope->isChecked()) return false;

  PowerCycleEnd = TPowerCycleState::Running;
  PowerCycleRecord = StartRecord(TRecordOperation::PowerCycleTest,
                                 {{QStringLiteral("power_ups"), seSteviloIzklopov->value()},
                                  {QStringLiteral("min_delay_ms"), seIzklopDelayMin->value()},
                                  {QStringLiteral("max_delay_ms"), seIzklopDelayMax->value()},
                                  {QStringLiteral("at_rest"), cbCiklirajStacionarno->isChecked()}});
  if (!PowerCycleRecord) {
    cbCiklirajIzklope->setChecked(false);
    return false;
  }

  const TPowerCycleSettings settings{.PowerUps = seSteviloIzklopov->value(),
                                     .MinDelayMs = seIzklopDelayMin->value(),
                                     .MaxDelayMs = seIzklopDelayMax->value(),
                                     .AtRest = cbCiklirajStacionarno->isChecked(),
                                     .Scale = PositionScale(MultiturnBits, SingleturnBits, EncoderResolution),
                                     .Seed = static_cast<quint32>(QDateTime::currentMSecsSinceEpoch())};
  const TPowerCycleSteps steps{.Supply = [this](bool on) { return SwitchSupplyControl(on); },
                               .ReadPosition = [this] { return PowerCycleReading(); }};
  PowerCycling.emplace(settings, steps);
  const TPowerCycleStep start = PowerCycling->Start();
  ShowLogMemo(true);
  AddToMemo(PowerCycleStartLine(seSteviloIzklopov->text()));
  ShowPowerCycleState();
  // The first position read later becomes the reference.
  if (start.Check) AddToMemo(NoStartPositionLine(start.Check->Reading.Error));
  if (start.State != TPowerCycleState::InterfaceLost) return true;
  StopPowerCyclingForLostInterface();
  return false;
}

void TMainForm::timerOnOffTimer() {
  timerOnOff->stop();
  if (!PowerCycling) return;
  PowerCycling->SetRemaining(seSteviloIzklopov->value());
  PowerCycling->SetSupplyOn(rgEncoderPower->itemIndex() == SupplyOn);
  const TPowerCycleStep step = PowerCycling->Step();
  seSteviloIzklopov->setValue(PowerCycling->Remaining());
  ShowPowerCycleState();
  if (step.Check) LogPowerUp(*step.Check);
  switch (step.State) {
    case TPowerCycleState::InterfaceLost:
      return StopPowerCyclingForLostInterface();
    case TPowerCycleState::Finished:
      PowerCycleEnd = TPowerCycleState::Finished;
      AddToMemo(PowerCycleStopLine);
      // Its handler switches the supply on and restarts the loop.
      cbCiklirajIzklope->setChecked(false);
      return;
    case TPowerCycleState::Running:
      break;
  }
  timerOnOff->setInterval(step.NextDelayMs);
  QCoreApplication::processEvents();
  // The user may have stopped the test meanwhile.
  if (cbCiklirajIzklope->isChecked()) timerOnOff->start();
}

TPowerUpReading TMainForm::PowerCycleReading() {
  CommErrorText.clear();
  if (ReadPositionByLoopTick())
    return {.Kind = TPowerUpReading::Position, .Value = EncoderPosition_unit, .Error = {}};
  // Discovery has taken the link over when the interface is gone.
  return {.Kind = initTimer->isActive() ? TPowerUpReading::InterfaceLost : TPowerUpReading::NoPosition,
          .Value = 0.0,
          .Error = NoPositionWords(CommErrorText)};
}

void TMainForm::LogPowerUp(const TPowerUpCheck &check) {
  const QString remaining = seSteviloIzklopov->text();
  // One line per power-up: the first reading after a start without a position tells
  // nothing the start's line did not.
  if (check.Reading.Kind != TPowerUpReading::Position) {
    if (check.AfterPowerUp) AddToMemo(NoPositionLine(check.Reading.Error, remaining));
  } else if (check.Jump != TPowerUpJump::None)
    AddToMemo(PowerUpJumpLine(check.Jump, *check.Reference, check.Reading.Value, remaining));
}

void TMainForm::ShowPowerCycleState() {
  CikliranjeSmerInit = !PowerCycling->Direction();
  if (PowerCycling->Direction()) CikliranjeSmer = *PowerCycling->Direction();
}

// Discovery has taken the link over: the test cannot go on.
void TMainForm::StopPowerCyclingForLostInterface() {
  PowerCycleEnd = TPowerCycleState::InterfaceLost;
  AddToMemo(InterfaceLostStopLine);
  cbCiklirajIzklope->setChecked(false);
}

// Every run ends with its summary, and its record with how it ended: finished, the
// interface lost, or stopped by the user.
void TMainForm::EndPowerCycling() {
  const TPowerCycleSummary summary = PowerCycling->Summary();
  PowerCycling.reset();
  const QString summaryLine = PowerCycleSummaryLine(summary.PowerUps, summary.Jumps, summary.WithoutPosition);
  AddToMemo(summaryLine);
  if (!PowerCycleRecord) return;
  TRecordOutcome outcome = TRecordOutcome::Cancelled;
  QString told = summaryLine;
  if (PowerCycleEnd == TPowerCycleState::InterfaceLost) {
    outcome = TRecordOutcome::Failed;
    told = InterfaceLostStopLine + QLatin1Char('\n') + summaryLine;
  } else if (PowerCycleEnd == TPowerCycleState::Finished) {
    // The encoder passes when every power-up brought its position back.
    outcome =
        summary.Jumps == 0 && summary.WithoutPosition == 0 ? TRecordOutcome::Done : TRecordOutcome::Failed;
  }
  CompleteRecord(*PowerCycleRecord, outcome, told,
                 {{QStringLiteral("power_ups_done"), summary.PowerUps},
                  {QStringLiteral("jumps"), summary.Jumps},
                  {QStringLiteral("without_position"), summary.WithoutPosition}});
  PowerCycleRecord.reset();
}

void TMainForm::seIzklopDelayMinChange() {
  timerOnOff->setInterval(seIzklopDelayMin->value());
  seIzklopDelayMin->setMaximum(seIzklopDelayMax->value());
  seIzklopDelayMax->setMinimum(seIzklopDelayMin->value());
}
