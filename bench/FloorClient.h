#pragma once

// What the benchmarks against the simulator share: the clocks, CPU pinning, the
// simulator in a child process, and the floor a link is measured against (a minimal
// POSIX client on the same pseudo-terminal).

#include "sim/PtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>

inline double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Keeps the calling process on one CPU. With the simulator on another, a reply never
// preempts the client on its own CPU, so both clients meet the same scheduling and the
// figures repeat from run to run.
inline void PinToCpu(int cpu) {
  if (sysconf(_SC_NPROCESSORS_ONLN) < 2) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// Starts the simulator in a child process on CPU 1; returns its port path (empty when
// it did not start). The child serves until it is killed.
inline std::string StartSimulator(const sim::Options &options, pid_t &child) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  child = fork();
  if (child == 0) {
    PinToCpu(1);
    close(pipeFds[0]);
    sim::PtyServer server(options);
    std::string error;
    const std::string path = server.start(&error) ? server.portPath() : std::string();
    (void)!write(pipeFds[1], path.c_str(), path.size() + 1);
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
class TFloorClient {
 public:
  explicit TFloorClient(const std::string &path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    tcgetattr(fd_, &settings);
    cfmakeraw(&settings);
    cfsetspeed(&settings, B115200);
    tcsetattr(fd_, TCSANOW, &settings);
  }
  ~TFloorClient() { close(fd_); }
  TFloorClient(const TFloorClient &) = delete;
  TFloorClient &operator=(const TFloorClient &) = delete;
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
  // The last reply's bytes.
  const char *reply() const { return reply_; }

 private:
  int fd_ = -1;
  char reply_[512];
};
