/*
 * Maps configuration fields to registers for three layouts. FieldTable holds each field's caption,
 * shell name and its span in each layout; a missing span means the layout lacks that field. The
 * layout follows from the family code and the bank from the layout. Firmware gates decide which
 * optional fields may be read or written, and ConfigFieldWritten combines span and gate. The rest
 * words values for display and checks a bank's checksum.
 */
#include "logic/config/ConfigRegisters.h"

#include "logic/FirmwareGates.h"
#include "logic/TextHelpers.h"

#include <numeric>

namespace {

struct TFieldEntry {
  const char *Caption;
  const char *ShellName;
  std::optional<TRegisterSpan> A, B, C;
};

// Rows are read as FieldTable[field], so their order must follow TConfigField. Write protect lies
// at 0x3E in layout B and at 0x2E in A and C.
const TFieldEntry FieldTable[ConfigFieldCount] = {
    {"Position Offset", "position-offset", TRegisterSpan{0x00, 4}, TRegisterSpan{0x00, 4},
     TRegisterSpan{0x00, 4}},
    {"Pos Filter Value", "position-filter-value", TRegisterSpan{0x04, 4}, TRegisterSpan{0x04, 4},
     std::nullopt},
    {"Pos Filter Speed", "position-filter-speed", TRegisterSpan{0x08, 4}, TRegisterSpan{0x08, 4},
     std::nullopt},
    {"Velocity Filter Value", "velocity-filter-value", TRegisterSpan{0x0C, 4}, TRegisterSpan{0x0C, 4},
     std::nullopt},
    {"Velocity Filter Speed", "velocity-filter-speed", TRegisterSpan{0x10, 4}, std::nullopt, std::nullopt},
    {"Multiturn Error Arc", "multiturn-arc", TRegisterSpan{0x18, 1}, TRegisterSpan{0x18, 1}, std::nullopt},
    {"Write protect", "write-protect", TRegisterSpan{0x2E, 1}, TRegisterSpan{0x3E, 1},
     TRegisterSpan{0x2E, 1}},
};

}  // namespace

std::optional<TConfigLayout> ConfigLayoutOf(quint8 family) {
  switch (family) {
    case FamilyNivUXv1:
    case FamilyNivUX:
      return TConfigLayout::A;
    case FamilyNivUXBank2:
      return TConfigLayout::B;
    case FamilyDravo:
      return TConfigLayout::C;
    default:
      return std::nullopt;
  }
}

// Layout B keeps its configuration in bank 3, A and C in bank 0; the multiturn preset uses the
// same bank.
quint8 ConfigBank(TConfigLayout layout) { return layout == TConfigLayout::B ? 3 : 0; }

std::optional<TRegisterSpan> ConfigFieldSpan(TConfigLayout layout, TConfigField field) {
  const TFieldEntry &entry = FieldTable[field];
  switch (layout) {
    case TConfigLayout::A:
      return entry.A;
    case TConfigLayout::B:
      return entry.B;
    case TConfigLayout::C:
      return entry.C;
  }
  return std::nullopt;
}

QString ConfigFieldCaption(TConfigField field) { return QString::fromLatin1(FieldTable[field].Caption); }

QString ConfigFieldShellName(TConfigField field) { return QString::fromLatin1(FieldTable[field].ShellName); }

std::optional<TConfigField> ConfigFieldNamed(const QString &shellName) {
  for (int field = 0; field < ConfigFieldCount; ++field)
    if (shellName == QLatin1String(FieldTable[field].ShellName)) return TConfigField(field);
  return std::nullopt;
}

quint8 MultiturnPresetBank(TConfigLayout layout) { return ConfigBank(layout); }

TRegisterSpan MultiturnPresetSpan(TConfigLayout layout) {
  return layout == TConfigLayout::C ? TRegisterSpan{0x04, 4} : TRegisterSpan{0x14, 4};
}

TConfigGates ConfigGates(TConfigLayout layout, quint32 firmwareBuild) {
  TConfigGates gates;
  switch (layout) {
    case TConfigLayout::A:
      // Only layout A depends on the firmware build, with each gate set by whether its set
      // contains the build; B sets every listed gate true, and C only the write-protect pair.
      gates.ReadWriteProtect = FirmwareGate::WriteProtectRead.contains(firmwareBuild);
      gates.WriteWriteProtect = FirmwareGate::WriteProtectWrite.contains(firmwareBuild);
      gates.MultiturnArc = FirmwareGate::MultiturnArc.contains(firmwareBuild);
      gates.CalibrationArc = FirmwareGate::CalibrationArc.contains(firmwareBuild);
      gates.CalibrationTimeout = FirmwareGate::CalibrationTimeout.contains(firmwareBuild);
      break;
    case TConfigLayout::B:
      gates = {true, true, true, true, true};
      break;
    case TConfigLayout::C:
      gates.ReadWriteProtect = true;
      gates.WriteWriteProtect = true;
      break;
  }
  return gates;
}

bool ConfigFieldWritten(TConfigLayout layout, const TConfigGates &gates, TConfigField field) {
  // The multiturn arc and write protect also need their gate; any other field is written whenever
  // the layout has it.
  if (!ConfigFieldSpan(layout, field)) return false;
  if (field == ConfigMultiturnArc) return gates.MultiturnArc;
  if (field == ConfigWriteProtect) return gates.WriteWriteProtect;
  return true;
}

QString WriteProtectText(quint8 value) { return QStringLiteral("0x") + QString::number(value, 16).toUpper(); }

QString WriteProtectCaption(const QString &writeProtectText) {
  // Any text other than WriteAllowed's, an empty one included, reads as read-only.
  return writeProtectText == WriteProtectText(WriteAllowed) ? QStringLiteral("Write allowed")
                                                            : QStringLiteral("Read Only");
}

QString MultiturnArcText(quint8 value) {
  // Each unit is 90/64 degrees, so 64 shows as ±90.0 deg.
  return QStringLiteral("±") + FormatNumber(value * 90.0 / 64.0, 5, 1) + QStringLiteral(" deg");
}

quint8 ConfigBankChecksum(const TBiSS_bank &bank) {
  // This is the low byte of the sum of every byte but the last, which ConfigChecksumOk compares
  // with bank[63]; bytes summing to 300 give 44.
  return quint8(std::accumulate(bank.begin(), bank.end() - 1, 0u));
}

QString ConfigChecksumText(const TBiSS_bank &bank) {
  return QStringLiteral("Checksum: ") + QString::number(ConfigBankChecksum(bank)) + QStringLiteral(" / ") +
         QString::number(bank[63]);
}

bool ConfigChecksumOk(const TBiSS_bank &bank) { return ConfigBankChecksum(bank) == bank[63]; }
