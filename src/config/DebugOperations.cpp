/*
 * Reads the encoder's debug banks through the bank register 0x40. UnlockDebugBanks writes the key
 * to register 0x48, a second key for every family but NivUXBank2, the bank-opening code to 0x49,
 * and finally selects the sensor debug bank. Every read first checks that 0x40 echoes the
 * requested bank number before it takes registers 0x00-0x3F. The hard-fault banks are read one
 * after another, stopping at the first that is not read.
 */
#include "config/DebugOperations.h"

namespace {

constexpr quint8 Key = 0xB7;
constexpr quint8 DebugKey = 0xA9;
constexpr quint8 OpenDebugBanks = 0xF4;

// The bank register reads back the bank only once the encoder has opened it.
TDebugBankOutcome ReadOpenedBank(quint8 number, TBiSS_bank &bank) {
  if (!ReadRegisters(0x40, 1)) return TDebugBankOutcome::Failed;
  if (RegisterBuffer[0] != number) return TDebugBankOutcome::BankClosed;
  if (!ReadRegisters(0x00, 64)) return TDebugBankOutcome::Failed;
  bank = RegisterBuffer;
  return TDebugBankOutcome::Read;
}

}  // namespace

bool UnlockDebugBanks(quint8 family) {
  return WriteRegister(0x48, Key) && (family == FamilyNivUXBank2 || WriteRegister(0x48, DebugKey)) &&
         WriteRegister(0x49, OpenDebugBanks) && WriteRegister(0x40, SensorDebugBank);
}

TDebugBankOutcome ReadSensorDebugBank(bool selectBank, TBiSS_bank &bank) {
  if (selectBank && !WriteRegister(0x40, SensorDebugBank)) return TDebugBankOutcome::Failed;
  return ReadOpenedBank(SensorDebugBank, bank);
}

TDebugBankOutcome ReadHardFaultBanks(std::array<TBiSS_bank, 2> &banks) {
  for (std::size_t i = 0; i < banks.size(); ++i) {
    if (!WriteRegister(0x40, HardFaultBanks[i])) return TDebugBankOutcome::Failed;
    const TDebugBankOutcome outcome = ReadOpenedBank(HardFaultBanks[i], banks[i]);
    if (outcome != TDebugBankOutcome::Read) return outcome;
  }
  return TDebugBankOutcome::Read;
}
