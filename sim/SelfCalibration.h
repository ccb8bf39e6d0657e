#pragma once

#include "sim/Profiles.h"
#include "sim/RegisterSpace.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// How a self-calibration ends. The one-byte status of families 1, 2, 4 and 5 has bits
// only for the first five; the others report there as "out of range".
enum class SelfCalOutcome {
  Success,
  NoCorrection,  // finished, nothing to correct
  Timeout,
  OutOfRange,
  ArcOutOfRange,  // the calibration arc lies outside 180-360 degrees
  EncoderError,
  NumericalError,
  RadialDisplacement,  // read head shifted too far
  WriteError,          // the results could not be stored
};

std::optional<SelfCalOutcome> self_cal_outcome_named(std::string_view name);
std::vector<std::string> self_cal_outcome_names();  // "success", "no-correction", ...

struct SelfCalibrationSettings {
  double seconds = 2.0;  // how long the procedure keeps the encoder busy
  SelfCalOutcome outcome = SelfCalOutcome::Success;
  bool userErrorMap = false;  // the status also reports a user error map in use
  // The mounting the procedure measures: code-ring eccentricity and its angle, and the
  // read head's radial shift.
  double eccentricityUm = 12.0;
  double eccentricityAngleDeg = 40.0;
  double radialShiftUm = -3.0;
};

// The status bits, without the procedure counter, an outcome leaves: the one-byte status
// (families 1, 2, 4, 5) or the 32-bit word of family 3.
std::uint32_t self_cal_status_bits(int family, SelfCalOutcome outcome, bool userErrorMap);

// The encoder's self-calibration, started by key + command 0x41. While it runs the
// encoder answers nothing. When it ends, the procedure counter (the status's two low
// bits) moves on, the status bits tell the outcome and the measured mounting is in the
// result registers: bank 0 0x1B-0x20 (layout A) or bank 4 0x06-0x0B (family 3), with
// the status in fixed register 0x52 (0x50 for Dravo) or bank 4 0x00-0x03 (family 3).
// An arc register outside 180-360 makes any outcome "arc out of range".
class SelfCalibration {
 public:
  void configure(const SelfCalibrationSettings &settings) { settings_ = settings; }
  const SelfCalibrationSettings &settings() const { return settings_; }

  void start(const RegisterSpace &registers, const Profile &profile, double now);
  // Whether the procedure still runs; when it has just ended, writes its results.
  bool running(RegisterSpace &registers, const Profile &profile, double now);
  void cancel() { busyUntil_ = -1.0; }

 private:
  void finish(RegisterSpace &registers, const Profile &profile) const;

  SelfCalibrationSettings settings_;
  SelfCalOutcome outcome_ = SelfCalOutcome::Success;
  double busyUntil_ = -1.0;
};

}  // namespace sim
