#pragma once

// The encoder-side steps of the sensor debug view without a window: opening the
// debug banks, reading debug bank 223 and reading the fault record in banks 224 and
// 225. Failure words stay in CommErrorText.

#include "link/U380_BiSS_bidirectional.h"

inline constexpr quint8 SensorDebugBank = 223;
inline constexpr std::array<quint8, 2> HardFaultBanks{224, 225};

enum class TDebugBankOutcome {
  Failed,      // an exchange failed
  BankClosed,  // the bank register did not read back the bank: still locked, or none there
  Read,        // the bank's 64 registers arrived
};

// The key, for all but family 3 a second key, the command that opens the debug banks,
// and the selection of bank 223; stops at the first write that fails.
bool UnlockDebugBanks(quint8 family);

// Selects bank 223 first when selectBank is set (otherwise the page switch already
// did), checks that the encoder opened it and reads it into bank.
TDebugBankOutcome ReadSensorDebugBank(bool selectBank, TBiSS_bank &bank);

// Reads both fault-record banks; bank 225 stays selected.
TDebugBankOutcome ReadHardFaultBanks(std::array<TBiSS_bank, 2> &banks);
