// The power-cycling test of the "Test" page: timerOnOff switches the encoder supply off
// and on at random intervals and, after every power-up, compares the position with the
// one read before the supply went off; jumps, and power-ups that bring no position,
// go into the log.

#include "window/Main.h"
#include "window/shell/Orodja.h"
#include "logic/diagnostics/PowerCycleJumps.h"
#include "link/U380_BiSS_bidirectional.h"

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
    // The loop and discovery never run together.
    if (!initTimer->isActive()) LoopTimer->start();
  }
}

bool TMainForm::StartPowerCycling() {
  CycleDelayRandom.seed(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
  CikliranjeSmerInit = true;
  SelectPage(tabTest);
  WaitMs(StartDelayMs);
  // Cleared meanwhile: its handler has stopped the test.
  if (!cbCiklirajIzklope->isChecked()) return false;

  CommErrorText.clear();
  PowerUpUnchecked = false;
  const bool read = ReadPositionByLoopTick();
  ShowLogMemo(true);
  AddToMemo(PowerCycleStartLine(seSteviloIzklopov->text()));
  EncoderPosition_unit_OldKnown = read;
  if (read) {
    EncoderPosition_unit_Old = EncoderPosition_unit;
    return true;
  }
  // The first position read later becomes the reference.
  AddToMemo(NoStartPositionLine(NoPositionWords(CommErrorText)));
  if (!initTimer->isActive()) return true;
  StopPowerCyclingForLostInterface();
  return false;
}

void TMainForm::timerOnOffTimer() {
  timerOnOff->stop();
  if (seSteviloIzklopov->value() == 0) {
    // The last power-up is compared too, so a count of N checks N power-ups.
    if (PowerUpUnchecked && !CheckPowerUp()) return;
    AddToMemo(PowerCycleStopLine);
    // Its handler switches the supply on and restarts the loop.
    cbCiklirajIzklope->setChecked(false);
    return;
  }

  timerOnOff->setInterval(RandomCycleDelay());
  if (rgEncoderPower->itemIndex() != SupplyOn) {
    rgEncoderPower->setItemIndex(SupplyOn);
    seSteviloIzklopov->setValue(seSteviloIzklopov->value() - 1);
    PowerUpUnchecked = true;
  } else if (CheckPowerUp()) {
    rgEncoderPower->setItemIndex(SupplyOff);
  } else {
    return;
  }
  QCoreApplication::processEvents();
  // The user may have stopped the test meanwhile.
  if (cbCiklirajIzklope->isChecked()) timerOnOff->start();
}

// Reads the position after a power-up and logs a jump, or a power-up without a position;
// false when the test has stopped.
bool TMainForm::CheckPowerUp() {
  const QString remaining = seSteviloIzklopov->text();
  CommErrorText.clear();
  PowerUpUnchecked = false;
  if (!ReadPositionByLoopTick()) {
    // The old position stays the reference for the next power-up.
    AddToMemo(NoPositionLine(NoPositionWords(CommErrorText), remaining));
    if (initTimer->isActive()) {
      StopPowerCyclingForLostInterface();
      return false;
    }
  } else if (!EncoderPosition_unit_OldKnown) {
    EncoderPosition_unit_Old = EncoderPosition_unit;
    EncoderPosition_unit_OldKnown = true;
  } else {
    const double oldPosition = EncoderPosition_unit_Old, newPosition = EncoderPosition_unit;
    const double scale = PositionScale(MultiturnBits, SingleturnBits, EncoderResolution);
    const TPowerUpJump jump =
        ClassifyPowerUp(PositionStep(oldPosition, newPosition, scale), cbCiklirajStacionarno->isChecked(),
                        CikliranjeSmer, CikliranjeSmerInit);
    if (jump != TPowerUpJump::None) AddToMemo(PowerUpJumpLine(jump, oldPosition, newPosition, remaining));
    EncoderPosition_unit_Old = newPosition;
  }
  return true;
}

// Discovery has taken the link over: the test cannot go on.
void TMainForm::StopPowerCyclingForLostInterface() {
  AddToMemo(InterfaceLostStopLine);
  cbCiklirajIzklope->setChecked(false);
}

int TMainForm::RandomCycleDelay() {
  const int shortest = seIzklopDelayMin->value(), longest = seIzklopDelayMax->value();
  return longest > shortest ? shortest + static_cast<int>(CycleDelayRandom.bounded(longest - shortest))
                            : shortest;
}

void TMainForm::seIzklopDelayMinChange() {
  timerOnOff->setInterval(seIzklopDelayMin->value());
  seIzklopDelayMin->setMaximum(seIzklopDelayMax->value());
  seIzklopDelayMax->setMinimum(seIzklopDelayMin->value());
}
