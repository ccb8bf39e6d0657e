#pragma once

// The encoder as the program knows it, in plain values: a bank of registers, the
// decoded position frame, the identification block and the family it decides. The
// link fills them; every layer reads them.

#include <QString>
#include <array>

using TBiSS_bank = std::array<quint8, 64>;

// Status codes of an exchange (Transact's result, kept in TEncoderPosition::ErrComm).
// Any other value below -1 is a port failure (write error, hang-up, vanished device):
// the port's error mapped to a negative code.
inline constexpr qint32 TransactOk = 0;
inline constexpr qint32 TransactTimeout = -1;
inline constexpr qint32 TransactNoPort = -3;

// A port failure is reported as TransactPortErrorBase - QSerialPort::SerialPortError:
// -104 write error, -105 read error, -106 resource error (hang-up, device gone),
// -110 port not open; other QSerialPort errors map the same way.
inline constexpr qint32 TransactPortErrorBase = -100;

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
