#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The conversation on the port, one line per command ("TX:R01:066") and one per reply
// ("RX:0:00:62", without the reply's closing carriage return). Control characters,
// bytes above 0x7E and the backslash are escaped ("\r", "\n", "\t", "\\", "\xNN"), so a
// line is plain text. There are no timestamps: the same client talking to the same
// simulator produces the same log, which makes two traces comparable with diff.
//
// The lines go to a file when one is open, and the newest are kept in memory for tests.
class ExchangeLog {
 public:
  static constexpr std::size_t kKeptLines = 100000;

  // Creates or truncates the file; false with the reason in `error` when it cannot.
  bool openFile(const std::string &path, std::string *error = nullptr);
  void closeFile();

  void command(std::string_view bytes) { add("TX:", bytes); }
  // A reply as sent; one closing carriage return is left out.
  void reply(std::string_view bytes);
  // Writes what is buffered to the file.
  void flush();

  std::vector<std::string> lines() const { return {kept_.begin(), kept_.end()}; }
  void clear() { kept_.clear(); }

 private:
  void add(std::string_view prefix, std::string_view bytes);

  struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::deque<std::string> kept_;
};

// Bytes as printable text, escaped as the log writes them.
std::string escape_bytes(std::string_view bytes);

}  // namespace sim
