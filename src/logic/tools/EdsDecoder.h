#pragma once

// The electronic data sheet as text: the common part and the BiSS profile BP3, one
// field per line with its unit, and the checksum that guards each part.

#include <QString>

#include "logic/EncoderTypes.h"

// True when the sum of bytes 0..62, modulo 256, equals byte 63.
bool EdsChecksumOk(const TBiSS_bank &bank);

// The common part's fields, each line ending in "\r\n" but the last.
QString EdsCommonText(const TBiSS_bank &bank);

// The BP3 profile's fields, every line ending in "\r\n".
QString EdsProfileText(const TBiSS_bank &bank);

// Coarse plus fine data length of the profile: the singleturn length of the position
// word. Saturates at 255 rather than wrapping to a small, plausible-looking length.
quint8 EdsSingleturnBits(const TBiSS_bank &profile);

// Whether the common part names a profile bank that can be read. Bank 0 is the
// encoder's base bank, never a data sheet (an erased or unset field reads 0), and the
// common part's own bank cannot hold the profile as well.
bool EdsProfileBankValid(quint16 profileBank, quint16 commonBank);
