/*
 * Runs the power-cycle test as a state machine whose steps alternate. One Step switches the supply
 * on and counts a power-up down; the next reads and compares the position through CheckPowerUp,
 * then switches it off. Each step's delay comes from the seeded generator. Reference_ carries the
 * last position read, while Direction_ and DirectionUnknown_ carry what ClassifyPowerUp learns of
 * the turning direction. RunPowerCycleTest loops Start and Step, waiting each delay.
 */
#include "operations/diagnostics/PowerCycleOperations.h"

TPowerCycleTest::TPowerCycleTest(const TPowerCycleSettings &settings, TPowerCycleSteps steps)
    : Settings_(settings), Steps_(std::move(steps)), Random_(settings.Seed), Remaining_(settings.PowerUps) {}

TPowerCycleStep TPowerCycleTest::Start() {
  // Clears the learnt direction, so a test started again learns it afresh.
  DirectionUnknown_ = true;
  const TPowerUpReading reading = Steps_.ReadPosition();
  TPowerCycleStep step{
      .State = TPowerCycleState::Running, .Check = std::nullopt, .NextDelayMs = Settings_.MinDelayMs};
  if (reading.Kind == TPowerUpReading::Position) {
    Reference_ = reading.Value;
    return step;
  }
  // A start without a position is reported as a check with no power-up before it; the state stays
  // Running unless the interface is lost.
  step.Check = TPowerUpCheck{
      .AfterPowerUp = false, .Remaining = Remaining_, .Reading = reading, .Reference = {}, .Jump = {}};
  if (reading.Kind == TPowerUpReading::InterfaceLost) step.State = TPowerCycleState::InterfaceLost;
  return step;
}

TPowerCycleStep TPowerCycleTest::Step() {
  TPowerCycleStep step;
  if (Remaining_ <= 0) {
    // The last power-up is compared too, so a count of N checks N power-ups.
    if (PowerUpUnchecked_) step.Check = CheckPowerUp();
    step.State = step.Check && step.Check->Reading.Kind == TPowerUpReading::InterfaceLost
                     ? TPowerCycleState::InterfaceLost
                     : TPowerCycleState::Finished;
    return step;
  }
  step.NextDelayMs = RandomDelay();
  // Supply off: switch it on and count this power-up; its position is read on the next step, one
  // delay later.
  if (!SupplyOn_) {
    SwitchSupply(true);
    --Remaining_;
    PowerUpUnchecked_ = true;
    return step;
  }
  step.Check = CheckPowerUp();
  if (step.Check->Reading.Kind == TPowerUpReading::InterfaceLost) {
    step.State = TPowerCycleState::InterfaceLost;
    return step;
  }
  SwitchSupply(false);
  return step;
}

TPowerUpCheck TPowerCycleTest::CheckPowerUp() {
  // std::exchange reads and clears the flag, so each power-up is counted once.
  TPowerUpCheck check{.AfterPowerUp = std::exchange(PowerUpUnchecked_, false),
                      .Remaining = Remaining_,
                      .Reading = Steps_.ReadPosition(),
                      .Reference = Reference_,
                      .Jump = TPowerUpJump::None};
  if (check.AfterPowerUp) ++Summary_.PowerUps;
  // Without a position the old one stays the reference for the next power-up.
  if (check.Reading.Kind != TPowerUpReading::Position) {
    if (check.AfterPowerUp) ++Summary_.WithoutPosition;
    return check;
  }
  if (Reference_) {
    check.Jump = ClassifyPowerUp(PositionStep(*Reference_, check.Reading.Value, Settings_.Scale),
                                 Settings_.AtRest, Direction_, DirectionUnknown_);
    if (check.Jump != TPowerUpJump::None) ++Summary_.Jumps;
  }
  Reference_ = check.Reading.Value;
  return check;
}

int TPowerCycleTest::RandomDelay() {
  const int shortest = Settings_.MinDelayMs, longest = Settings_.MaxDelayMs;
  // bounded(n) gives 0 to n-1, so bounds of 150 and 400 give 150 to 399 ms; equal or reversed
  // bounds give the minimum.
  return longest > shortest ? shortest + static_cast<int>(Random_.bounded(longest - shortest)) : shortest;
}

// SupplyOn_ follows the request, whatever Steps_.Supply returns.
void TPowerCycleTest::SwitchSupply(bool on) {
  Steps_.Supply(on);
  SupplyOn_ = on;
}

std::optional<double> TPowerCycleTest::Direction() const {
  return DirectionUnknown_ ? std::nullopt : std::optional<double>(Direction_);
}

TPowerCycleStep RunPowerCycleTest(TPowerCycleTest &test, const std::function<void(int ms)> &wait,
                                  const std::function<bool(const TPowerUpCheck &check)> &powerUp) {
  // Ends only on a state other than Running, or when powerUp returns false; a step's check is
  // reported before its delay is waited.
  for (TPowerCycleStep step = test.Start();; step = test.Step()) {
    if (step.Check && powerUp && !powerUp(*step.Check)) return step;
    if (step.State != TPowerCycleState::Running) return step;
    wait(step.NextDelayMs);
  }
}
