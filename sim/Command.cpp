/*
 * Splits the client's bytes into commands one byte at a time: take answers the one-byte commands
 * at once and otherwise gathers bytes in pending_ until they complete a pattern of kForms. Because
 * pending_ outlives each feed call, a command split across two reads still completes, and reset
 * drops a half-read command.
 */
#include "sim/Command.h"

#include <array>
#include <cstring>

namespace sim {

namespace {

struct Form {
  const char *pattern;  // '#' stands for a decimal digit
  Command::Kind kind;
};

constexpr std::array<Form, 6> kForms = {{
    {"R##:###", Command::Kind::Read},
    {"Ws###:###", Command::Kind::Write},
    {"Wbf##:###", Command::Kind::Fill},
    {"Wcn##:###", Command::Kind::Commit},
    {"B#", Command::Kind::DataLength},
    {"M##", Command::Kind::Frequency},
}};

constexpr std::string_view kLetters = "vNFimbetsr";

// True while text can still grow into pattern: it is no longer than the pattern and each byte
// equals the pattern's byte or, at a '#', is a digit. For example "Wb" is a prefix of "Wbf##:###"
// but not of "Ws###:###", so the loop in take moves on to the next form.
bool matches_prefix(const std::string &text, const char *pattern) {
  if (text.size() > std::strlen(pattern)) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (pattern[i] == '#' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

// The numbers of a complete form: the digit runs before and after the colon.
Command parse_complete(const std::string &text, Command::Kind kind) {
  Command command;
  command.kind = kind;
  command.text = text;
  // Digits before the colon build first and digits after it build second; "Ws099:073" gives first
  // 99 and second 73, and "B5" gives first 5.
  int *target = &command.first;
  for (const char c : text) {
    if (c == ':')
      target = &command.second;
    else if (c >= '0' && c <= '9')
      *target = *target * 10 + (c - '0');
  }
  return command;
}

}  // namespace

void CommandParser::feed(std::string_view bytes, std::vector<Command> &out) {
  for (const char c : bytes) take(c, out);
}

void CommandParser::take(char c, std::vector<Command> &out) {
  if (pending_.empty()) {
    // Blanks and control bytes are skipped only between commands; inside a command they break its
    // form.
    if (static_cast<unsigned char>(c) <= ' ') return;
    if (c == '4') {
      out.push_back({Command::Kind::Position, 0, 0, 0, {c}});
      return;
    }
    if (kLetters.find(c) != std::string_view::npos) {
      out.push_back({Command::Kind::Letter, 0, 0, c, {c}});
      return;
    }
    if (c != 'R' && c != 'W' && c != 'B' && c != 'M') {
      out.push_back({Command::Kind::Invalid, 0, 0, 0, {c}});
      return;
    }
    pending_.assign(1, c);
    return;
  }

  pending_.push_back(c);
  for (const Form &form : kForms) {
    if (!matches_prefix(pending_, form.pattern)) continue;
    if (pending_.size() == std::strlen(form.pattern)) {
      out.push_back(parse_complete(pending_, form.kind));
      pending_.clear();
    }
    return;
  }
  // The byte broke the form: reject what came so far and start again at this byte.
  pending_.pop_back();
  out.push_back({Command::Kind::Invalid, 0, 0, 0, pending_});
  pending_.clear();
  take(c, out);
}

}  // namespace sim
