#pragma once

// Decoding of the interface's replies, free of any port: the protocol operations
// send a command and hand the reply here. Every function accepts any bytes.

#include "logic/EncoderTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The reply without the blanks and control characters (codes up to 32) at both ends.
QByteArrayView TrimReply(QByteArrayView reply);

// The reply to a register read ("R"): on success takes the bytes into buffer (count
// of them, or at a bank end the number the reply names) and returns true. errorText
// receives the words of a failure, the end-of-bank note of a partial read, or is
// emptied on a complete read. buffer is left untouched unless bytes are taken.
bool DecodeReadReply(QByteArrayView command, QByteArrayView trimmedReply, quint8 count, TBiSS_bank &buffer,
                     QString &errorText);

// The reply to a single register write ("Ws"): true when confirmed (errorText emptied).
bool DecodeWriteReply(QByteArrayView command, QByteArrayView trimmedReply, QString &errorText);

// The reply to one write-buffer fill ("Wbf"), as received: true when accepted
// (errorText untouched), otherwise false with the words in errorText.
bool DecodeFillReply(QByteArrayView command, QByteArrayView reply, QString &errorText);

// The reply to a write-buffer commit ("Wcn"): true when confirmed (errorText emptied).
bool DecodeCommitReply(QByteArrayView command, QByteArrayView trimmedReply, QString &errorText);

// The reply to the position command "4", received with status 0, decoded into
// position for a frame of multiturnBits + singleturnBits position bits. Sets
// position.ErrComm (0, or 96..99 for a reply or frame that cannot be decoded) and
// the flags and RxData (the reply as received when the decode stops before reading
// the digits); failure words are appended to errorText. The position fields keep
// their values when the decode stops early.
void DecodePositionReply(QByteArrayView reply, quint8 multiturnBits, quint8 singleturnBits,
                         TEncoderPosition &position, QString &errorText);

// ErrComm of a frame whose lengths exceed the 56 position bits a reply can carry.
inline constexpr qint32 PositionFrameTooLong = 96;
