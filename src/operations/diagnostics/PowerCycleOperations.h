#pragma once

// The power-cycling test without a window: the encoder's supply goes off and on at
// random intervals, and after every power-up the position is compared with the one
// read before the supply went off. TPowerCycleTest is the sequence one step at a time,
// each step naming the time until the next one, so a front end drives it by its own
// clock (the window's timer); RunPowerCycleTest drives it with a clock it is given
// (the command line's sleep, or a test's that does not sleep).

#include "link/EncoderCommands.h"
#include "logic/diagnostics/PowerCycleJumps.h"

#include <QRandomGenerator>
#include <QString>
#include <functional>
#include <optional>

struct TPowerCycleSettings {
  int PowerUps = 0;  // power-ups to do
  // Bounds of the random time between two steps: from MinDelayMs up to but not
  // including MaxDelayMs (MinDelayMs when they are equal).
  int MinDelayMs = 150;
  int MaxDelayMs = 400;
  bool AtRest = true;  // the shaft rests; otherwise it turns steadily one way
  // The position scale in user units (PositionScale); 0 compares positions as they are.
  double Scale = 0.0;
  quint32 Seed = 0;  // of the random intervals
};

// One reading of the position, in user units.
struct TPowerUpReading {
  enum TKind { Position, NoPosition, InterfaceLost } Kind = NoPosition;
  double Value = 0.0;
  QString Error;  // the words of a reading without a position
};

struct TPowerCycleSteps {
  TSupplySwitch Supply = SwitchSupply;
  std::function<TPowerUpReading()> ReadPosition;
};

// What one reading of the test brought: after a power-up, or the first reading after
// the start (which compares with the start's position without a power-up between).
struct TPowerUpCheck {
  bool AfterPowerUp = false;
  int Remaining = 0;  // power-ups still to do after this one
  TPowerUpReading Reading;
  std::optional<double> Reference;  // the position compared with; none before the first reading
  TPowerUpJump Jump = TPowerUpJump::None;
};

enum class TPowerCycleState {
  Running,
  Finished,       // every power-up done and checked
  InterfaceLost,  // the interface is gone: the test cannot go on
};

struct TPowerCycleStep {
  TPowerCycleState State = TPowerCycleState::Running;
  std::optional<TPowerUpCheck> Check;  // when this step checked a power-up
  int NextDelayMs = 0;                 // while running: the time until the next step
};

struct TPowerCycleSummary {
  int PowerUps = 0;  // power-ups done and checked
  int Jumps = 0;
  int WithoutPosition = 0;  // power-ups after which no position could be read
};

class TPowerCycleTest {
 public:
  TPowerCycleTest(const TPowerCycleSettings &settings, TPowerCycleSteps steps);

  // The reading the test starts from (the supply is on). A start without a position
  // takes the first later position as the reference; a lost interface ends the test
  // before it began (State InterfaceLost).
  TPowerCycleStep Start();
  // One step: switches the supply on and counts down, or reads, compares and switches
  // it off; with no power-up left, checks the last one and finishes.
  TPowerCycleStep Step();

  int Remaining() const { return Remaining_; }
  // A front end whose user may change the count meanwhile.
  void SetRemaining(int remaining) { Remaining_ = remaining; }
  // A front end whose user may switch the supply meanwhile.
  void SetSupplyOn(bool on) { SupplyOn_ = on; }
  // The learnt direction of a turning shaft (+1 or -1), once learnt.
  std::optional<double> Direction() const;
  const TPowerCycleSummary &Summary() const { return Summary_; }

 private:
  TPowerUpCheck CheckPowerUp();
  int RandomDelay();
  void SwitchSupply(bool on);

  TPowerCycleSettings Settings_;
  TPowerCycleSteps Steps_;
  QRandomGenerator Random_;
  int Remaining_;
  bool SupplyOn_ = true;
  bool PowerUpUnchecked_ = false;
  std::optional<double> Reference_;
  double Direction_ = 1.0;
  bool DirectionUnknown_ = true;
  TPowerCycleSummary Summary_;
};

// Runs the whole test: waits each step's delay with wait, tells every checked
// power-up to powerUp (which may stop the test by returning false) and returns the
// last step (Finished, InterfaceLost, or Running when stopped).
TPowerCycleStep RunPowerCycleTest(TPowerCycleTest &test, const std::function<void(int ms)> &wait,
                                  const std::function<bool(const TPowerUpCheck &check)> &powerUp = {});
