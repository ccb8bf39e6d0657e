/*
 * Keeps the simulated encoder's state: its registers, shaft motion, live status, command key and
 * power. The shaft position is an anchor count at an anchor time, advanced by the speed and the
 * clock. Every change of speed, clock or position re-anchors it, so the position never jumps.
 * Reported counts subtract the configured offset, add any power-up jump, and are split into turns
 * (plus multiturnShift_) and counts within a turn. refreshLive copies status, temperature, signal
 * level and speed into the fixed registers for the profile's layout. Writes from the link pass
 * through bissWrite, where 0x48 must hold the key before a command in 0x49 runs.
 */
#include "sim/Model.h"

#include "sim/Configuration.h"
#include "sim/DebugView.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace sim {

namespace {

constexpr std::uint8_t kKey = 0xB7;
constexpr std::uint8_t kDebugKey = 0xA9;
constexpr std::uint8_t kOpenDebugBanks = 0xF4;
constexpr std::uint16_t kCycleClocks = 2750;

double steady_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// This rounds toward negative infinity: -1 / 4096 gives -1 rather than 0, and -4096 / 4096 gives
// exactly -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Byte 63 of both copies: the checksum of bytes 0-62, or deliberately not.
void set_checksum(Bank *bank, bool wrong) {
  if (bank == nullptr) return;
  // A wrong checksum is offset by 0x5A in both the RAM and the stored copy.
  for (BankBytes *bytes : {&bank->ram, &bank->stored})
    (*bytes)[63] = static_cast<std::uint8_t>(byte_sum(*bytes) + (wrong ? 0x5A : 0));
}

}  // namespace

// Throws std::invalid_argument for an unknown profile. Register faults are applied after the
// profile fills the registers, and refreshLive runs last so the live registers start valid.
Model::Model(const std::string &profile, std::uint64_t seed, const Faults &faults, const Variant &variant)
    : faults_(faults), random_(seed), clock_(steady_seconds) {
  auto built = build_profile(profile, registers_, variant);
  if (!built) throw std::invalid_argument("unknown simulator profile: " + profile);
  profile_ = *built;
  present_ = profile_.encoderPresent;
  signalBase_ = profile_.signalBase;
  signalEccentricity_ = profile_.signalEccentricity;
  signalPhaseDeg_ = profile_.signalPhaseDeg;
  codeLength_ = code_length_of(profile_.partNumber);
  time0_ = now();
  applyFaultsToRegisters();
  refreshLive();
}

// --- registers ---------------------------------------------------------------------

std::uint8_t Model::reg(int bank, int address) const {
  // Addresses from kBankSize up are fixed registers shared by every bank. A missing bank reads as
  // 0, and writes to it are ignored.
  if (address >= RegisterSpace::kBankSize) return registers_.fixed(address);
  const Bank *b = registers_.bank(bank);
  return b == nullptr ? 0 : b->ram[static_cast<std::size_t>(address)];
}

void Model::setReg(int bank, int address, std::uint8_t value) {
  if (address >= RegisterSpace::kBankSize) {
    registers_.setFixed(address, value);
    return;
  }
  if (Bank *b = registers_.bank(bank)) b->ram[static_cast<std::size_t>(address)] = value;
}

std::uint8_t Model::storedReg(int bank, int address) const {
  // Fixed registers have no stored copy, so this returns the same value as reg.
  if (address >= RegisterSpace::kBankSize) return registers_.fixed(address);
  const Bank *b = registers_.bank(bank);
  return b == nullptr ? 0 : b->stored[static_cast<std::size_t>(address)];
}

void Model::setStoredReg(int bank, int address, std::uint8_t value) {
  if (address >= RegisterSpace::kBankSize) {
    registers_.setFixed(address, value);
    return;
  }
  if (Bank *b = registers_.bank(bank)) b->stored[static_cast<std::size_t>(address)] = value;
}

bool Model::configurationLocked() const { return configuration_locked(registers_, profile_); }

// --- shaft ---------------------------------------------------------------------------

void Model::setClock(std::function<double()> secondsNow) {
  // Position and remaining boot time are read on the old clock, then re-anchored on the new one.
  // Switching clocks therefore neither moves the shaft nor shortens or lengthens booting.
  const std::int64_t counts = rawCounts();
  const double bootLeft = bootUntil_ - now();
  clock_ = std::move(secondsNow);
  rebaseShaft(counts);
  if (bootLeft > 0) bootUntil_ = now() + bootLeft;
}

std::int64_t Model::rawCounts() const {
  // A stopped shaft does not consult the clock.
  if (rpm_ == 0.0) return rawCounts0_;
  const double countsPerTurn = std::ldexp(1.0, profile_.singleturnBits);
  // At 60 rpm with 13 singleturn bits, 0.5 s adds 4096 counts. floor drops partial counts.
  return rawCounts0_ + static_cast<std::int64_t>(std::floor(rpm_ / 60.0 * (now() - time0_) * countsPerTurn));
}

void Model::rebaseShaft(std::int64_t rawCounts) {
  rawCounts0_ = rawCounts;
  time0_ = now();
}

std::int64_t Model::positionOffset() const {
  // A negative configBank means there is no offset. Otherwise the bank must exist, and its first
  // four bytes, big-endian, are the offset.
  if (profile_.configBank < 0) return 0;
  const Bank *config = registers_.bank(profile_.configBank);
  return static_cast<std::int64_t>(get_be(config->ram, 0, 4));
}

std::int64_t Model::reportedCounts() const { return rawCounts() - positionOffset() + powerUpJump_; }

std::int64_t Model::turnsOf(std::int64_t counts) const {
  return floor_div(counts, std::int64_t{1} << profile_.singleturnBits) + multiturnShift_;
}

std::uint64_t Model::withinTurn(std::int64_t counts) const {
  const std::int64_t perTurn = std::int64_t{1} << profile_.singleturnBits;
  // With 12 bits, counts -1 gives 4095.
  return static_cast<std::uint64_t>(counts - floor_div(counts, perTurn) * perTurn);
}

std::int64_t Model::multiturn() const { return turnsOf(reportedCounts()); }

std::uint64_t Model::singleturn() const { return withinTurn(reportedCounts()); }

void Model::setPosition(std::int64_t multiturn, std::uint64_t singleturn) {
  const std::int64_t perTurn = std::int64_t{1} << profile_.singleturnBits;
  // This inverts reportedCounts, so multiturn() and singleturn() return the given values right
  // after the call.
  rebaseShaft((multiturn - multiturnShift_) * perTurn +
              static_cast<std::int64_t>(singleturn % static_cast<std::uint64_t>(perTurn)) + positionOffset() -
              powerUpJump_);
}

void Model::setShaftAngle(double degrees) {
  // The double fmod maps negative angles into range: -90 degrees becomes 270, or 0.75 turn. The
  // current turn count is kept.
  const double turn = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0) / 360.0;
  setPosition(multiturn(),
              static_cast<std::uint64_t>(std::floor(turn * std::ldexp(1.0, profile_.singleturnBits))));
}

void Model::setShaftRpm(double rpm) {
  // Re-anchoring first credits the time so far at the old speed.
  rebaseShaft(rawCounts());
  rpm_ = rpm;
}

// --- live status -------------------------------------------------------------------

void Model::setStatusWord(std::uint32_t word) {
  status_ = word;
  // The persistent word collects every status bit ever set, until command 0x62 or
  // setPersistentStatus clears it.
  persistent_ |= word;
}

void Model::setSignalLevel(double base, double eccentricity, double phaseDeg) {
  signalBase_ = base;
  signalEccentricity_ = eccentricity;
  signalPhaseDeg_ = phaseDeg;
}

std::uint32_t Model::signalLevel() const {
  const double angle =
      static_cast<double>(singleturn()) / std::ldexp(1.0, profile_.singleturnBits) * 2 * std::numbers::pi;
  const double level =
      signalBase_ * (1 + signalEccentricity_ * std::cos(angle - signalPhaseDeg_ * std::numbers::pi / 180));
  // With base 1000 and eccentricity 0.1, the level is 1100 at the phase angle and 900 opposite it.
  // Results at or below zero read 0.
  return level <= 0 ? 0 : static_cast<std::uint32_t>(std::lround(level));
}

void Model::setPersistentStatus(std::uint32_t word) {
  persistent_ = word;
  refreshLive();
}

// Writes the live values into the registers where the encoder kind keeps them.
void Model::refreshLive() {
  const auto rpm = static_cast<std::int64_t>(std::lround(rpm_));
  // Writes width bytes big-endian into the fixed registers.
  const auto put = [this](int address, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
      registers_.setFixed(address + i, static_cast<std::uint8_t>(value >> (8 * (width - 1 - i))));
  };
  persistent_ |= status_;
  switch (profile_.live) {
    case LiveLayout::None:
      break;
    case LiveLayout::NivUX16:
      put(0x4A, status_, 2);
      put(0x4C, static_cast<std::uint16_t>(std::lround(temperature_)), 2);
      // The 16-bit layouts saturate the signal level at 0xFFFF; NivUX32 writes it in full.
      put(0x4E, std::min<std::uint32_t>(signalLevel(), 0xFFFF), 2);
      put(0x50, static_cast<std::uint16_t>(rpm), 2);
      break;
    case LiveLayout::NivUX32:
      put(0x4A, status_, 4);
      put(0x4E, static_cast<std::uint16_t>(std::lround(temperature_)), 2);
      put(0x50, signalLevel(), 4);
      put(0x54, static_cast<std::uint32_t>(rpm), 4);
      put(0x58, persistent_, 4);
      break;
    case LiveLayout::Dravo:
      put(0x4A, status_, 2);
      put(0x4C, static_cast<std::uint16_t>(std::lround(temperature_ * 10)), 2);
      // 60 rpm is written as 10.
      put(0x4E, static_cast<std::uint16_t>(std::lround(rpm_ / 6.0)), 2);  // tenths of revolutions per second
      put(0x51, std::min<std::uint32_t>(signalLevel(), 0xFFFF), 2);
      registers_.setFixed(0x53, bbm_);
      break;
  }
  writePersistentCopy();
}

// The 16-bit kinds show the persistent word in a configuration bank; the bank's
// checksum moves with it so the bank stays as consistent as it was.
void Model::writePersistentCopy() {
  if (profile_.persistentBank < 0) return;
  Bank *bank = registers_.bank(profile_.persistentBank);
  const auto at = static_cast<std::size_t>(profile_.persistentAddress);
  const auto high = static_cast<std::uint8_t>(persistent_ >> 8);
  const auto low = static_cast<std::uint8_t>(persistent_);
  // The checksum is adjusted incrementally, removing the old two bytes and adding the new ones mod
  // 256. A deliberately wrong checksum therefore stays wrong by the same amount. Only the low 16
  // bits of the persistent word are shown.
  bank->ram[63] = static_cast<std::uint8_t>(bank->ram[63] - bank->ram[at] - bank->ram[at + 1] + high + low);
  bank->ram[at] = high;
  bank->ram[at + 1] = low;
}

// The read head's present view, for a read of the debug bank.
void Model::refreshSensorDebug() {
  const std::int64_t perTurn = std::int64_t{1} << profile_.singleturnBits;
  // Raw counts are used, so the offset and the power-up jump do not move the debug view. Cycle
  // time varies from 2750 to 2790 clocks.
  const std::int64_t counts = rawCounts();
  std::uniform_int_distribution<int> jitter(0, 40);
  const ReadHead head{.layout = debug_layout(profile_.family, profile_.firmware.comm),
                      .codeLength = codeLength_,
                      .turn = static_cast<double>(counts - floor_div(counts, perTurn) * perTurn) /
                              static_cast<double>(perTurn),
                      .tilt = sensorTilt_,
                      .cycleTime = static_cast<std::uint16_t>(kCycleClocks + jitter(random_)),
                      .resetCount = static_cast<std::uint8_t>(powerUps_),
                      .speedRpm = static_cast<std::int16_t>(std::lround(rpm_))};
  registers_.bank(kSensorDebugBank)->ram = sensor_debug_bank(head);
}

bool Model::debugUnlocked() const {
  const Bank *bank = registers_.bank(kSensorDebugBank);
  return bank != nullptr && !bank->hidden;
}

// --- supply and faults ---------------------------------------------------------------

void Model::setSupply(bool on) {
  // Only an off-to-on transition powers up, so a repeated 'N' does not reboot. Switching off
  // cancels self-calibration.
  if (on && !supplyOn_) powerUp();
  supplyOn_ = on;
  if (!on) selfCalibration_.cancel();
}

// RAM comes back from non-volatile memory with bank 0 selected and the debug banks
// locked; the encoder answers again once it has booted, at the same position unless a
// power-up jump is injected.
void Model::powerUp() {
  registers_.powerOn();
  key_ = KeyState::None;
  // The key and command registers read 0 after power-up, and the key must be written again.
  registers_.setFixed(0x48, 0);
  registers_.setFixed(0x49, 0);
  // Until this time passes, booting keeps encoderAnswers false.
  bootUntil_ = now() + bootDelaySeconds_;
  ++powerUps_;
  powerUpJump_ = 0;
  if (faults_.powerUpJumpCounts != 0) {
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // With no probability the jump happens once and clears its count, so later power-ups do not
    // jump until setFaults sets it again. Otherwise each power-up draws anew.
    if (faults_.powerUpJumpProbability <= 0) {
      powerUpJump_ = faults_.powerUpJumpCounts;
      faults_.powerUpJumpCounts = 0;
    } else if (chance(random_) < faults_.powerUpJumpProbability) {
      powerUpJump_ = faults_.powerUpJumpCounts;
    }
  }
  refreshLive();
}

void Model::setFaults(const Faults &faults) {
  faults_ = faults;
  applyFaultsToRegisters();
}

// The faults that live in register contents: wrong checksums, a stuck cell, a fault record.
void Model::applyFaultsToRegisters() {
  if (profile_.family == 3) set_checksum(registers_.bank(2), faults_.badIdentityChecksum);
  // The data sheet checksums are set only when fixed register 0x41 holds kEdsCommonBank.
  if (registers_.fixed(0x41) == kEdsCommonBank) {
    set_checksum(registers_.bank(kEdsCommonBank), faults_.badEdsCommonChecksum);
    set_checksum(registers_.bank(kEdsProfileBank), faults_.badEdsProfileChecksum);
  }
  Bank *stuck = registers_.bank(faults_.stuckCellBank);
  if (stuck != nullptr && faults_.stuckCellAddress >= 0 &&
      faults_.stuckCellAddress < RegisterSpace::kBankSize) {
    const auto at = static_cast<std::size_t>(faults_.stuckCellAddress);
    // The stuck cell is forced in both copies. Later bissWrite calls store 0xFF there as well.
    stuck->ram[at] = 0xFF;
    stuck->stored[at] = 0xFF;
  }
  if (profile_.sensorDebug) write_fault_record(registers_, faults_.hardFaultRecorded);
}

void Model::setEncoderPresent(bool present) {
  present_ = present;
  // Restoring presence also clears the encoderAbsent fault. Clearing presence leaves the fault as
  // it is.
  if (present) faults_.encoderAbsent = false;
}

bool Model::encoderAnswers() {
  return supplyOn_ && encoderPresent() && !booting() &&
         !selfCalibration_.running(registers_, profile_, now());
}

// --- BiSS register access -------------------------------------------------------------

Model::WriteResult Model::bissWrite(int address, std::uint8_t value) {
  if (address < RegisterSpace::kBankSize) {
    const int bank = registers_.selected();
    // Banked writes go to the selected bank, and only if it is writable. A stuck cell stores 0xFF
    // but still reports Ok.
    if (!bank_writable(registers_, profile_, bank)) return WriteResult::NotWritable;
    const bool stuck = bank == faults_.stuckCellBank && address == faults_.stuckCellAddress;
    registers_.write(address, stuck ? 0xFF : value);
    return WriteResult::Ok;
  }
  switch (address) {
    case RegisterSpace::kBankSelect:
      registers_.select(value);  // a refused bank keeps the previous selection
      return WriteResult::Ok;
    case 0x48:
      registers_.setFixed(0x48, value);
      // The key value arms the key, and the debug key advances it only when already armed. Any
      // other value disarms it, so the debug key alone does nothing.
      if (value == kKey)
        key_ = KeyState::Armed;
      else if (value == kDebugKey && key_ == KeyState::Armed)
        key_ = KeyState::DebugArmed;
      else
        key_ = KeyState::None;
      return WriteResult::Ok;
    case 0x49:
      registers_.setFixed(0x49, value);
      runCommand(value);
      return WriteResult::Ok;
    default:
      // Fixed registers other than the bank select, key and command registers refuse writes.
      return WriteResult::NotWritable;
  }
}

// A command written to 0x49 runs only right after the key; each command uses the key up.
// The debug banks open after the key and a second key (family 3: the key alone).
void Model::runCommand(std::uint8_t code) {
  const KeyState key = key_;
  // The key is used up before the code is checked, so every write to 0x49 needs a fresh key, valid
  // command or not.
  key_ = KeyState::None;
  const bool debugKey = key == KeyState::DebugArmed || (key == KeyState::Armed && profile_.family == 3);
  if (code == kOpenDebugBanks && debugKey) {
    for (const int number : {kSensorDebugBank, kFaultRecordBanks[0], kFaultRecordBanks[1]})
      if (Bank *b = registers_.bank(number)) b->hidden = false;
    return;
  }
  // A DebugArmed key does not run ordinary commands; they need the plain key.
  if (key != KeyState::Armed) return;
  switch (code) {
    case 0x63:
      save_configuration(registers_, profile_);
      break;
    case 0x75:
      // With userSaveLost the command is accepted but nothing reaches the stored copy.
      if (!faults_.userSaveLost) registers_.store(BankRole::User);
      break;
    case 0x62:
      persistent_ = 0;
      writePersistentCopy();
      break;
    case 0x6D:
      applyMultiturnPreset();
      break;
    case 0x72:
      // The turn shift is cleared only when the reset went through. The persistent copy is
      // rewritten either way, so the bank shows the current word.
      if (factory_reset(registers_, profile_)) multiturnShift_ = 0;
      writePersistentCopy();
      break;
    case 0x41:
      selfCalibration_.start(registers_, profile_, now());
      break;
    default:
      break;
  }
}

// The reported multiturn count becomes the preset register's value.
void Model::applyMultiturnPreset() {
  if (profile_.multiturnPresetBank < 0) return;
  const Bank *bank = registers_.bank(profile_.multiturnPresetBank);
  const auto preset = static_cast<std::int64_t>(get_be(bank->ram, profile_.multiturnPresetAddress, 4));
  const std::int64_t counts = rawCounts();
  // With 5 turns reported and a preset of 100, the shift grows by 95 and multiturn() then returns
  // 100. The raw count is unchanged, and the shaft is re-anchored at that count.
  multiturnShift_ += preset - multiturn();
  rebaseShaft(counts);
}

}  // namespace sim
