#pragma once

#include <cstdint>
#include <string>

namespace sim {

// Misbehaviour the simulator injects on purpose, so the program's error paths can be
// exercised without hardware. Everything random draws from the model's seeded generator,
// so a run with the same seed misbehaves the same way.
struct Faults {
  // Link level: what happens to a reply on its way to the client.
  unsigned dropEveryNth = 0;     // every Nth reply is never sent (0: none)
  unsigned dropReplyAt = 0;      // the reply to the Nth command (Model::exchanges()) is never sent (0: none)
  double dropProbability = 0.0;  // chance that a reply is never sent
  double garbageProbability = 0.0;    // chance that a reply is replaced by random characters and CR
  unsigned replyDelayMs = 0;          // each reply leaves this long after its command arrived
  unsigned replyPieces = 1;           // each reply is sent in this many pieces (1: whole)
  unsigned unplugAfterExchanges = 0;  // the port vanishes when a command arrives after N answers (0: never)
  // The reply to every command of exactly this text (as the exchange log shows it,
  // "Ws099:073") is never sent, though the command is carried out: a reply lost on
  // its way back (empty: none).
  std::string dropReplyTo{};

  // Interface and encoder level.
  unsigned crcErrorEveryNth = 0;     // every Nth position frame travels with a wrong CRC (0: none)
  double crcErrorProbability = 0.0;  // chance that a position frame travels with a wrong CRC
  bool encoderAbsent = false;        // no encoder on the BiSS line: "4" gives TIMEOUT, reads time out
  bool frameError = false;           // error bit of every position frame active
  bool frameWarning = false;         // warning bit of every position frame active
  bool oldInterfaceVersion = false;  // "v" reports the old faulty interface firmware 0.02
  bool badIdentityChecksum = false;  // the bank-2 identification block carries a wrong checksum

  // Power-up: the encoder misreads its position by this many counts until the next
  // power-up. With a probability of 0 only the next power-up does, once; otherwise
  // every power-up does with that probability.
  std::int64_t powerUpJumpCounts = 0;
  double powerUpJumpProbability = 0.0;

  // Data sheet and memory.
  bool badEdsCommonChecksum = false;   // the data sheet's common part carries a wrong checksum
  bool badEdsProfileChecksum = false;  // the data sheet's BiSS profile carries a wrong checksum
  int stuckCellBank = -1;              // this cell reads 0xFF whatever is written (-1: none)
  int stuckCellAddress = 0;
  bool userSaveLost = false;       // "save user memory" answers, but the power-off loses the data
  bool hardFaultRecorded = false;  // banks 224-225 hold the record of a hard fault
};

}  // namespace sim
