#include "operations/config/ErrorMapOperations.h"

#include "link/EncoderCommands.h"

#include <optional>

namespace {

constexpr quint32 SavePauseMs = 500;

// Where a map write stopped: the bank, and the register, or none for the bank select.
struct TWriteStop {
  quint8 Bank = 0;
  std::optional<quint8> Register;
};

// Writes the bytes bank by bank, one register write each in ascending order.
std::optional<TWriteStop> WriteMapBanks(const TErrorMapLayout &layout, const std::vector<qint8> &bytes,
                                        const TErrorMapBankStarting &bankStarting,
                                        QList<quint8> *writtenBanks = nullptr) {
  for (int index = 0; index < layout.Banks; ++index) {
    const quint8 bank = layout.bank(index);
    if (bankStarting) bankStarting(bank);
    if (!SelectBank(bank)) return TWriteStop{bank, std::nullopt};
    for (quint8 address = 0; address < 64; ++address) {
      const qint8 byte = bytes[std::size_t(index * 64 + address)];
      if (!WriteRegister(address, quint8(byte))) return TWriteStop{bank, address};
    }
    if (writtenBanks) *writtenBanks << bank;
  }
  return std::nullopt;
}

// Only the 8-bit layout is written: a byte per point, 64 to a bank.
bool Writable(const TErrorMapLayout &layout, std::size_t byteCount) {
  if (layout.eightBit() && byteCount == std::size_t(layout.points())) return true;
  CommErrorText = QStringLiteral("Only an 8-bit error map of %1 points can be written").arg(layout.points());
  return false;
}

}  // namespace

bool ReadErrorMap(const TErrorMapLayout &layout, TErrorMapRead &read,
                  const TErrorMapBankStarting &bankStarting) {
  read = {};
  for (int index = 0; index < layout.Banks; ++index) {
    const quint8 bank = layout.bank(index);
    if (bankStarting) bankStarting(bank);
    TBiSS_bank bytes{};
    if (!ReadBank(bank, bytes)) return false;
    read.Banks.push_back(bytes);
  }
  if (!SelectBank(layout.ChecksumBank) || !ReadRegisters(layout.ChecksumAddress, quint8(layout.Banks)))
    return false;
  read.Stored.assign(RegisterBuffer.begin(), RegisterBuffer.begin() + layout.Banks);
  return true;
}

TErrorMapLoad LoadErrorMap(const TErrorMapLayout &layout, const std::vector<qint8> &bytes,
                           const TErrorMapLoadSteps &steps) {
  TErrorMapLoad load;
  if (!Writable(layout, bytes.size())) {
    load.Errors = CommErrorText + QStringLiteral("\r\n");
    return load;
  }
  if (const std::optional<TWriteStop> stop =
          WriteMapBanks(layout, bytes, steps.BankStarting, &load.WrittenBanks)) {
    load.Errors = stop->Register
                      ? QStringLiteral("Bank %1, Register %2 write error! Process terminated.\r\n")
                            .arg(stop->Bank)
                            .arg(*stop->Register)
                      : QStringLiteral("Bank %1 select error! Process terminated.\r\n").arg(stop->Bank);
    return load;
  }
  load.Written = true;
  if (steps.Saving) steps.Saving();
  steps.Wait(SavePauseMs);
  SaveToNonVolatileCollecting(EncoderCommand::SaveConfiguration, load.Errors,
                              [&] { steps.Wait(SavePauseMs); });
  steps.Wait(SavePauseMs);
  load.Saved = load.Errors.isEmpty();
  return load;
}

bool ZeroErrorMap(const TErrorMapLayout &layout, const TErrorMapBankStarting &bankStarting) {
  const std::vector<qint8> zeros(std::size_t(layout.points()), 0);
  return Writable(layout, zeros.size()) && !WriteMapBanks(layout, zeros, bankStarting) &&
         SaveToNonVolatile(EncoderCommand::SaveConfiguration) == TSaveOutcome::Saved;
}
