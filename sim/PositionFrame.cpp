/*
 * Packs a position and two status flags into a left-aligned 64-bit BiSS frame and prints it as
 * hex: frame_text calls frame_bits, which masks each field with low_bits and protects the fields
 * with the inverted result of biss_crc6.
 */
#include "sim/PositionFrame.h"

namespace sim {

namespace {

std::uint64_t low_bits(std::uint64_t value, int bits) {
  // Shifting 1 by 64 is undefined, so a full width passes the value through unchanged, and zero
  // bits gives 0.
  return bits >= 64 ? value : value & ((std::uint64_t{1} << bits) - 1);
}

}  // namespace

std::uint8_t biss_crc6(std::uint64_t data, int bits) {
  unsigned crc = 0;
  for (int i = bits - 1; i >= 0; --i) {
    const unsigned in = static_cast<unsigned>((data >> i) & 1U);
    const unsigned top = (crc >> 5) & 1U;
    crc = (crc << 1) & 0x3F;
    if (top ^ in) crc ^= 0x03;  // x^6 = x + 1 (mod the polynomial)
  }
  return static_cast<std::uint8_t>(crc);
}

std::uint64_t frame_bits(const FrameContent &content, bool corruptCrc) {
  const int m = content.multiturnBits;
  const int s = content.singleturnBits;
  const std::uint64_t position = (low_bits(content.multiturn, m) << s) | low_bits(content.singleturn, s);
  const std::uint64_t status = (content.error ? 0U : 2U) | (content.warning ? 0U : 1U);
  const std::uint64_t data = (position << 2) | status;
  std::uint64_t crc = ~biss_crc6(data, m + s + 2) & 0x3FU;
  if (corruptCrc) crc ^= 0x15U;
  const std::uint64_t frame = (data << 6) | crc;
  // With 12 + 19 position bits the frame is 12 + 19 + 2 + 6 = 39 bits wide and moves up by 25, so
  // its top bit lands on bit 63; this needs the two widths to add up to at most 56.
  return frame << (56 - m - s);
}

std::string frame_text(const FrameContent &content, bool corruptCrc) {
  static constexpr char digits[] = "0123456789ABCDEF";
  const std::uint64_t bits = frame_bits(content, corruptCrc);
  std::string text(16, '0');
  for (int i = 0; i < 16; ++i) text[static_cast<std::size_t>(i)] = digits[(bits >> (60 - 4 * i)) & 0xF];
  return text;
}

}  // namespace sim
