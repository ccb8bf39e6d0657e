#pragma once

#include "sim/PtyServer.h"

#include <string>
#include <vector>

namespace sim {

// u380-sim's command line.
struct CommandLine {
  Options options;
  bool help = false;  // --help or -h: print command_line_help() and stop
  std::string error;  // why the arguments were refused; empty when they were not
};

// The arguments without the program name.
CommandLine parse_command_line(const std::vector<std::string> &arguments);

std::string command_line_help();

}  // namespace sim
