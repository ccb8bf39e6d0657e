/*
 * Describes and fills the simulated error map. The two layout functions say where the map banks
 * and their checksums live. build_error_map creates the checksum bank when it is absent, fills
 * each map bank's RAM point by point from a correction curve over one turn, then calls
 * update_error_map_checksums. That function writes each map bank's byte sum into its checksum
 * register. Only RAM is touched here.
 */
#include "sim/ErrorMap.h"

#include <cmath>
#include <numbers>

namespace sim {

ErrorMapLayout error_map_8bit(unsigned firmwareMinor) {
  // Minor 2 gives 4 banks (12-15) with checksums at 0x3B-0x3E. Minor 3 and up gives 8 banks (8-15)
  // with checksums at 0x37-0x3E.
  const int banks = firmwareMinor < 3 ? 4 : 8;
  return {.pointBits = 8,
          .firstBank = 16 - banks,
          .banks = banks,
          .checksumBank = 0,
          .checksumAddress = 0x37 + (8 - banks)};
}

ErrorMapLayout error_map_16bit() {
  return {.pointBits = 16, .firstBank = 8, .banks = 16, .checksumBank = 24, .checksumAddress = 0x00};
}

int factory_correction(const ErrorMapLayout &layout, int point) {
  // Point indices spread evenly over one turn. The 8-bit layout with 8 banks has 512 points, so
  // point 128 is a quarter turn.
  const double angle = 2 * std::numbers::pi * point / layout.points();
  if (layout.pointBits == 8)
    return static_cast<int>(std::lround(170 * std::sin(angle) + 25 * std::sin(3 * angle + 0.4)));
  return static_cast<int>(std::lround(900 * std::sin(angle) - 250 * std::cos(2 * angle)));
}

void build_error_map(RegisterSpace &registers, const ErrorMapLayout &layout) {
  if (!layout.present()) return;
  // The checksum bank may already exist (bank 0 for the 8-bit layout), so it is added only when
  // absent.
  if (!registers.hasBank(layout.checksumBank)) registers.addBank(layout.checksumBank, BankRole::ErrorMap);
  int point = 0;
  for (int k = 0; k < layout.banks; ++k) {
    BankBytes &map = registers.addBank(layout.firstBank + k, BankRole::ErrorMap).ram;
    if (layout.pointBits == 8) {
      for (int r = 0; r < 64; ++r)
        map[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(factory_correction(layout, point++));
    } else {
      for (int i = 0; i < 32; ++i)
        put_be(map, 2 * i, static_cast<std::uint16_t>(factory_correction(layout, point++)), 2);
    }
  }
  update_error_map_checksums(registers, layout);
}

void update_error_map_checksums(RegisterSpace &registers, const ErrorMapLayout &layout) {
  if (!layout.present()) return;
  // This expects the checksum bank and every map bank to exist, as build_error_map leaves them.
  BankBytes &sums = registers.bank(layout.checksumBank)->ram;
  for (int k = 0; k < layout.banks; ++k)
    sums[static_cast<std::size_t>(layout.checksumAddress + k)] =
        byte_sum(registers.bank(layout.firstBank + k)->ram, 0, 64);
}

}  // namespace sim
