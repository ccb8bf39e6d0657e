// Exchanges per second and CPU time per exchange of the link layer against the
// simulator over a pseudo-terminal, beside a minimal POSIX client doing the same
// exchanges: the floor the transport is measured against.
//
//   link_bench [exchanges]     (default 20000 per measurement)
//
// The simulator runs in a child process, so the process CPU clock counts only the
// client.

#include "FloorClient.h"
#include "link/U380_BiSS_bidirectional.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace {

struct Figures {
  double exchangesPerSecond = 0;
  double cpuMicrosecondsPerExchange = 0;
};

// Runs exchange count times; false from exchange aborts the measurement.
Figures Measure(int count, const std::function<bool()> &exchange) {
  const double wallStart = Seconds(CLOCK_MONOTONIC);
  const double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  for (int i = 0; i < count; ++i) {
    if (!exchange()) {
      std::fprintf(stderr, "exchange %d failed\n", i);
      std::exit(1);
    }
  }
  const double wall = Seconds(CLOCK_MONOTONIC) - wallStart;
  const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
  return {count / wall, cpu / count * 1e6};
}

void Print(const char *what, const Figures &link, const Figures &floor) {
  std::printf("%-26s %12.0f %12.0f %8.2fx   %10.2f %10.2f %8.2fx\n", what, link.exchangesPerSecond,
              floor.exchangesPerSecond, link.exchangesPerSecond / floor.exchangesPerSecond,
              link.cpuMicrosecondsPerExchange, floor.cpuMicrosecondsPerExchange,
              link.cpuMicrosecondsPerExchange / floor.cpuMicrosecondsPerExchange);
}

constexpr int Rounds = 6;

// The best rate and the least CPU time of each over several runs, interleaved and
// in alternating order, so that a neighbour's load and warm-up hit both alike.
void Compare(const char *what, int count, const std::function<bool()> &link,
             const std::function<bool()> &floor) {
  Figures bestLink{0, 1e9};
  Figures bestFloor{0, 1e9};
  const auto keepBest = [](Figures &best, const Figures &run) {
    best.exchangesPerSecond = std::max(best.exchangesPerSecond, run.exchangesPerSecond);
    best.cpuMicrosecondsPerExchange =
        std::min(best.cpuMicrosecondsPerExchange, run.cpuMicrosecondsPerExchange);
  };
  Measure(count / 10, link);
  Measure(count / 10, floor);
  for (int round = 0; round < Rounds; ++round) {
    if (round % 2 == 0) keepBest(bestLink, Measure(count, link));
    keepBest(bestFloor, Measure(count, floor));
    if (round % 2 == 1) keepBest(bestLink, Measure(count, link));
  }
  Print(what, bestLink, bestFloor);
}

}  // namespace

int main(int argc, char *argv[]) {
  pid_t simulator = -1;
  const std::string path = StartSimulator(sim::Options{.profile = "nivux"}, simulator);
  PinToCpu(0);
  if (path.empty()) {
    std::fprintf(stderr, "the simulator did not start\n");
    return 1;
  }
  QCoreApplication application(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 20000;

  InterfacePort = OpenPort(QString::fromStdString(path));
  if (InterfacePort == InvalidPortHandle) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    return 1;
  }
  MultiturnBits = 12;
  SingleturnBits = 19;
  ReplyTimeoutMs = 500;
  const auto linkPosition = [] {
    RequestPosition();
    return EncoderPosition.ErrComm == 0 && !EncoderPosition.ErrCRC;
  };
  const auto linkRead = [] { return ReadRegisters(0x40, 64); };

  TFloorClient posix(path);
  if (!posix.valid()) return 1;
  const auto posixPosition = [&posix] { return posix.exchange("4", 1) == 17; };
  const auto posixRead = [&posix] { return posix.exchange("R64:064", 7) == 134; };

  std::printf("%d exchanges per run, best of %d runs; simulator in a child process\n", count, Rounds);
  std::printf("%-26s %12s %12s %9s   %10s %10s %9s\n", "", "link/s", "floor/s", "ratio", "link us",
              "floor us", "ratio");
  QByteArray reply;
  const auto linkTransact = [&reply] {
    return Transact(InterfacePort, QByteArrayLiteral("4"), 0, reply) == 0;
  };
  Compare("Transact(\"4\")", count, linkTransact, posixPosition);
  Compare("RequestPosition", count, linkPosition, posixPosition);
  Compare("ReadRegisters(0x40, 64)", count, linkRead, posixRead);
  std::printf("goal: exchanges/s ratio >= 0.85, CPU ratio <= 1.30\n");

  ShutdownProtocol();
  kill(simulator, SIGTERM);
  waitpid(simulator, nullptr, 0);
  return 0;
}
