#pragma once

#include "sim/RegisterSpace.h"

namespace sim {

// Where an encoder kind keeps its error map: the correction table over one turn and a
// checksum per bank (the low 8 bits of the sum of the bank's 64 bytes).
struct ErrorMapLayout {
  int pointBits = 0;  // 8: one signed byte per point; 16: signed big-endian words; 0: no map
  int firstBank = 0;
  int banks = 0;
  int checksumBank = 0;     // the checksum of firstBank + k is in register checksumAddress + k
  int checksumAddress = 0;  // of checksumBank
  bool present() const { return pointBits != 0; }
  int points() const { return banks * (pointBits == 8 ? 64 : 32); }
};

// The 8-bit layout: 8 banks 8-15 (4 banks 12-15 before firmware minor 3), checksums in
// bank 0 registers 0x37-0x3E. The 16-bit layout: banks 8-23, checksums in bank 24.
ErrorMapLayout error_map_8bit(unsigned firmwareMinor);
ErrorMapLayout error_map_16bit();

// The factory map, shaped like a real correction curve (in counts of the map's unit), and
// its checksums. The 8-bit curve reaches beyond +-127, so its stored bytes wrap around
// as the encoder's own maps do.
void build_error_map(RegisterSpace &registers, const ErrorMapLayout &layout);
int factory_correction(const ErrorMapLayout &layout, int point);

// Recomputes the stored checksums from the map banks' present contents.
void update_error_map_checksums(RegisterSpace &registers, const ErrorMapLayout &layout);

}  // namespace sim
