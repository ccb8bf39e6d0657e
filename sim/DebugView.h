#pragma once

#include "sim/RegisterSpace.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace sim {

// How the encoder lays out its sensor debug bank 223: family 3 (56 sensors, comparison
// level and decoding selector), the current layout of the other NivUX kinds (53
// sensors, decoding sensor, cycle time, reset counter) and the one of communication
// version 7 and below (no decoding sensor, the speed instead).
enum class DebugLayout { Family3, Current, Old };
DebugLayout debug_layout(int family, unsigned commVersion);
int sensor_count(DebugLayout layout);

// The code ring carries an absolute code: every window of L consecutive bits is unique,
// so the L bits under the read head tell the position. L follows from the part number's
// ring code (characters 3-5) as the program derives it; "ZT5" parts have L = 5.
int code_length_of(std::string_view partNumber);
// Sensors per code bit for the code length (the read head spans L bits).
int bit_pitch(int codeLength);
// The ring's bits, 2^L - 1 of them around one turn.
std::vector<bool> ring_code(int codeLength);

// The magnetic field of one code bit is one period of a sine whose sign is the bit's,
// so a sensor in the first quarter of a bit sees the bit's sign at full strength. A
// tilted read head sees a field that grows linearly along the head: by the program's
// estimate (the difference of the slopes of the maximum and minimum envelope, times
// 100) it is as tilted as `tilt`.
struct ReadHead {
  DebugLayout layout = DebugLayout::Current;
  int codeLength = 7;
  double turn = 0.0;  // shaft angle in turns, 0 <= turn < 1
  double tilt = 0.0;
  std::uint16_t cycleTime = 2750;  // encoder clocks
  std::uint8_t resetCount = 0;
  std::int16_t speedRpm = 0;
};

inline constexpr int kSensorAmplitude = 80;
inline constexpr int kComparisonLevel = 3;
inline constexpr int kComparisonWarning = 24;

BankBytes sensor_debug_bank(const ReadHead &head);

// The fault record in banks 224 and 225: erased (0xFF) or a recorded hard fault, the
// processor's stacked registers and fault status words followed by a call trace.
void write_fault_record(RegisterSpace &registers, bool faultRecorded);

}  // namespace sim
