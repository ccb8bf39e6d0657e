#pragma once

#include "sim/Command.h"
#include "sim/Model.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Feeds bytes to a model the way the pty server does and returns every reply, in order.
inline std::string talk(sim::Model &model, std::string_view bytes, bool bytewise = false) {
  sim::CommandParser parser;
  std::vector<sim::Command> commands;
  if (bytewise) {
    for (std::size_t i = 0; i < bytes.size(); ++i) parser.feed(bytes.substr(i, 1), commands);
  } else {
    parser.feed(bytes, commands);
  }
  std::string replies;
  for (const sim::Command &command : commands) replies += model.execute(command);
  return replies;
}

// The bytes of a successful read reply "0:00:" + hex, or empty when it is not one.
inline std::vector<int> read_bytes(sim::Model &model, int address, int count) {
  char command[32];
  std::snprintf(command, sizeof command, "R%02d:%03d", count, address);
  const std::string reply = talk(model, command);
  std::vector<int> bytes;
  if (reply.rfind("0:00:", 0) != 0) return bytes;
  for (int i = 0; i < count; ++i)
    bytes.push_back(std::stoi(reply.substr(5 + 2 * static_cast<std::size_t>(i), 2), nullptr, 16));
  return bytes;
}

inline std::string write_command(int address, int value) {
  char command[32];
  std::snprintf(command, sizeof command, "Ws%03d:%03d", value, address);
  return command;
}

// A variant with the firmware "A.B.C.D", or the kind's own for an empty text.
inline sim::Variant firmware_variant(const std::string &firmware) {
  sim::Variant variant;
  if (!firmware.empty()) variant.firmware = sim::parse_firmware(firmware);
  return variant;
}

// A model on a clock that the test moves by hand, talked to like the interface.
struct SimEncoder {
  explicit SimEncoder(const std::string &profile = "nivux", const sim::Faults &faults = {},
                      const sim::Variant &variant = {})
      : model(profile, 1, faults, variant) {
    model.setClock([this] { return now; });
  }
  SimEncoder(const SimEncoder &) = delete;
  SimEncoder &operator=(const SimEncoder &) = delete;

  std::string operator()(std::string_view bytes) { return talk(model, bytes); }
  // Supply off and on, then the 200 ms the program waits before it talks again.
  void powerCycle() {
    talk(model, "FN");
    now += 0.2;
  }
  int readOne(int address) {
    const std::vector<int> bytes = read_bytes(model, address, 1);
    return bytes.empty() ? -1 : bytes[0];
  }
  // The bank's 64 registers as the program reads them: select, then read.
  std::vector<int> readBank(int bank) {
    talk(model, write_command(0x40, bank));
    return read_bytes(model, 0, 64);
  }
  // Key and command.
  std::string command(int code) { return talk(model, write_command(0x48, 0xB7) + write_command(0x49, code)); }

  double now = 100.0;
  sim::Model model;
};

// The interface's "0\r" for each of n successful writes.
inline std::string ok_replies(int n) {
  std::string replies;
  for (int i = 0; i < n; ++i) replies += "0\r";
  return replies;
}

inline std::string select_bank(int bank) { return write_command(0x40, bank); }

inline unsigned be_value(const std::vector<int> &bytes, int at, int width) {
  unsigned value = 0;
  for (int i = 0; i < width; ++i)
    value = value << 8 | static_cast<unsigned>(bytes[static_cast<std::size_t>(at + i)]);
  return value;
}

// The low 8 bits of the sum of bytes [first, first + count).
inline int bank_sum(const std::vector<int> &bytes, int first = 0, int count = 63) {
  int sum = 0;
  for (int i = first; i < first + count; ++i) sum += bytes[static_cast<std::size_t>(i)];
  return sum & 0xFF;
}
