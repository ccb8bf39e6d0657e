/*
 * Checks the user-bank range named by the data sheet and builds the memory test's texts.
 * NamedUserBanks turns the two limits into a range, UserBanksRefusal checks that range against the
 * data-sheet facts, and the rest format the test's messages.
 */
#include "logic/tools/UserMemory.h"

#include "logic/EncoderTypes.h"

namespace {

// Banks 0 to 2 hold the configuration and the maker's identification.
constexpr quint16 LastReservedBank = 2;

}  // namespace

std::optional<TUserBanks> NamedUserBanks(quint16 first, quint16 last) {
  // Either limit at NoBank means the data sheet names no user memory.
  if (first == NoBank || last == NoBank) return std::nullopt;
  return TUserBanks{first, last};
}

QString UserBanksRefusal(const TUserBanks &banks, const TDataSheetFacts &facts) {
  QString reason;
  // The checks run in order and only the first failing one is reported, so a bad checksum is named
  // even when the range is also wrong.
  if (!facts.CommonChecksumOk)
    reason = QStringLiteral("the data sheet's checksum is wrong");
  else if (banks.First > banks.Last)
    reason = QStringLiteral("the first user bank lies above the last");
  else if (banks.First <= LastReservedBank)
    reason = QStringLiteral("the range includes banks 0 to 2");
  else if (banks.contains(facts.CommonBank) ||
           (facts.ProfileBank != NoBank && banks.contains(facts.ProfileBank)))
    reason = QStringLiteral("the range includes the data sheet's banks");
  if (reason.isEmpty()) return {};
  return QStringLiteral("Refused: no usable user memory.\r\nThe data sheet names banks %1 to %2, but %3.")
      .arg(banks.First)
      .arg(banks.Last)
      .arg(reason);
}

QString UserMemoryTestQuestion(const TUserBanks &banks) {
  return QStringLiteral(
             "User memory test will erase all user data!\r\nBanks %1 to %2 are overwritten and saved.\r\n"
             "Continue?")
      .arg(banks.First)
      .arg(banks.Last);
}

QString UserMemoryTestText(const TUserTestProgress &progress) {
  const QString heading = QStringLiteral("Test in progress...\r\n");
  // Save and power cycle show no bank; write and read fall through to the run and bank text.
  switch (progress.Step) {
    case TUserTestProgress::Save:
      return heading + QStringLiteral("Save to FLASH...");
    case TUserTestProgress::PowerCycle:
      return heading + QStringLiteral("Power cycle...");
    case TUserTestProgress::Write:
    case TUserTestProgress::Read:
      break;
  }
  const QString action = progress.Step == TUserTestProgress::Write ? QStringLiteral("Write Bank: ")
                                                                   : QStringLiteral("Read Bank: ");
  // Run is 0-based, so the second run shows "Run: 2".
  return heading + QStringLiteral("Run: ") + QString::number(progress.Run + 1) + QStringLiteral("\r\n") +
         action + QString::number(progress.Bank);
}

QString VerifyFailedText(int bank, int address, int expected, int read) {
  return QStringLiteral("Verify failed\r\nBank: %1\r\nAddress: %2\r\nExpected %3, Read %4")
      .arg(bank)
      .arg(address)
      .arg(expected)
      .arg(read);
}

QString ReadBackDifferenceText(int bank, int address, int written, int read) {
  return QStringLiteral("Bank %1, address %2: written %3, read %4")
      .arg(bank)
      .arg(address)
      .arg(written)
      .arg(read);
}
