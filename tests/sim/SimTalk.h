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
  char command[16];
  std::snprintf(command, sizeof command, "R%02d:%03d", count, address);
  const std::string reply = talk(model, command);
  std::vector<int> bytes;
  if (reply.rfind("0:00:", 0) != 0) return bytes;
  for (int i = 0; i < count; ++i)
    bytes.push_back(std::stoi(reply.substr(5 + 2 * static_cast<std::size_t>(i), 2), nullptr, 16));
  return bytes;
}

inline std::string write_command(int address, int value) {
  char command[16];
  std::snprintf(command, sizeof command, "Ws%03d:%03d", value, address);
  return command;
}
