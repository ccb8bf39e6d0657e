// The check of a file the user loads into the encoder, before anything is written, for
// the files a technician picks by mistake: 42,000 lines of a recording, and as many
// lines that look like user-memory data but are all faulty; the same for the error
// map. Each is read from its bytes into lines, checked with a call per line as the page
// makes it, and its error list cut for the message. The benchmark prints the slowest of
// a few runs of each against the goal of one second.
//
//   load_check_bench [runs, default 5]

#include "logic/LoadedFile.h"
#include "logic/config/ErrorMapFile.h"
#include "logic/tools/UserMemoryFile.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int Lines = 42000;
constexpr double GoalMs = 1000;

QByteArray Recording() {
  QByteArray content = "Time [ms];MT;ST;Error;Warning;CRC;Status;Temperature\r\n";
  for (int line = 0; line < Lines; ++line)
    content += QByteArray::number(line) + ";0;" + QByteArray::number(line * 7) + ";0;0;0;0x00;36.5\r\n";
  return content;
}

// Three fields on every line, so no probe refuses it: each line is checked and listed.
QByteArray FaultyUserMemory() {
  QByteArray content = "NivUX user memory;Serial: 7K3M2Q\r\nBank;Address;Value\r\n";
  for (int line = 0; line < Lines; ++line) content += "48;x;" + QByteArray::number(line) + "\r\n";
  return content;
}

QByteArray FaultyErrorMap() {
  QByteArray content = "NivUX Error Map;Serial: 7K3M2Q\r\nPoint;Value\r\n";
  for (int line = 0; line < Lines; ++line) content += QByteArray::number(line) + ";x\r\n";
  return content;
}

// The slowest of runs checks, in milliseconds; the error list must not be empty.
double Slowest(int runs, const std::function<QString()> &check) {
  double slowest = 0;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    const QString shown = LimitedErrorList(check());
    slowest = std::max(slowest, timer.nsecsElapsed() / 1e6);
    if (shown.isEmpty()) {
      std::fprintf(stderr, "the file was not refused\n");
      std::exit(1);
    }
  }
  return slowest;
}

}  // namespace

int main(int argc, char **argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const TUserBanks banks{48, 55};
  const auto lineStarting = [](int) {};  // the page shows the line, at most every 100 ms
  const struct {
    const char *Name;
    QByteArray Content;
    bool UserMemory;
  } files[] = {{"user memory: a recording", Recording(), true},
               {"user memory: every line faulty", FaultyUserMemory(), true},
               {"error map: a recording", Recording(), false},
               {"error map: every line faulty", FaultyErrorMap(), false}};

  bool met = true;
  std::printf("Checking a wrong file of %d lines, slowest of %d runs (goal: under %.0f ms)\n", Lines, runs,
              GoalMs);
  for (const auto &file : files) {
    const double ms = Slowest(runs, [&] {
      return file.UserMemory ? ParseUserMemoryFile(LoadedFileLines(file.Content), banks, lineStarting).Errors
                             : ParseErrorMapFile(ErrorMapFileLines(file.Content), 512, lineStarting).Errors;
    });
    met = met && ms < GoalMs;
    std::printf("  %-32s %8.1f ms\n", file.Name, ms);
  }
  std::printf("%s\n", met ? "goal met" : "goal NOT met");
  return met ? 0 : 1;
}
