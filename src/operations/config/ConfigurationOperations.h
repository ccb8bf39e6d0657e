#pragma once

// The configuration tools without a window: reading the configuration registers of a
// layout, writing and saving them with the restart that makes the encoder run them,
// the multiturn preset and the factory reset. The configuration pages show what these
// return; a production command line calls the same functions.
//
// A write that fails after it changed a register restarts the encoder, so that it
// runs its stored configuration again instead of a half-new one in RAM; nothing is
// saved after a failed write.

#include "link/EncoderCommands.h"
#include "logic/WriteFailure.h"
#include "logic/config/ConfigRegisters.h"

#include <functional>
#include <optional>

struct TConfiguration {
  TConfigValues Fields;  // nullopt where the layout or the firmware has no such field
  std::optional<quint64> CalibrationArc;
  std::optional<quint64> CalibrationTimeout;
  std::optional<TBiSS_bank> Bank;  // the whole configuration bank, for its checksum
};

// Told the bank the read selects next to read whole, before it waits for it.
using TBankReadStarting = std::function<void(quint8 bank)>;

// Reads the configuration of an encoder of the layout and firmware build into
// config: for layout A the fields one by one, then bank 0 whole; for layout B bank 4's
// self-calibration parameters, then bank 3 whole; for layout C the offset, then bank
// 0 whole (whose write-protect register it also reports). False at the first failed
// exchange (CommErrorText says why); what was read before it stays in config.
bool ReadConfigurationRegisters(TConfigLayout layout, quint32 firmwareBuild, TConfiguration &config,
                                const TBankReadStarting &bankStarting = {});

// What a front end lends the operations that restart the encoder: a wait during
// which it stays alive, and the supply switch.
struct TRestartSteps {
  std::function<void(quint32 ms)> Wait;
  TSupplySwitch Supply = SwitchSupply;
};

enum class TChangeOutcome {
  Done,            // written, and the command carried out
  NothingChanged,  // failed before the first register changed; CommErrorText says why
  Restarted,       // failed after registers changed; a restart was tried (TChangeReport::Left)
  Unconfirmed,     // everything written and the command sent, but its reply is missing
};

// How far a change of the encoder's settings got, for the message of one that did not
// end Done: what reached the encoder and what did not, in the user's words, the
// state it is left in (restarted only when the interface confirmed the restart), and
// the link's words at the failure (also left in CommErrorText).
struct TChangeReport {
  QStringList Written{};
  QStringList NotWritten{};
  TEncoderLeft Left = TEncoderLeft::Unchanged;
  QString Reason{};
};

// A change that did not end Done in the words of WriteFailureText: a restarted encoder
// runs its saved configuration; unconfirmed, when given, says what may not have
// happened when a command's reply is missing.
TWriteFailure ChangeFailure(const QString &operation, const TChangeReport &report,
                            const QString &unconfirmed = {});

// Writes the values present in values to the layout's bank (a field the layout has
// not, or the firmware does not take, is skipped), saves them to non-volatile memory,
// waits 500 ms and restarts the encoder. The read-back is the caller's; a save whose
// reply is missing (Unconfirmed) is followed by the wait and the restart too, so the
// read-back tells whether it took effect. report, when given, tells how far it got
// (after Done: every field and the save written, the values saved).
TChangeOutcome WriteConfigurationRegisters(TConfigLayout layout, quint32 firmwareBuild,
                                           const TConfigValues &values, const TRestartSteps &steps,
                                           TChangeReport *report = nullptr);

// Writes the counter to the layout's multiturn preset register and applies it. No
// save and no restart follow a success, nor a command whose reply is missing.
TChangeOutcome PresetMultiturnCounter(TConfigLayout layout, quint32 counter, const TSupplySwitch &supply,
                                      TChangeReport *report = nullptr);

// The factory-reset command, 500 ms, and the restart. NothingChanged when the command
// could not be sent or was refused; Unconfirmed (after the wait and the restart) when
// its reply is missing. The read-back is the caller's.
TChangeOutcome ResetToFactorySettings(const TRestartSteps &steps, TChangeReport *report = nullptr);
