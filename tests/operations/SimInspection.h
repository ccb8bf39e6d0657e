#pragma once

// What the simulated encoder holds and what the client sent it, for tests that check
// an operation's effect on the encoder rather than what the program shows.

#include "sim/PtyServer.h"

#include <QString>
#include <QStringList>
#include <array>
#include <string>

// A big-endian field of a bank: as RAM holds it, or (stored) non-volatile memory.
inline quint64 EncoderField(sim::PtyServer &server, int bank, int address, int width, bool stored = false) {
  quint64 value = 0;
  server.withModel([&](sim::Model &m) {
    for (int i = 0; i < width; ++i)
      value = (value << 8) | (stored ? m.storedReg(bank, address + i) : m.reg(bank, address + i));
  });
  return value;
}

// The 64 registers of a bank: as RAM holds them, or (stored) non-volatile memory.
inline std::array<quint8, 64> EncoderBank(sim::PtyServer &server, int bank, bool stored = false) {
  std::array<quint8, 64> bytes{};
  server.withModel([&](sim::Model &m) {
    for (int i = 0; i < 64; ++i) bytes[i] = stored ? m.storedReg(bank, i) : m.reg(bank, i);
  });
  return bytes;
}

// The commands the client sent that begin with kind ("Ws": the register writes, as
// "Ws198:046"), oldest first, from the exchange log.
inline QStringList CommandsSent(const sim::PtyServer &server, const std::string &kind = {}) {
  const std::string prefix = "TX:" + kind;
  QStringList commands;
  for (const std::string &line : server.exchangeLog())
    if (line.rfind(prefix, 0) == 0) commands << QString::fromStdString(line.substr(3));
  return commands;
}

// The reply to the nth command from now (1: the next one) is lost on its way.
inline void LoseReplyTo(sim::PtyServer &server, int nth) {
  server.withModel([nth](sim::Model &m) {
    sim::Faults faults = m.faults();
    faults.dropReplyAt = unsigned(m.exchanges() + nth);
    m.setFaults(faults);
  });
}

inline int PowerUps(sim::PtyServer &server) {
  int count = 0;
  server.withModel([&](sim::Model &m) { count = m.powerUps(); });
  return count;
}
