#pragma once

// The pieces every tool that changes the encoder's settings is built from: writing a
// field's value to its registers, the key-and-command sequence that makes the encoder
// save, preset or reset, and the restart through the interface's supply switch. No
// window: a production command line uses them as the pages do. Failures are worded
// into CommErrorText, as every exchange of the link is.

#include "link/U380_BiSS_bidirectional.h"

#include <QString>
#include <functional>

inline constexpr quint8 KeyRegister = 0x48;
inline constexpr quint8 CommandRegister = 0x49;
// The encoder runs the command written to the command register right after this key.
inline constexpr quint8 CommandKey = 0xB7;

// The codes of the command register.
namespace EncoderCommand {
inline constexpr quint8 SaveConfiguration = 0x63;  // configuration and error map to non-volatile memory
inline constexpr quint8 ApplyMultiturnPreset = 0x6D;
inline constexpr quint8 FactoryReset = 0x72;
inline constexpr quint8 SaveUserMemory = 0x75;
inline constexpr quint8 StartSelfCalibration = 0x41;
inline constexpr quint8 ClearPersistentStatus = 0x62;
}  // namespace EncoderCommand

// Selects the bank that registers 0x00-0x3F show.
bool SelectBank(quint8 bank);

// Selects bank and reads its 64 registers into bytes.
bool ReadBank(quint8 bank, TBiSS_bank &bytes);

// Writes the low count bytes of value to registers address to address + count - 1,
// most significant first, one register write each; bits above the width are dropped
// (300 in one byte writes 0x2C). False for a count above 4, or at the first failed
// write, whose bytes after it are not written.
bool WriteValue(quint64 value, quint8 address, quint8 count);

// WriteValue of a field's text: decimal digits, or "0x" and hexadecimal digits, with
// blanks around (StrictNumberText). An empty text writes nothing and succeeds; a text
// that is not a number writes nothing and fails, with CommErrorText saying so.
bool WriteValueText(const QString &text, quint8 address, quint8 count);

// How far a key-and-command sequence got.
enum class TSaveOutcome {
  Saved,        // key and command confirmed: the encoder carries the command out
  NotSent,      // the key failed, or the encoder refused the command: nothing is carried out
  Unconfirmed,  // the command went out but its reply is missing: it may have been carried out
};

// The key, then, only when the key was written, the command.
TSaveOutcome SaveToNonVolatile(quint8 command);

// Switches the encoder supply on or off; true when the interface confirmed it. A
// window passes its supply control, so the switch shows there.
using TSupplySwitch = std::function<bool(bool on)>;

// The interface's own supply commands, "N" and "F", for a front end without a
// supply control of its own.
bool SwitchSupply(bool on);

// Restarts the encoder, which then runs what its non-volatile memory holds: supply
// off, 1200 ms, on, and 200 ms for the encoder to start. Both pauses block the thread,
// so nothing talks to the encoder while it is off or starting. True when the
// interface confirmed both switches: only then was the encoder restarted.
bool PowerCycleEncoder(const TSupplySwitch &supply = SwitchSupply);
