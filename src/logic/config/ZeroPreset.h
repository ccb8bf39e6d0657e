#pragma once

// The arithmetic and the texts of the zero preset: the encoder's present position
// becomes its new zero, two counts short of it.

#include "logic/EncoderTypes.h"

#include <QString>

// 2^singleturnBits: the counts of one revolution. The offset register holds 32 bits,
// so resolutions above 32 bits count as 32.
quint64 ZeroModulus(int singleturnBits);

// (offset + position - 2) reduced to 0 .. modulus - 1.
quint64 NewZeroPosition(quint64 offset, quint64 position, quint64 modulus);

// What makes the frame or the data sheet unfit for a zero preset, each item followed
// by ", " ("Timeout, CRC, "); empty when there is nothing.
QString ZeroPresetErrors(const TEncoderPosition &frame, bool edsCommonChecksumOk, bool edsProfileChecksumOk);

// "Current zero pos: " + offset + "\r\nEncoder pos: " + position + "\r\n".
QString ZeroPositionsText(quint64 offset, quint64 position);
// "New zero pos: " + zero + "\r\nMultiturn preset: 0".
QString NewZeroText(quint64 zero);
