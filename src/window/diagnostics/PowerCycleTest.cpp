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
    PowerCycling.reset();
    // The loop and discovery never run together.
    if (!initTimer->isActive()) LoopTimer->start();
  }
}

bool TMainForm::StartPowerCycling() {
  SelectPage(tabTest);
  WaitMs(StartDelayMs);
  // Cleared meanwhile: its handler has stopped the test.
  if (!cbCiklirajIzklope->isChecked()) return false;

  const TPowerCycleSettings settings{.PowerUps = seSteviloIzklopov->value(),
                                     .MinDelayMs = seIzklopDelayMin->value(),
                                     .MaxDelayMs = seIzklopDelayMax->value(),
                                     .AtRest = cbCiklirajStacionarno->isChecked(),
                                     .Scale = PositionScale(MultiturnBits, SingleturnBits, EncoderResolution),
                                     .Seed = static_cast<quint32>(QDateTime::currentMSecsSinceEpoch())};
  const TPowerCycleSteps steps{
      .Supply = [this](bool on) { return SwitchSupplyControl(on); },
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
  if (check.Reading.Kind != TPowerUpReading::Position)
    AddToMemo(NoPositionLine(check.Reading.Error, remaining));
  else if (check.Jump != TPowerUpJump::None)
    AddToMemo(PowerUpJumpLine(check.Jump, *check.Reference, check.Reading.Value, remaining));
}

void TMainForm::ShowPowerCycleState() {
  CikliranjeSmerInit = !PowerCycling->Direction();
  if (PowerCycling->Direction()) CikliranjeSmer = *PowerCycling->Direction();
}

// Discovery has taken the link over: the test cannot go on.
void TMainForm::StopPowerCyclingForLostInterface() {
  AddToMemo(InterfaceLostStopLine);
  cbCiklirajIzklope->setChecked(false);
}

void TMainForm::seIzklopDelayMinChange() {
  timerOnOff->setInterval(seIzklopDelayMin->value());
  seIzklopDelayMin->setMaximum(seIzklopDelayMax->value());
  seIzklopDelayMax->setMinimum(seIzklopDelayMin->value());
}
