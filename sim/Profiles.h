#pragma once

#include "sim/ErrorMap.h"
#include "sim/RegisterSpace.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Where an encoder kind keeps its live values in the fixed registers.
enum class LiveLayout {
  None,     // no live status registers
  NivUX16,  // 0x4A status, 0x4C temperature, 0x4E signal level, 0x50 velocity (16 bits each)
  NivUX32,  // 0x4A status, 0x4E temperature, 0x50 signal level, 0x54 velocity, 0x58 persistent
  Dravo,    // 0x4A status, 0x4C temperature/10, 0x4E velocity/10, 0x51 signal level, 0x53 BBM
};

// The encoder's firmware version as its identification block reports it.
struct Firmware {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned comm = 0;  // communication version; 7 or below means the old debug layout
  unsigned svn = 0;   // build number, which gates most features
  bool operator==(const Firmware &) const = default;
};

// "MAJOR.MINOR.COMM.SVN", four decimal numbers; std::nullopt for anything else.
std::optional<Firmware> parse_firmware(std::string_view text);

// Choices that change an encoder kind beyond its profile, fixed when it is built.
struct Variant {
  std::optional<Firmware> firmware{};       // instead of the kind's own version
  std::optional<std::string> partNumber{};  // instead of the kind's own; its prefix decides the family
  std::optional<int> lastBank{};            // banks 0..lastBank all exist (127: every bank)
  bool singleturnOnly = false;              // no multiturn bits; the data sheet says so too
};

// What distinguishes one simulated encoder kind from another, besides its registers.
struct Profile {
  std::string name;
  int family = 0;  // the program's encoder family code; 0 for a foreign encoder
  int multiturnBits = 12;
  int singleturnBits = 19;
  bool encoderPresent = true;
  LiveLayout live = LiveLayout::None;
  int configBank = -1;           // bank holding the position offset at 0x00-0x03; -1: none
  int writeProtectAddress = -1;  // write-protect register in configBank; -1: none
  int multiturnPresetBank = -1;  // where the multiturn preset register lies
  int multiturnPresetAddress = -1;
  int persistentBank = -1;  // bank-0 copy of the persistent status word (16-bit kinds)
  int persistentAddress = -1;
  double signalBase = 2500;  // signal level around the ring and its eccentric variation
  double signalEccentricity = 0.15;
  double signalPhaseDeg = 40;
  int selfCalStatusAddress = -1;  // fixed register holding the self-calibration status byte
  Firmware firmware{};
  std::string partNumber{};
  int lastBank = 63;  // banks 0 to lastBank exist; the named banks above it as well
  ErrorMapLayout errorMap{};
  bool sensorDebug = false;  // debug banks 223-225 behind the unlock
};

inline constexpr int kEdsCommonBank = 40;
inline constexpr int kEdsProfileBank = 41;
inline constexpr int kFirstUserBank = 48;
inline constexpr int kLastUserBank = 55;
inline constexpr int kSensorDebugBank = 223;
inline constexpr int kFaultRecordBanks[] = {224, 225};
inline constexpr std::uint8_t kWriteAllowed = 0xC6;

std::vector<std::string> profile_names();

// Fills the registers and banks of the named encoder kind (as delivered from the
// factory); std::nullopt for an unknown name. Throws std::invalid_argument for a
// variant the kind cannot take (a part number or version too long for its registers,
// a last bank outside 0-127).
std::optional<Profile> build_profile(std::string_view name, RegisterSpace &registers,
                                     const Variant &variant = {});

}  // namespace sim
