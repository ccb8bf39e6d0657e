#include "sim/Model.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace sim {

namespace {

constexpr std::uint8_t kKey = 0xB7;
constexpr std::uint8_t kDebugKey = 0xA9;
constexpr double kSelfCalibrationSeconds = 2.0;

double steady_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

Model::Model(const std::string &profile, std::uint64_t seed, const Faults &faults)
    : faults_(faults), random_(seed), clock_(steady_seconds) {
  auto built = build_profile(profile, registers_);
  if (!built) throw std::invalid_argument("unknown simulator profile: " + profile);
  profile_ = *built;
  present_ = profile_.encoderPresent;
  signalBase_ = profile_.signalBase;
  signalEccentricity_ = profile_.signalEccentricity;
  signalPhaseDeg_ = profile_.signalPhaseDeg;
  time0_ = now();
  applyIdentityChecksum();
  refreshLive();
}

// --- registers ---------------------------------------------------------------------

std::uint8_t Model::reg(int bank, int address) const {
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

bool Model::configurationLocked() const {
  if (profile_.writeProtectAddress < 0) return false;
  return storedReg(profile_.configBank, profile_.writeProtectAddress) != kWriteAllowed;
}

// --- shaft ---------------------------------------------------------------------------

void Model::setClock(std::function<double()> secondsNow) {
  const std::int64_t counts = rawCounts();
  clock_ = std::move(secondsNow);
  rebaseShaft(counts);
}

std::int64_t Model::rawCounts() const {
  if (rpm_ == 0.0) return rawCounts0_;
  const double countsPerTurn = std::ldexp(1.0, profile_.singleturnBits);
  return rawCounts0_ + static_cast<std::int64_t>(std::floor(rpm_ / 60.0 * (now() - time0_) * countsPerTurn));
}

void Model::rebaseShaft(std::int64_t rawCounts) {
  rawCounts0_ = rawCounts;
  time0_ = now();
}

std::int64_t Model::positionOffset() const {
  if (profile_.configBank < 0) return 0;
  const Bank *config = registers_.bank(profile_.configBank);
  return static_cast<std::int64_t>(get_be(config->ram, 0, 4));
}

std::int64_t Model::reportedCounts() const { return rawCounts() - positionOffset(); }

std::int64_t Model::multiturn() const {
  return floor_div(reportedCounts(), std::int64_t{1} << profile_.singleturnBits) + multiturnShift_;
}

std::uint64_t Model::singleturn() const {
  const std::int64_t perTurn = std::int64_t{1} << profile_.singleturnBits;
  return static_cast<std::uint64_t>(reportedCounts() - floor_div(reportedCounts(), perTurn) * perTurn);
}

void Model::setPosition(std::int64_t multiturn, std::uint64_t singleturn) {
  const std::int64_t perTurn = std::int64_t{1} << profile_.singleturnBits;
  rebaseShaft((multiturn - multiturnShift_) * perTurn +
              static_cast<std::int64_t>(singleturn % static_cast<std::uint64_t>(perTurn)) + positionOffset());
}

void Model::setShaftAngle(double degrees) {
  const double turn = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0) / 360.0;
  setPosition(multiturn(),
              static_cast<std::uint64_t>(std::floor(turn * std::ldexp(1.0, profile_.singleturnBits))));
}

void Model::setShaftRpm(double rpm) {
  rebaseShaft(rawCounts());
  rpm_ = rpm;
}

// --- live status -------------------------------------------------------------------

void Model::setStatusWord(std::uint32_t word) {
  status_ = word;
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
  return level <= 0 ? 0 : static_cast<std::uint32_t>(std::lround(level));
}

void Model::setPersistentStatus(std::uint32_t word) {
  persistent_ = word;
  refreshLive();
}

// Writes the live values into the registers where the encoder kind keeps them.
void Model::refreshLive() {
  const auto rpm = static_cast<std::int64_t>(std::lround(rpm_));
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
  bank->ram[63] = static_cast<std::uint8_t>(bank->ram[63] - bank->ram[at] - bank->ram[at + 1] + high + low);
  bank->ram[at] = high;
  bank->ram[at + 1] = low;
}

// --- supply and faults ---------------------------------------------------------------

void Model::setSupply(bool on) {
  if (on && !supplyOn_) {
    registers_.powerOn();
    key_ = KeyState::None;
    selfCalBusyUntil_ = -1.0;
    registers_.setFixed(0x48, 0);
    registers_.setFixed(0x49, 0);
    refreshLive();
  }
  supplyOn_ = on;
}

void Model::setFaults(const Faults &faults) {
  faults_ = faults;
  applyIdentityChecksum();
}

void Model::applyIdentityChecksum() {
  if (profile_.family != 3) return;
  for (BankBytes *bytes : {&registers_.bank(2)->ram, &registers_.bank(2)->stored}) {
    (*bytes)[63] = static_cast<std::uint8_t>(byte_sum(*bytes) + (faults_.badIdentityChecksum ? 0x5A : 0));
  }
}

void Model::setEncoderPresent(bool present) {
  present_ = present;
  if (present) faults_.encoderAbsent = false;
}

bool Model::encoderAnswers() const { return supplyOn_ && encoderPresent(); }

// --- BiSS register access -------------------------------------------------------------

std::uint8_t Model::bissRead(int address) { return registers_.read(address); }

bool Model::bankWritable(int bank) const {
  const Bank *b = registers_.bank(bank);
  if (b == nullptr) return false;
  switch (b->role) {
    case BankRole::Configuration:
      return !configurationLocked();
    case BankRole::ErrorMap:
    case BankRole::User:
      return true;
    case BankRole::Identification:
    case BankRole::DataSheet:
    case BankRole::Debug:
      return false;
  }
  return false;
}

Model::WriteResult Model::bissWrite(int address, std::uint8_t value) {
  if (address < RegisterSpace::kBankSize) {
    if (!bankWritable(registers_.selected())) return WriteResult::NotWritable;
    registers_.write(address, value);
    return WriteResult::Ok;
  }
  switch (address) {
    case RegisterSpace::kBankSelect:
      registers_.select(value);  // a refused bank keeps the previous selection
      return WriteResult::Ok;
    case 0x48:
      registers_.setFixed(0x48, value);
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
      return WriteResult::NotWritable;
  }
}

// A command written to 0x49 runs only right after the key; each command uses the key up.
void Model::runCommand(std::uint8_t code) {
  const KeyState key = key_;
  key_ = KeyState::None;
  if (key == KeyState::DebugArmed || (key == KeyState::Armed && profile_.family == 3)) {
    if (code == 0xF4) {
      for (const int number : {223, 224, 225})
        if (Bank *b = registers_.bank(number)) b->hidden = false;
      return;
    }
  }
  if (key != KeyState::Armed) return;
  switch (code) {
    case 0x63:
      saveConfiguration();
      break;
    case 0x75:
      registers_.store(BankRole::User);
      break;
    case 0x62:
      persistent_ = 0;
      writePersistentCopy();
      break;
    case 0x6D:
      applyMultiturnPreset();
      break;
    case 0x72:
      factoryReset();
      break;
    case 0x41:
      selfCalBusyUntil_ = now() + kSelfCalibrationSeconds;
      break;
    default:
      break;
  }
}

void Model::saveConfiguration() {
  // The encoder keeps the checksums of the error-map banks and of each configuration bank.
  if (profile_.family == 2) {
    BankBytes &bank0 = registers_.bank(0)->ram;
    for (int k = 0; k < 8; ++k)
      bank0[static_cast<std::size_t>(0x37 + k)] = byte_sum(registers_.bank(8 + k)->ram, 0, 64);
  } else if (profile_.family == 3) {
    BankBytes &sums = registers_.bank(24)->ram;
    for (int k = 0; k < 16; ++k)
      sums[static_cast<std::size_t>(k)] = byte_sum(registers_.bank(8 + k)->ram, 0, 64);
  }
  registers_.store(BankRole::ErrorMap);
  if (configurationLocked()) return;
  for (auto &[number, bank] : registers_.banks())
    if (bank.role == BankRole::Configuration) registers_.bank(number)->ram[63] = byte_sum(bank.ram);
  registers_.store(BankRole::Configuration);
}

void Model::factoryReset() {
  if (configurationLocked()) return;
  for (auto &[number, bank] : registers_.banks()) {
    if (bank.role != BankRole::Configuration && bank.role != BankRole::ErrorMap) continue;
    Bank *b = registers_.bank(number);
    b->ram = b->factory;
    b->stored = b->factory;
  }
  multiturnShift_ = 0;
  writePersistentCopy();
}

void Model::applyMultiturnPreset() {
  if (profile_.multiturnPresetBank < 0) return;
  const Bank *bank = registers_.bank(profile_.multiturnPresetBank);
  const auto preset = static_cast<std::int64_t>(get_be(bank->ram, profile_.multiturnPresetAddress, 4));
  const std::int64_t counts = rawCounts();
  multiturnShift_ += preset - multiturn();
  rebaseShaft(counts);
}

// While the encoder calibrates itself it answers no register access; when it is done,
// the procedure counter in the low two bits of its status moves on and the results
// are in place.
bool Model::selfCalibrating() {
  if (selfCalBusyUntil_ < 0) return false;
  if (now() < selfCalBusyUntil_) return true;
  selfCalBusyUntil_ = -1.0;
  finishSelfCalibration();
  return false;
}

void Model::finishSelfCalibration() {
  constexpr std::uint64_t eccentricityUm = 12, angleDeg = 40;
  constexpr auto radialShiftUm = static_cast<std::uint16_t>(-3);
  if (profile_.family == 3) {
    Bank *bank4 = registers_.bank(4);
    const std::uint64_t counter = (get_be(bank4->ram, 0, 4) + 1) & 0x3;
    for (BankBytes *bytes : {&bank4->ram, &bank4->stored}) {
      put_be(*bytes, 0x00, 0x10 | counter, 4);  // 0x10: calibrated successfully
      put_be(*bytes, 0x06, eccentricityUm, 2);
      put_be(*bytes, 0x08, angleDeg, 2);
      put_be(*bytes, 0x0A, radialShiftUm, 2);
      (*bytes)[63] = byte_sum(*bytes);
    }
    return;
  }
  if (profile_.selfCalStatusAddress < 0) return;
  const auto counter = static_cast<std::uint8_t>((registers_.fixed(profile_.selfCalStatusAddress) + 1) & 0x3);
  registers_.setFixed(profile_.selfCalStatusAddress, counter);
  if (profile_.family != 2) return;
  Bank *bank0 = registers_.bank(0);
  for (BankBytes *bytes : {&bank0->ram, &bank0->stored}) {
    put_be(*bytes, 0x1B, eccentricityUm, 2);
    put_be(*bytes, 0x1D, angleDeg, 2);
    put_be(*bytes, 0x1F, radialShiftUm, 2);
    (*bytes)[63] = byte_sum(*bytes);
  }
}

}  // namespace sim
