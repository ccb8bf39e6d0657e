/*
 * Formats and records the traffic on the port. escape_bytes turns raw bytes into printable text.
 * ExchangeLog's command and reply both pass through add, which writes the prefixed line to the
 * open file, if there is one, and appends it to a bounded in-memory history.
 */
#include "sim/ExchangeLog.h"

#include <cerrno>
#include <cstring>

namespace sim {

std::string escape_bytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\r':
        text += "\\r";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\t':
        text += "\\t";
        break;
      case '\\':
        text += "\\\\";
        break;
      default:
        // The named escapes are matched first, so '\r' never appears in hex form. Byte 0x1B
        // becomes "\x1B".
        if (byte < 0x20 || byte > 0x7E) {
          text += "\\x";
          text.push_back(kHex[byte >> 4]);
          text.push_back(kHex[byte & 0xF]);
        } else {
          text.push_back(c);
        }
    }
  }
  return text;
}

bool ExchangeLog::openFile(const std::string &path, std::string *error) {
  // reset closes any earlier file first. On failure file_ stays empty, and later lines are kept
  // only in memory.
  file_.reset(std::fopen(path.c_str(), "w"));
  if (file_) return true;
  if (error) *error = "log " + path + ": " + std::strerror(errno);
  return false;
}

void ExchangeLog::closeFile() { file_.reset(); }

void ExchangeLog::reply(std::string_view bytes) {
  // Only one carriage return is dropped: "ok\r\r" is logged as "RX:ok\r".
  if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
  add("RX:", bytes);
}

void ExchangeLog::flush() {
  if (file_) std::fflush(file_.get());
}

void ExchangeLog::add(std::string_view prefix, std::string_view bytes) {
  std::string line(prefix);
  line += escape_bytes(bytes);
  if (file_) {
    // Output is buffered; flush or close makes it visible in the file.
    std::fputs(line.c_str(), file_.get());
    std::fputc('\n', file_.get());
  }
  // Once the limit is reached, the oldest line is dropped for each new one.
  if (kept_.size() == kKeptLines) kept_.pop_front();
  kept_.push_back(std::move(line));
}

}  // namespace sim
