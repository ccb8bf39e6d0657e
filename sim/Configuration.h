#pragma once

#include "sim/Profiles.h"
#include "sim/RegisterSpace.h"

namespace sim {

// The configuration and error-map banks and the commands that store or reset them.
// A write-protect register (0x2E of bank 0, 0x3E of bank 3 for family 3) that holds a
// value other than 0xC6 in non-volatile memory locks both for good.

bool configuration_locked(const RegisterSpace &registers, const Profile &profile);

// Whether a client may write the bank's registers.
bool bank_writable(const RegisterSpace &registers, const Profile &profile, int bank);

// Command 0x63: the error map's checksums and every configuration bank's checksum
// (register 0x3F, the low 8 bits of the sum of 0x00-0x3E) are computed anew, then both
// go to non-volatile memory. A locked encoder saves nothing.
void save_configuration(RegisterSpace &registers, const Profile &profile);

// Command 0x72: configuration and error map as they left the factory, in RAM and in
// non-volatile memory; false (and nothing reset) when locked.
bool factory_reset(RegisterSpace &registers, const Profile &profile);

}  // namespace sim
