// The all-banks export against the simulator over a pseudo-terminal, beside the floor
// client doing the same exchanges (select, read back, read 64 registers, 129 times)
// and writing the same lines: the time of one export and its CPU time, and the same
// export with the page's live "Reading Bank n" label repainted on every pass.
//
//   banks_bench [exports]     (default 10 per measurement)
//
// The simulator, with all 128 banks, runs in a child process on a CPU of its own, so
// the process CPU clock counts only the client.

#include "FloorClient.h"
#include "link/U380_BiSS_bidirectional.h"
#include "operations/tools/BankOperations.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <sys/wait.h>

namespace {

constexpr double Goal = 1.3;
constexpr int Rounds = 5;

struct Figures {
  double wallMs = 1e9;
  double cpuMs = 1e9;
};

// The best of count exports; false from exportOnce aborts the benchmark.
Figures Measure(int count, const std::function<bool()> &exportOnce) {
  Figures best;
  for (int i = 0; i < count; ++i) {
    const double wallStart = Seconds(CLOCK_MONOTONIC);
    const double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    if (!exportOnce()) {
      std::fprintf(stderr, "export %d failed\n", i);
      std::exit(1);
    }
    best.wallMs = std::min(best.wallMs, (Seconds(CLOCK_MONOTONIC) - wallStart) * 1e3);
    best.cpuMs = std::min(best.cpuMs, (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) * 1e3);
  }
  return best;
}

// The floor's export: the same three exchanges per pass and the same lines, written
// through stdio.
class FloorExport {
 public:
  FloorExport(TFloorClient &client, const char *fileName) : client_(client), fileName_(fileName) {}

  bool run() {
    FILE *file = std::fopen(fileName_, "wb");
    if (file == nullptr) return false;
    bool ok = true;
    for (int pass = -1; pass < ExportedBankCount && ok; ++pass) {
      const int bank = pass < 0 ? 0 : pass;
      const int base = pass < 0 ? 64 : 0;
      char command[16];
      const int selectLength = std::snprintf(command, sizeof command, "Ws%03d:064", bank);
      ok = client_.exchange(command, size_t(selectLength)) > 0 && client_.exchange("R01:064", 7) == 8 &&
           HexByte(client_.reply() + 5) == bank;
      const int readLength = std::snprintf(command, sizeof command, "R64:%03d", base);
      ok = ok && client_.exchange(command, size_t(readLength)) == 134;
      if (!ok) break;
      char lines[64 * 16];
      int used = 0;
      for (int index = 0; index < 64; ++index)
        used += std::snprintf(lines + used, sizeof lines - size_t(used), "%d;%d;%d\r\n", bank, base + index,
                              HexByte(client_.reply() + 5 + 2 * index));
      ok = std::fwrite(lines, 1, size_t(used), file) == size_t(used);
    }
    return std::fclose(file) == 0 && ok;
  }

 private:
  static int HexDigit(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
  static int HexByte(const char *text) { return HexDigit(text[0]) * 16 + HexDigit(text[1]); }

  TFloorClient &client_;
  const char *fileName_;
};

bool ProgramExport(const QString &fileName, const TBankPassStarting &passStarting) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const TBankExport result = ExportAllBanks(file, passStarting);
  return result.Errors.isEmpty();
}

void Print(const char *what, const Figures &program, const Figures &floor) {
  std::printf("%-30s %9.1f %9.1f %7.2fx   %9.1f %9.1f %7.2fx\n", what, program.wallMs, floor.wallMs,
              program.wallMs / floor.wallMs, program.cpuMs, floor.cpuMs, program.cpuMs / floor.cpuMs);
}

// Interleaved and in alternating order, so that a neighbour's load hits both alike.
void Compare(const char *what, int count, const std::function<bool()> &program,
             const std::function<bool()> &floor) {
  Figures bestProgram, bestFloor;
  const auto keepBest = [](Figures &best, const Figures &run) {
    best.wallMs = std::min(best.wallMs, run.wallMs);
    best.cpuMs = std::min(best.cpuMs, run.cpuMs);
  };
  Measure(1, program);
  Measure(1, floor);
  for (int round = 0; round < Rounds; ++round) {
    if (round % 2 == 0) keepBest(bestProgram, Measure(count, program));
    keepBest(bestFloor, Measure(count, floor));
    if (round % 2 == 1) keepBest(bestProgram, Measure(count, program));
  }
  Print(what, bestProgram, bestFloor);
}

QByteArray Contents(const QString &fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

int main(int argc, char *argv[]) {
  pid_t simulator = -1;
  const std::string path =
      StartSimulator(sim::Options{.profile = "nivux", .variant = sim::Variant{.lastBank = 127}}, simulator);
  PinToCpu(0);
  if (path.empty()) {
    std::fprintf(stderr, "the simulator did not start\n");
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

  InterfacePort = OpenPort(QString::fromStdString(path));
  TFloorClient posix(path);
  if (InterfacePort == InvalidPortHandle || !posix.valid()) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    return 1;
  }
  ReplyTimeoutMs = 500;
  QTemporaryDir folder;
  const QString programFile = folder.filePath(QStringLiteral("program.csv"));
  const QByteArray floorFile = folder.filePath(QStringLiteral("floor.csv")).toLocal8Bit();
  FloorExport floorExport(posix, floorFile.constData());

  QLabel label(QStringLiteral("..."));
  label.show();
  const auto plain = [&] { return ProgramExport(programFile, {}); };
  const auto withLabel = [&] {
    return ProgramExport(programFile, [&label](int bank) {
      label.setText(QStringLiteral("Reading Bank ") + QString::number(bank));
      label.repaint();
    });
  };
  const auto floor = [&] { return floorExport.run(); };

  if (!plain() || !floor() || Contents(programFile) != Contents(QString::fromLocal8Bit(floorFile))) {
    std::fprintf(stderr, "the two exports differ\n");
    return 1;
  }
  std::printf("all-banks export, 129 passes of 3 exchanges, %d exports per run, best of %d runs\n", count,
              Rounds);
  std::printf("%-30s %9s %9s %8s   %9s %9s %8s\n", "", "ms", "floor ms", "ratio", "CPU ms", "floor CPU",
              "ratio");
  Compare("ExportAllBanks", count, plain, floor);
  Compare("ExportAllBanks + label", count, withLabel, floor);
  std::printf("goal: time ratio <= %.2f\n", Goal);

  ShutdownProtocol();
  kill(simulator, SIGTERM);
  waitpid(simulator, nullptr, 0);
  return 0;
}
