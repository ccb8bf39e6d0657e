/*
 * Builds the read-head view the encoder shows in its sensor debug bank, and the fault record
 * banks. debug_layout and sensor_count pick the bank's shape. code_length_of turns the part number
 * into a code length L, and L fixes both the sensor pitch (bit_pitch) and the ring's bit sequence
 * (ring_code). sensor_debug_bank samples the ring under each sensor at the shaft's turn, picks the
 * decoding sensor, reads two L-bit windows there and adds the layout's trailing fields.
 * write_fault_record sets each fault bank's RAM and stored copy together, either erased or holding
 * one fixed record.
 */
#include "sim/DebugView.h"

#include "sim/Profiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace sim {

DebugLayout debug_layout(int family, unsigned commVersion) {
  // Family 3 keeps its layout at every communication version. For the other families, version 7
  // gives Old and version 8 gives Current.
  if (family == 3) return DebugLayout::Family3;
  return commVersion > 7 ? DebugLayout::Current : DebugLayout::Old;
}

int sensor_count(DebugLayout layout) { return layout == DebugLayout::Family3 ? 56 : 53; }

int code_length_of(std::string_view partNumber) {
  // A "ZT5" prefix decides the length before any digits are parsed.
  if (partNumber.substr(0, 3) == "ZT5") return 5;
  int ringCode = 222;
  // The window starts at index 2 and spans up to three characters. std::min keeps the start within
  // the string, so a part number of two characters or fewer yields an empty window instead of
  // throwing.
  const std::string_view digits = partNumber.substr(std::min<std::size_t>(2, partNumber.size()), 3);
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Only a window that parses entirely as digits replaces the default 222. "07A" stops parsing at
  // 'A', so the default stays and gives length 10.
  if (error == std::errc{} && end == digits.data() + digits.size() && !digits.empty()) ringCode = value;
  // The bounds run from widest to narrowest, so the last one that matches wins. Ring code 60
  // passes 150 and 80 but not 49, giving length 8.
  int length = 10;
  if (ringCode <= 150) length = 9;
  if (ringCode <= 80) length = 8;
  if (ringCode <= 49) length = 7;
  if (ringCode <= 29) length = 6;
  return length;
}

// Lengths 10 and anything not listed give 5 sensors per bit. Length 7 gives 7.
int bit_pitch(int codeLength) {
  switch (codeLength) {
    case 5:
      return 10;
    case 6:
      return 8;
    case 7:
      return 7;
    case 8:
    case 9:
      return 6;
    default:
      return 5;
  }
}

// A maximal-length shift-register sequence: every nonzero window of L bits once per turn.
std::vector<bool> ring_code(int codeLength) {
  // The tap table is indexed by L - 5. The clamp keeps the index in range, so lengths outside 5-10
  // use the nearest entry.
  static constexpr unsigned kTaps[] = {0x14, 0x30, 0x60, 0xB8, 0x110, 0x240};  // L = 5 to 10
  const int length = std::clamp(codeLength, 5, 10);
  const unsigned taps = kTaps[length - 5];
  std::vector<bool> bits;
  // The state starts nonzero and is shifted right, XORing in the taps whenever the bit shifted out
  // was 1. The loop emits 2^L - 1 bits, which is 127 for L = 7.
  unsigned state = 1;
  for (int i = 0; i < (1 << length) - 1; ++i) {
    const bool bit = (state & 1U) != 0;
    bits.push_back(bit);
    state >>= 1;
    if (bit) state ^= taps;
  }
  return bits;
}

BankBytes sensor_debug_bank(const ReadHead &head) {
  const std::vector<bool> code = ring_code(head.codeLength);
  const auto ringBits = static_cast<std::int64_t>(code.size());
  const int sensors = sensor_count(head.layout);
  const int pitch = bit_pitch(head.codeLength);
  const int length = head.codeLength;
  // With turn 0.5 and 127 ring bits, sensor 1 sits at bit 63.5.
  const double start = head.turn * static_cast<double>(ringBits);  // ring position under sensor 1, in bits
  // The double modulo wraps any index, negative ones included, into the ring. With 127 bits, index
  // -1 maps to 126.
  const auto bitAt = [&](std::int64_t index) {
    return code[static_cast<std::size_t>(((index % ringBits) + ringBits) % ringBits)];
  };

  BankBytes bank{};
  // The amplitude tilts linearly around the middle sensor, which keeps kSensorAmplitude. With tilt
  // 16 the gradient is 0.001, so with 53 sensors sensor 0 gets 80 * (1 - 0.026) = 77.92.
  const double gradient = head.tilt / (200.0 * kSensorAmplitude);
  for (int i = 0; i < sensors; ++i) {
    // Sensor i lies i/pitch bits past sensor 1, so each run of pitch sensors spans one bit.
    const double x = start + static_cast<double>(i) / pitch;
    const double field = (bitAt(static_cast<std::int64_t>(std::floor(x))) ? 1.0 : -1.0) *
                         std::sin(2 * std::numbers::pi * (x - std::floor(x)));
    const double amplitude = kSensorAmplitude * (1 + gradient * (i - (sensors - 1) / 2.0));
    // The reading is offset by the comparison level, clamped to the signed byte range and stored
    // as two's complement. A field of -1 at amplitude 80 gives -77, stored as 0xB3.
    const long value = std::clamp(std::lround(kComparisonLevel + amplitude * field), -128L, 127L);
    bank[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::int8_t>(value));
  }

  // The encoder decodes at the sensor of the first bit that lies nearest a quarter bit in.
  int decoding = 0;
  // Only the first pitch sensors (one bit's span) are candidates. Every distance is at most 0.5,
  // so the first sensor always sets best, and on a tie the earlier sensor is kept.
  double best = 1.0;
  for (int i = 0; i < pitch; ++i) {
    const double x = start + static_cast<double>(i) / pitch;
    const double phase = x - std::floor(x);
    // The distance wraps across the bit boundary. Phase 0.95 is 0.7 from 0.25 going forward but
    // 0.3 going the other way, so 0.3 counts.
    const double distance = std::min(std::abs(phase - 0.25), 1 - std::abs(phase - 0.25));
    if (distance < best) {
      best = distance;
      decoding = i;
    }
  }
  const auto firstBit = static_cast<std::int64_t>(std::floor(start + static_cast<double>(decoding) / pitch));
  const auto word = [&](std::int64_t from) {
    std::uint64_t value = 0;
    // The first bit becomes the most significant. With L at most 10, each word fits the two bytes
    // put_be writes below.
    for (int j = 0; j < length; ++j) value = value << 1 | (bitAt(from + j) ? 1U : 0U);
    return value;
  };
  const std::uint64_t first = word(firstBit);
  const std::uint64_t second = word(firstBit + 1);  // the window one bit on, which checks the first

  switch (head.layout) {
    case DebugLayout::Family3:
      // Family 3's 56 sensors fill bytes 0-55, so its fields start at 56. The other layouts have
      // 53 sensors and start at 53 or 54.
      put_be(bank, 56, first, 2);
      put_be(bank, 58, second, 2);
      bank[60] = static_cast<std::uint8_t>(kComparisonLevel);
      bank[61] = kComparisonWarning;
      // The decoding index is scaled to 0-31 across the pitch, and the divisor is kept at least 1.
      // Pitch 7 with sensor 3 gives lround(15.5) = 16.
      bank[62] = static_cast<std::uint8_t>(std::lround(decoding * 31.0 / std::max(pitch - 1, 1)));
      break;
    case DebugLayout::Current:
      // The Current layout stores the decoding sensor 1-based.
      bank[53] = static_cast<std::uint8_t>(decoding + 1);
      put_be(bank, 54, first, 2);
      put_be(bank, 56, second, 2);
      put_be(bank, 58, head.cycleTime, 2);
      bank[60] = head.resetCount;
      break;
    case DebugLayout::Old:
      put_be(bank, 54, first, 2);
      put_be(bank, 56, second, 2);
      // Negative speeds wrap in the 16-bit cast, so -5 rpm is stored as 0xFFFB.
      put_be(bank, 58, static_cast<std::uint16_t>(head.speedRpm), 2);
      put_be(bank, 60, head.cycleTime, 2);
      bank[62] = head.resetCount;
      break;
  }
  return bank;
}

// A missing bank skips only its own part. Sixteen 4-byte words fill all 64 bytes. Writing both RAM
// and the stored copy means a power-up reload keeps the record.
void write_fault_record(RegisterSpace &registers, bool faultRecorded) {
  // R0-R3, R12, LR, PC, xPSR, then CFSR (precise bus fault), HFSR (forced), MMFAR, BFAR,
  // AFSR, the number of faults, the uptime in seconds and the record's mark "HFLT".
  static constexpr std::uint32_t kRegisters[16] = {
      0x20001F40, 0x00000000, 0x0000002A, 0x08004C11, 0x00000000, 0x08003A57, 0x08003A62, 0x61000000,
      0x00008200, 0x40000000, 0x00000000, 0x40013C08, 0x00000000, 0x00000001, 0x0000A8C0, 0x48464C54};
  static constexpr std::uint32_t kTrace[16] = {
      0x08003A62, 0x08003A57, 0x080041D3, 0x08001F0B, 0x08000E45, 0x080002C9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Part 0 writes the register words to the first fault bank, and part 1 writes the trace to the
  // second.
  const std::uint32_t *words[] = {kRegisters, kTrace};
  for (int part = 0; part < 2; ++part) {
    Bank *bank = registers.bank(kFaultRecordBanks[part]);
    if (bank == nullptr) continue;
    BankBytes bytes{};
    bytes.fill(0xFF);
    if (faultRecorded)
      for (int i = 0; i < 16; ++i) put_be(bytes, 4 * i, words[part][i], 4);
    bank->ram = bytes;
    bank->stored = bytes;
  }
}

}  // namespace sim
