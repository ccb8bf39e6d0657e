#pragma once

// Lowest layer of the link to the U380-4K interface: one ASCII command out, its
// reply back, synchronously within ReplyTimeoutMs, with an optional exchange log.
// Waiting blocks on the port and ends the moment the reply is complete. The module
// holds no port of its own; every call takes the port handle.

#include "logic/EncoderTypes.h"
#include "logic/link/PortProblems.h"

#include <QByteArray>
#include <QString>

class QSerialPort;

// An open serial port, or InvalidPortHandle when none is open.
using TPortHandle = QSerialPort *;
inline constexpr TPortHandle InvalidPortHandle = nullptr;

extern quint32 ReplyTimeoutMs;  // 400 at start; the main window sets 500
extern bool LogCommsEnabled;    // append every command and reply to CommLog
extern QString CommLog;         // "TX:" + command + "\r\n", "RX:" + reply + "\r\n"

// Sends command and collects the reply until it is complete: with expectedLength 0
// up to a carriage return, otherwise at least expectedLength bytes.
qint32 Transact(TPortHandle port, const QByteArray &command, quint32 expectedLength, QByteArray &reply);

// Transact without the sending step; true when at least expectedLength bytes arrived.
bool ReceiveReply(TPortHandle port, quint32 expectedLength, QByteArray &reply);

// Discards whatever waits in the receive queue; false for an invalid handle.
bool PurgePort(TPortHandle port);

// Opens a serial device by its path exclusively at 115200 baud 8N1. Returns
// InvalidPortHandle when it cannot be opened or its line settings cannot be set, and
// then, when problem is given, says why.
TPortHandle OpenPort(const QString &path, TPortProblem *problem = nullptr);

// Closes and frees the port; the handle becomes invalid. False for an invalid handle.
bool ClosePort(TPortHandle &port);
