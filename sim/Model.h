#pragma once

#include "sim/Command.h"
#include "sim/Faults.h"
#include "sim/Profiles.h"
#include "sim/RegisterSpace.h"
#include "sim/SelfCalibration.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

namespace sim {

// The U380-4K interface and the encoder behind it, without any transport.
//
// Commands go in as parsed `Command`s (see CommandParser) and come back as reply texts
// ending in a carriage return, exactly as the interface sends them. Everything else is
// for tests and the demo to drive the encoder directly:
//
//  * Registers: `reg`/`setReg` read and write any register of any bank (RAM) without
//    protection or side effects; `storedReg`/`setStoredReg` the non-volatile copy.
//    Addresses 0x40-0x7F ignore the bank. `selectedBank`, `bankExists`. Banks 0 to the
//    profile's last bank all exist; selecting a bank that does not (or a debug bank
//    while locked) keeps the previous selection, which register 0x40 then reads.
//  * Shaft: `setPosition(mt, st)` as the frame reports it (the configured offset and any
//    multiturn preset already applied), `setShaftAngle(degrees)` keeps the multiturn
//    count, `setShaftRpm` turns the shaft (and sets the reported velocity), `multiturn`,
//    `singleturn`. `setClock` replaces the time source (seconds) so tests can move time.
//    `setPositionNoise` adds Gaussian noise (standard deviation in counts) to each frame.
//  * Live status: `setStatusWord` (16 or 32 bits by kind), `setTemperature` (°C),
//    `setSignalLevel(base, eccentricity, phaseDeg)`: the level varies over the turn as
//    base x (1 + eccentricity x cos(angle - phase)), as an eccentrically mounted ring
//    would; `setBbmStatus` (Dravo), `setPersistentStatus`/`persistentStatus` (the word
//    latches every live status bit until cleared by key + 0x62).
//  * Supply and line: `setSupply` (the interface's "N"/"F": power-on reloads RAM from
//    non-volatile memory, re-locks the debug banks and keeps the encoder silent for the
//    boot delay, `setBootDelayMs`), `setEncoderPresent`, `setFrameError`,
//    `setFrameWarning`.
//  * Self-calibration: `setSelfCalibration` (duration, outcome, measured mounting).
//  * Sensor debug view: `setSensorTilt`, the read-head tilt the debug bank shows.
//  * Faults: `faults`/`setFaults` at run time (see Faults).
//
// Not thread-safe by itself: PtyServer runs it under its lock (PtyServer::withModel).
class Model {
 public:
  static constexpr unsigned kDefaultBootDelayMs = 40;

  // Throws std::invalid_argument for a profile not in profile_names() or a variant the
  // profile cannot take.
  explicit Model(const std::string &profile = "nivux", std::uint64_t seed = 1, const Faults &faults = {},
                 const Variant &variant = {});

  const Profile &profile() const { return profile_; }
  int family() const { return profile_.family; }

  // --- the interface -------------------------------------------------------------
  // The reply the interface sends for the command; empty when it sends none.
  std::string execute(const Command &command);
  // execute() with the reply-level faults applied (dropped or garbled replies).
  std::optional<std::string> respond(const Command &command);
  int exchanges() const { return exchanges_; }

  // --- registers -----------------------------------------------------------------
  std::uint8_t reg(int bank, int address) const;
  void setReg(int bank, int address, std::uint8_t value);
  std::uint8_t storedReg(int bank, int address) const;
  void setStoredReg(int bank, int address, std::uint8_t value);
  bool bankExists(int bank) const { return registers_.hasBank(bank); }
  int selectedBank() const { return registers_.selected(); }
  RegisterSpace &registers() { return registers_; }
  const RegisterSpace &registers() const { return registers_; }
  // Whether the configuration is locked by a saved write-protect value other than 0xC6.
  bool configurationLocked() const;

  // --- shaft ---------------------------------------------------------------------
  void setPosition(std::int64_t multiturn, std::uint64_t singleturn);
  void setShaftAngle(double degrees);
  void setShaftRpm(double rpm);
  double shaftRpm() const { return rpm_; }
  std::int64_t multiturn() const;
  std::uint64_t singleturn() const;
  void setClock(std::function<double()> secondsNow);
  void setPositionNoise(double countsSigma) { noiseSigma_ = countsSigma; }

  // --- live status ---------------------------------------------------------------
  void setStatusWord(std::uint32_t word);
  std::uint32_t statusWord() const { return status_; }
  void setTemperature(double celsius) { temperature_ = celsius; }
  void setSignalLevel(double base, double eccentricity = 0.0, double phaseDeg = 0.0);
  // The level at the present shaft angle.
  std::uint32_t signalLevel() const;
  void setBbmStatus(std::uint8_t bits) { bbm_ = bits; }
  void setPersistentStatus(std::uint32_t word);
  std::uint32_t persistentStatus() const { return persistent_; }

  // --- supply and line -----------------------------------------------------------
  void setSupply(bool on);
  bool supplyOn() const { return supplyOn_; }
  void setBootDelayMs(unsigned ms) { bootDelaySeconds_ = ms / 1000.0; }
  bool booting() const { return now() < bootUntil_; }
  int powerUps() const { return powerUps_; }
  // Also clears Faults::encoderAbsent when the encoder comes back.
  void setEncoderPresent(bool present);
  bool encoderPresent() const { return present_ && !faults_.encoderAbsent; }
  void setFrameError(bool active) { faults_.frameError = active; }
  void setFrameWarning(bool active) { faults_.frameWarning = active; }

  // --- self-calibration and the sensor debug view ----------------------------------
  void setSelfCalibration(const SelfCalibrationSettings &settings) { selfCalibration_.configure(settings); }
  const SelfCalibrationSettings &selfCalibration() const { return selfCalibration_.settings(); }
  void setSensorTilt(double tilt) { sensorTilt_ = tilt; }
  bool debugUnlocked() const;

  // --- faults --------------------------------------------------------------------
  const Faults &faults() const { return faults_; }
  void setFaults(const Faults &faults);
  std::mt19937_64 &random() { return random_; }

 private:
  enum class WriteResult { Ok, NotWritable };
  enum class KeyState { None, Armed, DebugArmed };

  bool encoderAnswers();
  double now() const { return clock_(); }
  std::int64_t rawCounts() const;
  void rebaseShaft(std::int64_t rawCounts);
  std::int64_t positionOffset() const;
  std::int64_t reportedCounts() const;
  std::int64_t turnsOf(std::int64_t counts) const;  // the multiturn count of a reported count
  std::uint64_t withinTurn(std::int64_t counts) const;

  std::string positionReply();
  std::string readReply(int count, int address);
  std::string writeReply(int value, int address);
  std::string fillReply(int index, int value);
  std::string commitReply(int count, int address);
  std::string letterReply(char letter);

  WriteResult bissWrite(int address, std::uint8_t value);
  void runCommand(std::uint8_t code);
  void applyMultiturnPreset();
  void powerUp();
  void refreshLive();
  void refreshSensorDebug();
  void writePersistentCopy();
  void applyFaultsToRegisters();

  Profile profile_;
  RegisterSpace registers_;
  Faults faults_;
  std::mt19937_64 random_;
  std::function<double()> clock_;

  // Shaft: raw counts at a reference time, and the speed since.
  std::int64_t rawCounts0_ = 0;
  double time0_ = 0.0;
  double rpm_ = 0.0;
  std::int64_t multiturnShift_ = 0;
  std::int64_t powerUpJump_ = 0;  // counts the position is misread by since the last power-up
  double noiseSigma_ = 0.0;

  std::uint32_t status_ = 0;
  std::uint32_t persistent_ = 0;
  double temperature_ = 36.0;
  double signalBase_ = 2500;
  double signalEccentricity_ = 0.15;
  double signalPhaseDeg_ = 40;
  std::uint8_t bbm_ = 0;

  bool supplyOn_ = true;
  bool present_ = true;
  double bootDelaySeconds_ = kDefaultBootDelayMs / 1000.0;
  double bootUntil_ = -1.0;
  int powerUps_ = 0;
  KeyState key_ = KeyState::None;
  SelfCalibration selfCalibration_;
  double sensorTilt_ = 0.0;
  int codeLength_ = 7;  // of the code ring, from the part number

  std::array<std::uint8_t, 64> writeBuffer_{};
  int dataLength_ = 8;
  int frequencyCode_ = 4;
  int exchanges_ = 0;
  int biSSTimeouts_ = 0;
  int frames_ = 0;
};

}  // namespace sim
