#pragma once

// The U380-4K command protocol: builds every register and position command,
// checks and decodes every reply, keeps the bytes of the last register read and
// words every failure into CommErrorText. Also encoder identification.

#include "link/Serial_driver.h"
#include "logic/EncoderTypes.h"

#include <QString>

// Module state.
extern TPortHandle InterfacePort;
extern TBiSS_bank RegisterBuffer;
extern TBiSS_bank WriteBuffer;
extern QString CommErrorText;
extern quint8 MultiturnBits;
extern quint8 SingleturnBits;
extern TEncoderPosition EncoderPosition;
extern TEncoderSignature EncoderSignature;
extern quint8 EncoderFamily;  // FamilyNivUX at start

// Register 0x40 maps a bank onto 0x00-0x3F.
inline constexpr quint8 BankSelectRegister = 0x40;
// The bank the last write to 0x40 selected; NoBank when another bank may be selected
// (at start, after a failed selection, a new connection or a restart of the encoder).
// Every bank selection goes through WriteRegister or WriteBlock, which keep it.
extern quint16 SelectedBank;

// Results of the data-sheet read (EDS page). Kept here because identification also
// sets the data length of an encoder that has no data sheet.
extern quint8 EdsDataLength;
extern quint16 EdsProfileBank;
extern quint16 UserBankStart;
extern quint16 UserBankEnd;
extern bool EdsCommonChecksumOk;
extern bool EdsProfileChecksumOk;

// Forgets the results of the last data-sheet read: no profile bank, no user banks,
// no data length, neither part intact.
void ResetDataSheetResults();

void RequestPosition();
// The interface's supply command, "N" (on) or "F" (off); returns the exchange's status.
// The encoder restarted by it selects its own bank, so SelectedBank is forgotten.
qint32 SwitchEncoderSupply(bool on, QByteArray &reply);
bool ReadRegisters(quint8 address, quint8 count);
// True when the encoder confirmed the write; exchangeStatus, when given, receives the
// exchange's status (TransactOk when a reply came, whatever it said).
bool WriteRegister(quint8 address, quint8 value, qint32 *exchangeStatus = nullptr);
bool WriteBlock(quint8 address, quint8 count);
quint32 BufferValue(quint8 first, quint8 count);
QString BufferValueText(quint8 first, quint8 count);
quint8 BissCrc6(qint32 groups, quint64 data);

// Identification of the encoder behind the interface; fills EncoderSignature and
// decides EncoderFamily.
bool ReadEncoderSignature();

// Closes InterfacePort and empties the module's texts and records and the exchange
// log; run at process end.
void ShutdownProtocol();
