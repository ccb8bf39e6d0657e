// Exchanges per second and CPU time per exchange of the link layer against the
// simulator over a pseudo-terminal, beside a minimal POSIX client doing the same
// exchanges: the floor the transport is measured against.
//
//   link_bench [exchanges]     (default 20000 per measurement)
//
// The simulator runs in a child process, so the process CPU clock counts only the
// client.

#include "link/U380_BiSS_bidirectional.h"
#include "sim/PtyServer.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <csignal>

namespace {

struct Figures {
  double exchangesPerSecond = 0;
  double cpuMicrosecondsPerExchange = 0;
};

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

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

// Keeps the calling process on one CPU. With the simulator on another, a reply never
// preempts the client on its own CPU, so both clients meet the same scheduling and the
// figures repeat from run to run.
void PinToCpu(int cpu) {
  if (sysconf(_SC_NPROCESSORS_ONLN) < 2) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// Starts the simulator in a child process; returns its port path.
std::string StartSimulator(pid_t &child) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  child = fork();
  if (child == 0) {
    PinToCpu(1);
    close(pipeFds[0]);
    sim::PtyServer server(sim::Options{.profile = "nivux"});
    std::string error;
    const std::string path = server.start(&error) ? server.portPath() : std::string();
    (void)write(pipeFds[1], path.c_str(), path.size() + 1);
    close(pipeFds[1]);
    if (path.empty()) _exit(1);
    for (;;) pause();
  }
  close(pipeFds[1]);
  char path[512] = {};
  size_t got = 0;
  while (got < sizeof path - 1) {
    const ssize_t n = read(pipeFds[0], path + got, sizeof path - 1 - got);
    if (n <= 0) break;
    got += size_t(n);
    if (memchr(path, 0, got) != nullptr) break;
  }
  close(pipeFds[0]);
  return path;
}

// The floor: open, raw termios, write, poll and read until the carriage return.
class PosixClient {
 public:
  explicit PosixClient(const std::string &path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    tcgetattr(fd_, &settings);
    cfmakeraw(&settings);
    cfsetspeed(&settings, B115200);
    tcsetattr(fd_, TCSANOW, &settings);
  }
  ~PosixClient() { close(fd_); }
  bool valid() const { return fd_ >= 0; }

  // Sends command, reads until a carriage return; the reply's length, -1 on failure.
  int exchange(const char *command, size_t length) {
    if (write(fd_, command, length) != ssize_t(length)) return -1;
    int size = 0;
    for (;;) {
      pollfd descriptor{fd_, POLLIN, 0};
      if (poll(&descriptor, 1, 500) != 1) return -1;
      const ssize_t n = read(fd_, reply_ + size, sizeof reply_ - size);
      if (n <= 0) return -1;
      size += int(n);
      if (memchr(reply_, '\r', size) != nullptr) return size;
    }
  }

 private:
  int fd_ = -1;
  char reply_[512];
};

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
  const std::string path = StartSimulator(simulator);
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

  PosixClient posix(path);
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
