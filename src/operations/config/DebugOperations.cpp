/*
 * Opens the encoder's debug banks with a sequence of key and command writes, then reads the sensor
 * debug bank and the two fault-record banks. Each read first checks that the bank-select register
 * echoes the bank asked for, which tells a locked or absent bank from a failed exchange.
 */
#include "operations/config/DebugOperations.h"

#include "link/EncoderCommands.h"

namespace {

constexpr quint8 DebugKey = 0xA9;
constexpr quint8 OpenDebugBanks = 0xF4;

// The bank register reads back the bank only once the encoder has opened it.
TDebugBankOutcome ReadOpenedBank(quint8 number, TBiSS_bank &bank) {
  if (!ReadRegisters(BankSelectRegister, 1)) return TDebugBankOutcome::Failed;
  // A bank register that does not echo the bank means the encoder kept the bank closed.
  if (RegisterBuffer[0] != number) return TDebugBankOutcome::BankClosed;
  if (!ReadRegisters(0x00, 64)) return TDebugBankOutcome::Failed;
  // Copies all 64 registers the read just placed in the shared buffer.
  bank = RegisterBuffer;
  return TDebugBankOutcome::Read;
}

}  // namespace

bool UnlockDebugBanks(quint8 family) {
  // The && chain stops at the first failed write; family FamilyNivUXBank2 skips the second key.
  return WriteRegister(KeyRegister, CommandKey) &&
         (family == FamilyNivUXBank2 || WriteRegister(KeyRegister, DebugKey)) &&
         WriteRegister(CommandRegister, OpenDebugBanks) && WriteRegister(BankSelectRegister, SensorDebugBank);
}

TDebugBankOutcome ReadSensorDebugBank(bool selectBank, TBiSS_bank &bank) {
  if (selectBank && !WriteRegister(BankSelectRegister, SensorDebugBank)) return TDebugBankOutcome::Failed;
  return ReadOpenedBank(SensorDebugBank, bank);
}

TDebugBankOutcome ReadHardFaultBanks(std::array<TBiSS_bank, 2> &banks) {
  // Reads bank 224, then 225, each selected first; any outcome but Read stops at that bank, and an
  // earlier bank keeps what it got.
  for (std::size_t i = 0; i < banks.size(); ++i) {
    if (!WriteRegister(BankSelectRegister, HardFaultBanks[i])) return TDebugBankOutcome::Failed;
    const TDebugBankOutcome outcome = ReadOpenedBank(HardFaultBanks[i], banks[i]);
    if (outcome != TDebugBankOutcome::Read) return outcome;
  }
  return TDebugBankOutcome::Read;
}
