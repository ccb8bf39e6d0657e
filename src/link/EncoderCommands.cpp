#include "link/EncoderCommands.h"

#include "logic/TextHelpers.h"

#include <QThread>

namespace {

constexpr quint8 MaxValueWidth = 4;
constexpr unsigned long SupplyOffMs = 1200;
constexpr unsigned long StartUpMs = 200;

// A field wider than 4 bytes has no register layout; CommErrorText says so.
bool WidthSupported(quint8 count) {
  if (count <= MaxValueWidth) return true;
  CommErrorText = QStringLiteral("A register field is at most %1 bytes wide").arg(MaxValueWidth);
  return false;
}

}  // namespace

bool SelectBank(quint8 bank) { return WriteRegister(BankSelectRegister, bank); }

bool ReadBank(quint8 bank, TBiSS_bank &bytes) {
  if (!SelectBank(bank) || !ReadRegisters(0x00, 64)) return false;
  bytes = RegisterBuffer;
  return true;
}

bool WriteValue(quint64 value, quint8 address, quint8 count) {
  if (!WidthSupported(count)) return false;
  for (quint8 byte = 0; byte < count; ++byte) {
    const int shift = 8 * (count - 1 - byte);
    if (!WriteRegister(quint8(address + byte), quint8(value >> shift))) return false;
  }
  return true;
}

bool WriteValueText(const QString &text, quint8 address, quint8 count) {
  if (!WidthSupported(count)) return false;
  if (text.trimmed().isEmpty()) return true;
  const std::optional<quint64> value = StrictNumberText(text);
  if (!value) {
    CommErrorText = QStringLiteral("\"%1\" is not a number; nothing was written").arg(text.trimmed());
    return false;
  }
  return WriteValue(*value, address, count);
}

TSaveOutcome SaveToNonVolatile(quint8 command) {
  if (!WriteRegister(KeyRegister, CommandKey)) return TSaveOutcome::NotSent;
  qint32 status = TransactOk;
  if (WriteRegister(CommandRegister, command, &status)) return TSaveOutcome::Saved;
  // A reply that says no is a refusal, a port that failed did not send it; a command
  // sent whose reply is missing may have been carried out.
  return status == TransactTimeout ? TSaveOutcome::Unconfirmed : TSaveOutcome::NotSent;
}

bool SwitchSupply(bool on) {
  QByteArray reply;
  return SwitchEncoderSupply(on, reply) == TransactOk;
}

bool PowerCycleEncoder(const TSupplySwitch &supply) {
  const bool off = supply(false);
  QThread::msleep(SupplyOffMs);
  const bool on = supply(true);
  QThread::msleep(StartUpMs);
  return off && on;
}
