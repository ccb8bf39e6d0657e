#pragma once

#include <cstdint>
#include <string>

namespace sim {

// The BiSS C single-cycle frame as the interface hands it over: 64 bits, written as
// 16 upper-case hexadecimal digits. From the top: multiturn bits, singleturn bits,
// the error bit, the warning bit (both active low) and the inverted CRC; the bits
// below the frame are zero.
struct FrameContent {
  int multiturnBits = 0;
  int singleturnBits = 0;
  std::uint64_t multiturn = 0;   // only the low multiturnBits are sent
  std::uint64_t singleturn = 0;  // only the low singleturnBits are sent
  bool error = false;
  bool warning = false;
};

// CRC with polynomial x^6 + x + 1, start value 0, over the low `bits` bits of data,
// most significant first, computed one bit at a time (not inverted).
std::uint8_t biss_crc6(std::uint64_t data, int bits);

// The 64-bit frame; with corruptCrc the CRC field is deliberately wrong.
std::uint64_t frame_bits(const FrameContent &content, bool corruptCrc = false);

// frame_bits as 16 upper-case hexadecimal digits.
std::string frame_text(const FrameContent &content, bool corruptCrc = false);

}  // namespace sim
