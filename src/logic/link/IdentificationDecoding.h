#pragma once

// Encoder identification decided from the bytes of the encoder's registers, without a
// port: the link reads the banks in the identification's order (ReadEncoderSignature)
// and hands each read here. Every function accepts any bytes.

#include "logic/EncoderTypes.h"

// The fixed registers 0x40-0x7F (a 64-register read from 0x40): the BiSS device ID and
// manufacturer ID always; for every kind but the device-ID one also the data-sheet
// bank, profile, data length, serial number (and its base-36 text), the maker's major
// version (0x77, which means family 3 when it is 4) and part number, and the family
// the part number's prefix decides. family keeps its value when nothing decides it.
// Returns false for the device-ID kind (family FamilyDeviceId), which has none of the
// maker's fields.
bool DecodeFixedRegisters(const TBiSS_bank &fixed, TEncoderSignature &signature, quint8 &family);

// The device-ID kind's frame lengths from its register 0x00: false, lengths untouched,
// for a singleturn code outside 3..13.
bool DecodeDeviceIdLengths(quint8 register0, quint8 &singleturnBits, quint8 &multiturnBits);

// The maker's serial text in the fixed registers 0x5C-0x63.
QString FixedSerialText(const TBiSS_bank &fixed);

// Whether a family 2 encoder uses the older version layout: the version word of bank-0
// registers 0x2F-0x30 (words, a read of 8 registers from 0x2F) is not 2.
bool UsesOlderVersionLayout(quint8 family, const TBiSS_bank &words);

// The four version words of an 8-register read (from 0x2F, or 0x33 for the older
// layout) and the version text they make.
void DecodeVersionWords(const TBiSS_bank &words, TEncoderSignature &signature);

// The extended serial number in bank-1 registers 0x00-0x0F.
QString ExtendedSerialText(const TBiSS_bank &bank1);

// Family 3's identification block, bank 2: serial, part number, version and hash.
// True when its checksum holds (the sum of bytes 0-62, modulo 256, is byte 63).
bool DecodeBank2Block(const TBiSS_bank &bank2, TEncoderSignature &signature);
