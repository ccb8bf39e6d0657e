/*
 * Reads, writes, saves, loads and tests the encoder's user memory banks. Writes go into the
 * selected bank and are stored by SaveToNonVolatile with the user-memory command, followed by a
 * SaveMs pause. LoadUserMemory and TestUserMemory both write, save, wait, then read back and
 * compare. When a load fails after writing new banks, Restart power-cycles the encoder so it runs
 * its saved memory again. The outcome records which banks were written and why the load ended.
 */
#include "operations/tools/UserMemoryOperations.h"

#include "logic/tools/UserMemory.h"
#include "operations/Pause.h"

#include <QIODevice>

#include <vector>

namespace {

// The encoder needs this long to store its user memory after the save command.
constexpr quint32 SaveMs = 500;

// After a failure that left new banks in RAM: the encoder runs its saved user memory
// again.
TUserMemoryLoad Restart(TUserMemoryLoad load, TUserLoadEnd end, const TRestartSteps &steps) {
  load.End = end;
  load.Reason = CommErrorText;
  load.Restarted = PowerCycleEncoder(steps.Supply);
  return load;
}

}  // namespace

bool ReadUserByte(quint8 bank, quint8 address, quint8 &value) {
  if (!SelectBank(bank) || !ReadRegisters(address, 1)) return false;
  value = RegisterBuffer[0];
  return true;
}

bool WriteUserByte(quint8 bank, quint8 address, quint8 value, bool verify, std::optional<quint8> &readBack) {
  // Cleared first, so any failed step returns with no read-back value.
  readBack.reset();
  if (!SelectBank(bank) || !WriteRegister(address, value) ||
      SaveToNonVolatile(EncoderCommand::SaveUserMemory) != TSaveOutcome::Saved)
    return false;
  // The pause comes before the optional read back, so the byte read is the one after storing.
  Pause({}, SaveMs);
  if (!verify) return true;
  if (!ReadRegisters(address, 1)) return false;
  readBack = RegisterBuffer[0];
  return true;
}

TBankExport SaveUserBanks(const TUserBanks &banks, QIODevice &file, const TBankPassStarting &bankStarting) {
  TBankExport result;
  // Covers First to Last inclusive. Unlike the all-banks export, a failed read stops the save here
  // too, with StoppedAt set.
  for (int bank = banks.First; bank <= banks.Last; ++bank) {
    if (bankStarting) bankStarting(bank);
    if (!SelectBank(quint8(bank))) {
      result.Errors += QStringLiteral("Bank select error! Process terminated.\r\n");
      result.CommFailed = true;
      result.StoppedAt = bank;
      break;
    }
    if (!ReadRegisters(0x00, 64)) {
      result.Errors += QStringLiteral("Bank %1 read error! Process terminated.\r\n").arg(bank);
      result.CommFailed = true;
      result.StoppedAt = bank;
      break;
    }
    if (!WriteBankLines(file, bank, 0, RegisterBuffer, result.Errors)) break;
  }
  return result;
}

TUserMemoryLoad LoadUserMemory(const std::map<quint16, TUserBankImage> &banks,
                               const TUserMemoryLoadSteps &steps) {
  TUserMemoryLoad load;
  std::map<quint16, TBiSS_bank> images;
  for (const auto &[bank, image] : banks) {
    // Every bank starts as not written, so a failed read in this pass returns before any write
    // with all banks still listed.
    load.NotWritten << bank;
    TBiSS_bank present{};
    // An incomplete image is laid over the bank's present bytes. A complete one is laid over a
    // zeroed bank and needs no read.
    if (!image.complete()) {
      if (steps.BankReading) steps.BankReading(bank);
      if (!ReadBank(quint8(bank), present)) {
        load.End = TUserLoadEnd::ReadFailed;
        load.Reason = CommErrorText;
        return load;
      }
    }
    images[bank] = image.over(present);
  }

  for (const auto &[bank, image] : images) {
    if (steps.BankWriting) steps.BankWriting(bank);
    if (!SelectBank(quint8(bank))) return Restart(load, TUserLoadEnd::WriteFailed, steps.Restart);
    WriteBuffer = image;
    if (!WriteBlock(0, 64)) return Restart(load, TUserLoadEnd::WriteFailed, steps.Restart);
    // Both maps iterate in ascending bank order, so takeFirst moves exactly the bank just written.
    // With banks 4 and 5, writing 4 moves 4 and leaves 5 not written.
    load.Written << load.NotWritten.takeFirst();
  }

  if (steps.Saving) steps.Saving();
  switch (SaveToNonVolatile(EncoderCommand::SaveUserMemory)) {
    case TSaveOutcome::Saved:
      break;
    case TSaveOutcome::NotSent:
      return Restart(load, TUserLoadEnd::SaveNotSent, steps.Restart);
    // The save command went out but was not confirmed. There is no restart and no read back, only
    // the pause.
    case TSaveOutcome::Unconfirmed:
      load.End = TUserLoadEnd::SaveUnconfirmed;
      load.Reason = CommErrorText;
      Pause(steps.Restart.Wait, SaveMs);
      return load;
  }
  Pause(steps.Restart.Wait, SaveMs);

  for (const auto &[bank, image] : images) {
    if (steps.BankReading) steps.BankReading(bank);
    TBiSS_bank stored{};
    if (!ReadBank(quint8(bank), stored)) {
      load.End = TUserLoadEnd::ReadBackFailed;
      load.Reason = CommErrorText;
      return load;
    }
    // Differences are collected, not treated as failures; the load keeps the outcome it already
    // had.
    for (int address = 0; address < int(image.size()); ++address)
      if (stored[address] != image[address])
        load.Differences.push_back({bank, address, image[address], stored[address]});
  }
  return load;
}

TUserTestOutcome TestUserMemory(const TUserBanks &banks, const std::function<quint8()> &randomByte,
                                const TSupplySwitch &supply, const TUserTestStep &step) {
  const int count = banks.count();
  std::vector<TBiSS_bank> image(static_cast<size_t>(count));
  // Run 0 fills every bank with random bytes and run 1 with zeros. Each run writes, saves,
  // power-cycles and reads back.
  for (int run = 0; run < 2; ++run) {
    for (TBiSS_bank &bank : image)
      for (quint8 &byte : bank) byte = run == 0 ? randomByte() : 0;

    for (int index = 0; index < count; ++index) {
      const int bank = banks.First + index;
      if (!SelectBank(quint8(bank))) return TUserTestOutcome::Failed;
      WriteBuffer = image[size_t(index)];
      if (!WriteBlock(0, 64)) return TUserTestOutcome::Failed;
      // Progress counts 4 × count steps. With 3 banks, run 0 writes steps 1-3 and reads 4-6, and
      // run 1 writes 7-9 and reads 10-12.
      if (!step({run, TUserTestProgress::Write, bank, run * 2 * count + index + 1}))
        return TUserTestOutcome::Stopped;
    }

    const int written = (2 * run + 1) * count;
    if (!step({run, TUserTestProgress::Save, 0, written})) return TUserTestOutcome::Stopped;
    if (SaveToNonVolatile(EncoderCommand::SaveUserMemory) != TSaveOutcome::Saved)
      return TUserTestOutcome::Failed;
    Pause({}, SaveMs);
    if (!step({run, TUserTestProgress::PowerCycle, 0, written})) return TUserTestOutcome::Stopped;
    // The power cycle sits between the save and the read back, so the bytes compared are those
    // present after a restart.
    PowerCycleEncoder(supply);

    for (int index = 0; index < count; ++index) {
      const int bank = banks.First + index;
      TBiSS_bank stored{};
      if (!ReadBank(quint8(bank), stored)) return TUserTestOutcome::Failed;
      const TBiSS_bank &expected = image[size_t(index)];
      for (int address = 0; address < int(expected.size()); ++address) {
        if (stored[address] == expected[address]) continue;
        // The first differing byte ends the test, and its bank, address and both values are worded
        // into CommErrorText.
        CommErrorText = VerifyFailedText(bank, address, expected[address], stored[address]);
        return TUserTestOutcome::Failed;
      }
      if (!step({run, TUserTestProgress::Read, bank, written + index + 1})) return TUserTestOutcome::Stopped;
    }
  }
  return TUserTestOutcome::Passed;
}
