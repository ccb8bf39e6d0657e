#pragma once

// The configuration registers of the maker's encoders: which layout a family uses,
// where each field lies, which firmware builds serve which register, and how the
// pages show them. Pure functions of plain values.
//
// Layout A (NivUX, families 1 and 2): bank 0. Layout B (NivUX with banked
// configuration, family 3): bank 3, and the self-calibration parameters in bank 4.
// Layout C (Dravo, family 4): bank 0. Multi-byte fields are big-endian.

#include "logic/EncoderTypes.h"

#include <QString>
#include <array>
#include <optional>

enum class TConfigLayout { A, B, C };

// The layout of an encoder family; nullopt for a family whose configuration the
// program does not know (then no configuration tool acts on it).
std::optional<TConfigLayout> ConfigLayoutOf(quint8 family);

// The fields the configuration pages read and write, in the order they are written.
enum TConfigField {
  ConfigOffset,
  ConfigPosFilterValue,
  ConfigPosFilterSpeed,
  ConfigVelFilterValue,
  ConfigVelFilterSpeed,
  ConfigMultiturnArc,
  ConfigWriteProtect,
  ConfigFieldCount
};

// A value per field; nullopt where a field was not read, or is not to be written.
using TConfigValues = std::array<std::optional<quint64>, ConfigFieldCount>;
using TConfigTexts = std::array<QString, ConfigFieldCount>;

struct TRegisterSpan {
  quint8 Address = 0;
  quint8 Width = 0;  // bytes
};

// The bank that holds a layout's fields.
quint8 ConfigBank(TConfigLayout layout);

// Where a field lies in its layout's bank; nullopt when the layout has no such field.
std::optional<TRegisterSpan> ConfigFieldSpan(TConfigLayout layout, TConfigField field);

// The caption of a field, as its page labels it; messages name fields by it.
QString ConfigFieldCaption(TConfigField field);

// A field's name on a command line and in configuration profiles, in lower case with
// dashes so a shell takes it as it stands ("position-offset", "write-protect"); and
// the field of such a name, nullopt for any other text.
QString ConfigFieldShellName(TConfigField field);
std::optional<TConfigField> ConfigFieldNamed(const QString &shellName);

// The multiturn counter preset register: bank and span.
quint8 MultiturnPresetBank(TConfigLayout layout);
TRegisterSpan MultiturnPresetSpan(TConfigLayout layout);

// Layout B keeps the self-calibration parameters in a bank of their own.
inline constexpr quint8 CalibrationBankB = 4;
inline constexpr TRegisterSpan CalibrationArcSpanA{0x19, 2};
inline constexpr TRegisterSpan CalibrationTimeoutSpanA{0x21, 1};
inline constexpr TRegisterSpan CalibrationArcSpanB{0x04, 2};
inline constexpr TRegisterSpan CalibrationTimeoutSpanB{0x0C, 1};

// Which registers of its layout an encoder's firmware build serves. Layout A gates
// them by build; layouts B and C serve what they have in every build.
struct TConfigGates {
  bool ReadWriteProtect = false;
  bool WriteWriteProtect = false;  // layout A: only builds 1523 to 9572 take a new value
  bool MultiturnArc = false;       // read and written
  bool CalibrationArc = false;     // read here, written by the self-calibration
  bool CalibrationTimeout = false;
};
TConfigGates ConfigGates(TConfigLayout layout, quint32 firmwareBuild);

// Whether the configuration write writes the field (the layout has it and the
// firmware takes it).
bool ConfigFieldWritten(TConfigLayout layout, const TConfigGates &gates, TConfigField field);

// The value that leaves the configuration open to writes; any other locks it for good.
inline constexpr quint8 WriteAllowed = 0xC6;

// "0x" and the upper-case hexadecimal value without leading zeros: "0x0", "0xC6".
QString WriteProtectText(quint8 value);
// "Write allowed" for the text "0xC6", "Read Only" for anything else.
QString WriteProtectCaption(const QString &writeProtectText);
// "±" + the arc in degrees (one count is 90/64 degree), 5 significant digits and one
// decimal in the user's number format, + " deg": 10 gives "±14.1 deg".
QString MultiturnArcText(quint8 value);

// The low 8 bits of the sum of registers 0x00-0x3E: the checksum a configuration bank
// keeps in register 0x3F.
quint8 ConfigBankChecksum(const TBiSS_bank &bank);
// "Checksum: " + computed + " / " + stored, both decimal.
QString ConfigChecksumText(const TBiSS_bank &bank);
bool ConfigChecksumOk(const TBiSS_bank &bank);
