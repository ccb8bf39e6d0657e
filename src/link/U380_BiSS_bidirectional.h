#pragma once

// The U380-4K command protocol: builds every register and position command,
// checks and decodes every reply, keeps the bytes of the last register read and
// words every failure into CommErrorText. Also encoder identification.

#include "link/Serial_driver.h"

#include <QString>
#include <array>

using TBiSS_bank = std::array<quint8, 64>;

struct TEncoderPosition {
  QString RxData;      // the reply; trimmed and upper case after a successful decode
  QString RxBinDebug;  // the 64-bit reply value as 64 "0"/"1" characters
  qint32 MT_value = 0;
  quint32 ST_value = 0;
  qint64 MTST_value = 0;
  qint32 ErrComm = 0;  // status of the last exchange, see TransactOk and 97..99, 999
  bool ErrTimeout = false;
  bool ErrCRC = false;
  bool ErrBit = false;
  bool WarnBit = false;
  quint16 Status = 0;
  qint16 ExtTemperature = 0;
  qint16 SenTemperature = 0;
  quint16 SignalLevel = 0;
};

struct TEncoderSignature {
  quint16 EDS_Common_bank_num = 0xFFFF;
  quint8 Profile = 0;
  quint8 SCD_DataLength = 0;
  quint64 DeviceID = 0;
  quint32 SerialNumber = 0;
  quint16 ManufacturerID = 0;
  QString KVT_Serial;
  QString KVT_PartNumber;
  QString KVT_SerialDecoded;
  QString KVT_ExtendedSerial;
  QString KVT_FWverStr;
  quint32 KVT_FWverMajor = 0;
  quint32 KVT_FWverMinor = 0;
  quint32 KVT_FWverComm = 0;
  quint32 KVT_FWverSVN = 0;
  quint32 KVT_FWverHash = 0;
};

inline constexpr quint16 NoBank = 0xFFFF;

// Encoder families, the values of EncoderFamily as identification decides them.
inline constexpr quint8 FamilyUnknown = 0;     // not identified, or another maker's encoder
inline constexpr quint8 FamilyNivUXv1 = 1;     // NivUX with the older version-word layout
inline constexpr quint8 FamilyNivUX = 2;       // NivUX, current layout; the value at start-up
inline constexpr quint8 FamilyNivUXBank2 = 3;  // NivUX with its identification block in bank 2
inline constexpr quint8 FamilyDravo = 4;
inline constexpr quint8 FamilyZT = 5;        // linear: position in millimetres
inline constexpr quint8 FamilyDeviceId = 6;  // recognised by its device ID alone

// The three NivUX families share the status, configuration and calibration pages.
constexpr bool IsNivUXFamily(quint8 family) { return family >= FamilyNivUXv1 && family <= FamilyNivUXBank2; }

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
bool WriteRegister(quint8 address, quint8 value);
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
