/*
 * Reads an error map bank by bank with its stored checksums, and writes an 8-bit map bank by bank,
 * followed by the save command. A write records in TErrorMapWrite which banks were written, which
 * were not, and the bank and register of a failure; a failed write or an unsent save power-cycles
 * the encoder so its stored map runs again. The save is framed by two 500 ms pauses.
 */
#include "operations/config/ErrorMapOperations.h"

#include "link/EncoderCommands.h"
#include "operations/Pause.h"

namespace {

constexpr quint32 SavePauseMs = 500;

// Writes the bytes bank by bank, one register write each in ascending order; false at
// the first failed write, which write names.
bool WriteMapBanks(const TErrorMapLayout &layout, const std::vector<qint8> &bytes,
                   const TErrorMapBankStarting &bankStarting, TErrorMapWrite &write) {
  // Every bank starts in NotWritten and moves to Written only once all its 64 registers are
  // written, so a failure leaves the unfinished bank and all after it in NotWritten.
  for (int index = 0; index < layout.Banks; ++index) write.NotWritten << layout.bank(index);
  for (int index = 0; index < layout.Banks; ++index) {
    const quint8 bank = layout.bank(index);
    if (bankStarting) bankStarting(bank);
    // Set before the select, so a failed select names the bank, with the previous bank's
    // FailedRegister already cleared.
    write.FailedBank = bank;
    if (!SelectBank(bank)) return false;
    for (quint8 address = 0; address < 64; ++address) {
      // Bank index i holds bytes i*64 to i*64+63; example: index 2, address 5 takes byte 133.
      const qint8 byte = bytes[std::size_t(index * 64 + address)];
      write.FailedRegister = address;
      if (!WriteRegister(address, quint8(byte))) return false;
    }
    write.FailedRegister.reset();
    write.Written << write.NotWritten.takeFirst();
  }
  return true;
}

// Only the 8-bit layout is written: a byte per point, 64 to a bank.
bool Writable(const TErrorMapLayout &layout, std::size_t byteCount) {
  // Example: an 8-bit layout of 256 points takes exactly 256 bytes; any other count, or a layout
  // that is not 8-bit, is refused before any exchange.
  if (layout.eightBit() && byteCount == std::size_t(layout.points())) return true;
  CommErrorText = QStringLiteral("Only an 8-bit error map of %1 points can be written").arg(layout.points());
  return false;
}

// After a failure that left new banks in RAM: the encoder runs its stored map again.
TErrorMapWrite Restart(TErrorMapWrite write, TErrorMapWriteEnd end, const TRestartSteps &steps) {
  // Restarted tells whether the power cycle succeeded; Reason keeps the failure's words taken
  // before it.
  write.End = end;
  write.Reason = CommErrorText;
  write.Restarted = PowerCycleEncoder(steps.Supply);
  return write;
}

}  // namespace

bool ReadErrorMap(const TErrorMapLayout &layout, TErrorMapRead &read,
                  const TErrorMapBankStarting &bankStarting) {
  // Clears earlier results, so Banks holds only banks read in this call, in layout order.
  read = {};
  for (int index = 0; index < layout.Banks; ++index) {
    const quint8 bank = layout.bank(index);
    if (bankStarting) bankStarting(bank);
    TBiSS_bank bytes{};
    if (!ReadBank(bank, bytes)) return false;
    read.Banks.push_back(bytes);
  }
  // The stored checksums sit in one bank, one byte per map bank from ChecksumAddress, so Banks
  // registers are read in one exchange.
  if (!SelectBank(layout.ChecksumBank) || !ReadRegisters(layout.ChecksumAddress, quint8(layout.Banks)))
    return false;
  read.Stored.assign(RegisterBuffer.begin(), RegisterBuffer.begin() + layout.Banks);
  return true;
}

TErrorMapWrite LoadErrorMap(const TErrorMapLayout &layout, const std::vector<qint8> &bytes,
                            const TErrorMapWriteSteps &steps) {
  TErrorMapWrite write;
  // Nothing was written, so no restart follows; End keeps its default and Reason says why.
  if (!Writable(layout, bytes.size())) {
    write.Reason = CommErrorText;
    return write;
  }
  if (!WriteMapBanks(layout, bytes, steps.BankStarting, write))
    return Restart(write, TErrorMapWriteEnd::WriteFailed, steps.Restart);
  // Saving lets the front end show that the save is starting before the first pause.
  if (steps.Saving) steps.Saving();
  Pause(steps.Restart.Wait, SavePauseMs);
  switch (SaveToNonVolatile(EncoderCommand::SaveConfiguration)) {
    case TSaveOutcome::Saved:
      write.End = TErrorMapWriteEnd::Saved;
      break;
    case TSaveOutcome::NotSent:
      // A save that was not sent restarts the encoder, so the new banks still in RAM are dropped.
      return Restart(write, TErrorMapWriteEnd::SaveNotSent, steps.Restart);
    // A missing reply is not followed by a restart; Reason keeps the link's words.
    case TSaveOutcome::Unconfirmed:
      write.End = TErrorMapWriteEnd::SaveUnconfirmed;
      write.Reason = CommErrorText;
      break;
  }
  // The second pause follows the save whatever its reply, before the caller does anything else.
  Pause(steps.Restart.Wait, SavePauseMs);
  return write;
}

TErrorMapWrite ZeroErrorMap(const TErrorMapLayout &layout, const TErrorMapWriteSteps &steps) {
  // A map of points zero bytes, written and saved as LoadErrorMap does; only an 8-bit layout
  // passes its check.
  return LoadErrorMap(layout, std::vector<qint8>(std::size_t(layout.points()), 0), steps);
}
