#pragma once

// What the Direct registers page derives from an encoder's registers and from the
// maker's part number: the texts of the register panels, the code-ring geometry,
// the air-gap coefficients, the clock and the firmware gates. Pure functions, so
// every rule is tested without a window or an encoder.

#include "logic/EncoderTypes.h"

#include <QString>
#include <optional>

// Characters 3 to 5 of the part number as an integer; 222 when they are missing or
// not a number.
int RingCode(const QString &partNumber);

// Code-ring diameter in mm for a ring code; 1.0 for a code without a ring.
float RingDiameter(int ringCode);

// Code length (5..10) of the ring; "ZT5" part numbers always have 5.
qint32 CodeLength(int ringCode, const QString &partNumber);

struct TAirGapCoefficients {
  float K = 0.0f;  // µm per unit of ln(signal level)
  float N = 0.0f;  // µm
};

// The air-gap estimate's coefficients by code length, with the family-3 and the
// early-QD115 corrections applied.
TAirGapCoefficients AirGapCoefficients(qint32 codeLength, quint8 family, const QString &partNumber,
                                       quint32 firmwareBuild);

struct TEncoderData {
  int RingCode = 222;
  qint32 CodeLength = 10;
  float RingDiameter = 1.0f;
  TAirGapCoefficients AirGap;
};

TEncoderData DeriveEncoderData(const QString &partNumber, quint8 family, quint32 firmwareBuild);

// 64 when the part number carries the 64 MHz marker "R06" or "P0" after its first
// character; nullopt when it says nothing about the clock.
std::optional<qint32> EncoderClockMhz(const QString &partNumber);

// Family Dravo: the magnet type, characters 11 and 12 of the part number.
QString DravoMagnetType(const QString &partNumber);

// The "ZT" kind: millimetres per 10000 counts, characters 7 to 9 of the part
// number; 1 when they are not a number.
qint32 ZtScaleNominator(const QString &partNumber);
inline constexpr quint16 ZtScaleDenominator = 10000;

// "0x" and two upper-case hexadecimal digits.
QString RegisterHexText(quint8 value);

// The panel and label texts of the standard registers 0x40-0x7F (registers is the
// buffer of a 64-register read from 0x40).
struct TStandardRegisterTexts {
  QString BankSelect;      // pnl0x40
  QString EdsBank;         // pnl0x41
  QString ProfileId;       // pnl0x42
  QString ProfileName;     // lbl0x42
  QString ScdLength;       // pnl0x43
  QString ScdLengthText;   // lbl0x43
  QString SerialNumber;    // pnl0x44
  QString DeviceId;        // pnl0x78
  QString ManufacturerId;  // pnl0x7E
  QString Manufacturer;    // lblManufIDTxt
  bool IsMaker = false;    // the maker's BiSS manufacturer ID 0x4B56
};

TStandardRegisterTexts StandardRegisterTexts(const TBiSS_bank &registers);

// The identification block shown on the two status pages.
QString IdentificationText(quint32 serialNumber, const QString &serialDecoded, const QString &firmware);

// Firmware the NivUX pages were written for: 4.x, or 2.x from 2.3.8 on (each
// number compared on its own).
bool IsFirmwareSupported(quint32 major, quint32 minor, quint32 comm);
QString UnsupportedFirmwareMessage(const QString &firmware);

// Controls of the configuration and status pages that only some firmware builds
// support (families 1 to 3).
struct TFirmwareGates {
  bool WriteProtect = false;
  bool MultiturnArc = false;
  bool PersistentStatus = false;
  bool ExtendedSerial = false;
};

TFirmwareGates FirmwareGates(quint8 family, const TEncoderSignature &signature);

// The value typed into the key or command edit: blanks around, then decimal digits or
// "0x" and hexadecimal digits (either case), and nothing else; nullopt for any other
// text and for a value above 255.
std::optional<quint8> ParseRegisterByte(const QString &text);
