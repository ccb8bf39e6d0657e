/*
 * Simulates a self-calibration run. start() takes the outcome from the settings, overriding it
 * with ArcOutOfRange when a stored arc lies outside 180-360 degrees, and records a finish time.
 * running() is polled with the current time; once that time has passed it calls finish() a single
 * time. finish() writes status bits with a two-bit counter and, for outcomes that measured
 * something, eccentricity, angle and radial shift. Family 3 keeps all of this in bank 4; other
 * kinds put the status in a fixed register and the results in bank 0.
 */
#include "sim/SelfCalibration.h"

#include <cmath>
#include <utility>

namespace sim {

namespace {

// One table serves both lookup by name and the name list, in this order.
constexpr std::pair<const char *, SelfCalOutcome> kOutcomeNames[] = {
    {"success", SelfCalOutcome::Success},
    {"no-correction", SelfCalOutcome::NoCorrection},
    {"timeout", SelfCalOutcome::Timeout},
    {"out-of-range", SelfCalOutcome::OutOfRange},
    {"arc-out-of-range", SelfCalOutcome::ArcOutOfRange},
    {"encoder-error", SelfCalOutcome::EncoderError},
    {"numerical-error", SelfCalOutcome::NumericalError},
    {"radial-displacement", SelfCalOutcome::RadialDisplacement},
    {"write-error", SelfCalOutcome::WriteError},
};

constexpr int kCalibrationBank = 4;  // family 3

bool banked(const Profile &profile) { return profile.family == 3; }

// Layout A keeps the arc (and the results) only from build 2589 on; family 3 always.
bool has_arc(const Profile &profile) {
  if (banked(profile)) return true;
  return profile.configBank == 0 && profile.family != 4 && profile.firmware.svn >= 2589;
}

// Two big-endian bytes from the bank's ram, at 0x04 of bank 4 or 0x19 of bank 0.
std::uint64_t arc_degrees(const RegisterSpace &registers, const Profile &profile) {
  const Bank *bank = registers.bank(banked(profile) ? kCalibrationBank : 0);
  return get_be(bank->ram, banked(profile) ? 0x04 : 0x19, 2);
}

// Writes a field into both copies of a bank and moves the copy's checksum by as much,
// so a bank that was consistent stays so and one that was not stays not.
void put_keeping_checksum(Bank &bank, int at, std::uint64_t value, int width) {
  for (BankBytes *bytes : {&bank.ram, &bank.stored}) {
    const std::uint8_t before = byte_sum(*bytes);
    put_be(*bytes, at, value, width);
    (*bytes)[63] = static_cast<std::uint8_t>((*bytes)[63] + byte_sum(*bytes) - before);
  }
}

}  // namespace

std::optional<SelfCalOutcome> self_cal_outcome_named(std::string_view name) {
  for (const auto &[text, outcome] : kOutcomeNames)
    if (name == text) return outcome;
  return std::nullopt;
}

std::vector<std::string> self_cal_outcome_names() {
  std::vector<std::string> names;
  for (const auto &[text, outcome] : kOutcomeNames) names.emplace_back(text);
  return names;
}

// Family 3 gets a 32-bit word, where the user error map sets bit 20 and each outcome adds kDone or
// kFailed and its own bit. Other families get a single byte in which outcomes without a case share
// 0x08.
std::uint32_t self_cal_status_bits(int family, SelfCalOutcome outcome, bool userErrorMap) {
  if (family == 3) {
    constexpr std::uint32_t kDone = 0x10, kFailed = 0x40;
    std::uint32_t bits = userErrorMap ? 1U << 20 : 0;
    switch (outcome) {
      case SelfCalOutcome::Success:
        return bits | kDone;
      case SelfCalOutcome::NoCorrection:
        return bits | kDone | 0x20;
      case SelfCalOutcome::Timeout:
        return bits | kFailed | 0x100;
      case SelfCalOutcome::OutOfRange:
        return bits | kFailed | 0x2000;
      case SelfCalOutcome::ArcOutOfRange:
        return bits | kFailed;
      case SelfCalOutcome::EncoderError:
        return bits | kFailed | 0x200;
      case SelfCalOutcome::NumericalError:
        return bits | kFailed | 0x1000;
      case SelfCalOutcome::RadialDisplacement:
        return bits | kFailed | 0x8000;
      case SelfCalOutcome::WriteError:
        return bits | kFailed | 1U << 21;
    }
    return bits;
  }
  std::uint32_t bits = userErrorMap ? 0x40 : 0;
  switch (outcome) {
    case SelfCalOutcome::Success:
      return bits;
    case SelfCalOutcome::NoCorrection:
      return bits | 0x20;
    case SelfCalOutcome::Timeout:
      return bits | 0x04;
    case SelfCalOutcome::ArcOutOfRange:
      return bits | 0x10;
    default:
      return bits | 0x08;
  }
}

void SelfCalibration::start(const RegisterSpace &registers, const Profile &profile, double now) {
  outcome_ = settings_.outcome;
  if (has_arc(profile)) {
    const std::uint64_t arc = arc_degrees(registers, profile);
    if (arc < 180 || arc > 360) outcome_ = SelfCalOutcome::ArcOutOfRange;
  }
  // busyUntil_ >= 0 marks a run in progress; now and settings_.seconds are both in seconds.
  busyUntil_ = now + settings_.seconds;
}

bool SelfCalibration::running(RegisterSpace &registers, const Profile &profile, double now) {
  if (busyUntil_ < 0) return false;
  if (now < busyUntil_) return true;
  // Cleared before finish() so a run finishes only once.
  busyUntil_ = -1.0;
  finish(registers, profile);
  return false;
}

void SelfCalibration::finish(RegisterSpace &registers, const Profile &profile) const {
  const std::uint32_t bits = self_cal_status_bits(profile.family, outcome_, settings_.userErrorMap);
  const bool measured = outcome_ != SelfCalOutcome::Timeout && outcome_ != SelfCalOutcome::ArcOutOfRange;
  // Negative eccentricity becomes 0. The angle is folded into 0-359: -30 gives 330, and 359.6
  // rounds to 360 and becomes 0. A shift of -5 µm is stored in two's complement as 0xFFFB.
  const auto eccentricity = static_cast<std::uint16_t>(std::lround(std::max(settings_.eccentricityUm, 0.0)));
  const auto angle = static_cast<std::uint16_t>(
      std::lround(std::fmod(std::fmod(settings_.eccentricityAngleDeg, 360.0) + 360.0, 360.0)) % 360);
  const auto shift =
      static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(settings_.radialShiftUm)));

  if (banked(profile)) {
    Bank &bank = *registers.bank(kCalibrationBank);
    // The low two bits of the previous word plus one, so successive runs count 1, 2, 3, 0.
    const std::uint64_t counter = (get_be(bank.ram, 0x00, 4) + 1) & 0x3;
    put_keeping_checksum(bank, 0x00, bits | counter, 4);
    // Timeout and ArcOutOfRange update only the status; earlier results stay.
    if (!measured) return;
    put_keeping_checksum(bank, 0x06, eccentricity, 2);
    put_keeping_checksum(bank, 0x08, angle, 2);
    put_keeping_checksum(bank, 0x0A, shift, 2);
    return;
  }
  // Kinds without a status register keep no trace of the run.
  if (profile.selfCalStatusAddress < 0) return;
  const int address = profile.selfCalStatusAddress;
  const auto counter = static_cast<std::uint8_t>((registers.fixed(address) + 1) & 0x3);
  registers.setFixed(address, static_cast<std::uint8_t>(bits | counter));
  if (!measured || !has_arc(profile)) return;
  Bank &bank0 = *registers.bank(0);
  put_keeping_checksum(bank0, 0x1B, eccentricity, 2);
  put_keeping_checksum(bank0, 0x1D, angle, 2);
  put_keeping_checksum(bank0, 0x1F, shift, 2);
}

}  // namespace sim
