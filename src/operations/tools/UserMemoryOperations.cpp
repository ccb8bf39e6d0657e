#include "operations/tools/UserMemoryOperations.h"

#include "logic/tools/UserMemory.h"

#include <QIODevice>
#include <QThread>

#include <vector>

namespace {

// The encoder needs this long to store its user memory after the save command.
constexpr unsigned long SaveMs = 500;

// The error lines of a failed bank write: while more banks follow, and for the last
// bank tried (which the save still follows).
struct TWriteErrors {
  QString Select;
  QString Block;
};

TWriteErrors ErrorsWhileWriting(int bank) {
  return {QStringLiteral("Bank select error! Process terminated.\r\n"),
          QStringLiteral("Bank %1 write error! Process terminated.\r\n").arg(bank)};
}

TWriteErrors ErrorsOfLastBank(int bank) {
  return {QStringLiteral("Bank select error!\r\n"), QStringLiteral("Bank %1 write error!\r\n").arg(bank)};
}

bool WriteBank(quint16 bank, const TBiSS_bank &image, const TWriteErrors &errorLines,
               TUserBanksWrite &result) {
  if (!SelectBank(quint8(bank))) {
    result.Errors += errorLines.Select;
    result.CommFailed = true;
    return false;
  }
  WriteBuffer = image;
  if (!WriteBlock(0, 64)) {
    result.Errors += errorLines.Block;
    result.CommFailed = true;
    return false;
  }
  result.Written << bank;
  return true;
}

}  // namespace

bool ReadUserByte(quint8 bank, quint8 address, quint8 &value) {
  if (!SelectBank(bank) || !ReadRegisters(address, 1)) return false;
  value = RegisterBuffer[0];
  return true;
}

bool WriteUserByte(quint8 bank, quint8 address, quint8 value, bool verify, std::optional<quint8> &readBack) {
  readBack.reset();
  if (!SelectBank(bank) || !WriteRegister(address, value) ||
      SaveToNonVolatile(EncoderCommand::SaveUserMemory) != TSaveOutcome::Saved)
    return false;
  QThread::msleep(SaveMs);
  if (!verify) return true;
  if (!ReadRegisters(address, 1)) return false;
  readBack = RegisterBuffer[0];
  return true;
}

TBankExport SaveUserBanks(const TUserBanks &banks, QIODevice &file, const TBankPassStarting &bankStarting) {
  TBankExport result;
  for (int bank = banks.First; bank <= banks.Last; ++bank) {
    if (bankStarting) bankStarting(bank);
    if (!SelectBank(quint8(bank))) {
      result.Errors += QStringLiteral("Bank select error! Process terminated.\r\n");
      result.CommFailed = true;
      break;
    }
    if (!ReadRegisters(0x00, 64)) {
      result.Errors += QStringLiteral("Bank %1 read error! Process terminated.\r\n").arg(bank);
      result.CommFailed = true;
      break;
    }
    if (!WriteBankLines(file, bank, 0, RegisterBuffer, result.Errors)) break;
  }
  return result;
}

TUserBanksWrite WriteUserBanks(const std::map<quint16, TBiSS_bank> &images,
                               const TBankPassStarting &bankStarting) {
  TUserBanksWrite result;
  for (auto image = images.begin(); image != images.end(); ++image) {
    const quint16 bank = image->first;
    if (bankStarting) bankStarting(bank);
    const bool last = std::next(image) == images.end();
    if (WriteBank(bank, image->second, last ? ErrorsOfLastBank(bank) : ErrorsWhileWriting(bank), result))
      continue;
    // The bank that failed is tried once more, as the last one, before the save.
    if (!last) WriteBank(bank, image->second, ErrorsOfLastBank(bank), result);
    break;
  }
  SaveToNonVolatileCollecting(EncoderCommand::SaveUserMemory, result.Errors);
  QThread::msleep(SaveMs);
  return result;
}

TUserTestOutcome TestUserMemory(const TUserBanks &banks, const std::function<quint8()> &randomByte,
                                const TSupplySwitch &supply, const TUserTestStep &step) {
  const int count = banks.count();
  std::vector<TBiSS_bank> image(static_cast<size_t>(count));
  for (int run = 0; run < 2; ++run) {
    for (TBiSS_bank &bank : image)
      for (quint8 &byte : bank) byte = run == 0 ? randomByte() : 0;

    for (int index = 0; index < count; ++index) {
      const int bank = banks.First + index;
      if (!SelectBank(quint8(bank))) return TUserTestOutcome::Failed;
      WriteBuffer = image[size_t(index)];
      if (!WriteBlock(0, 64)) return TUserTestOutcome::Failed;
      if (!step({run, TUserTestProgress::Write, bank, run * 2 * count + index + 1}))
        return TUserTestOutcome::Stopped;
    }

    const int written = (2 * run + 1) * count;
    if (!step({run, TUserTestProgress::Save, 0, written})) return TUserTestOutcome::Stopped;
    if (SaveToNonVolatile(EncoderCommand::SaveUserMemory) != TSaveOutcome::Saved) return TUserTestOutcome::Failed;
    QThread::msleep(SaveMs);
    if (!step({run, TUserTestProgress::PowerCycle, 0, written})) return TUserTestOutcome::Stopped;
    PowerCycleEncoder(supply);

    for (int index = 0; index < count; ++index) {
      const int bank = banks.First + index;
      TBiSS_bank stored{};
      if (!ReadBank(quint8(bank), stored)) return TUserTestOutcome::Failed;
      const TBiSS_bank &expected = image[size_t(index)];
      for (int address = 0; address < int(expected.size()); ++address) {
        if (stored[address] == expected[address]) continue;
        CommErrorText = VerifyFailedText(bank, address, expected[address], stored[address]);
        return TUserTestOutcome::Failed;
      }
      if (!step({run, TUserTestProgress::Read, bank, written + index + 1})) return TUserTestOutcome::Stopped;
    }
  }
  return TUserTestOutcome::Passed;
}
