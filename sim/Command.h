#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sim {

// One command of the interface, recognised by its fixed form (there is no terminator).
struct Command {
  enum class Kind {
    Position,    // "4"
    Read,        // "R" count(2) ":" address(3)
    Write,       // "Ws" value(3) ":" address(3)
    Fill,        // "Wbf" index(2) ":" value(3)
    Commit,      // "Wcn" count(2) ":" address(3)
    DataLength,  // "B" digit
    Frequency,   // "M" two digits
    Letter,      // "v", "N", "F", "i", "m", "b", "e", "t", "s", "r"
    Invalid,     // bytes that start no command or break a command's form
  };
  Kind kind = Kind::Invalid;
  int first = 0;   // count, value, index or the single number of B and M
  int second = 0;  // address or value
  char letter = 0;
  std::string text{};  // the bytes as they came, for the exchange log
};

// Splits the byte stream from the client into commands. Commands may arrive split
// across reads or back to back; where one ends follows from its form. Blanks and
// control characters between commands (such as a terminal's CR LF) are skipped; any
// other byte that starts no command, or breaks the form of the command under way,
// yields one Invalid command (answered "Error") and parsing resumes at that byte.
class CommandParser {
 public:
  void feed(std::string_view bytes, std::vector<Command> &out);
  void reset() { pending_.clear(); }

 private:
  void take(char c, std::vector<Command> &out);
  std::string pending_;
};

}  // namespace sim
