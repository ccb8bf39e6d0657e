// The main loop against the simulator: the time from start-up to an identified
// encoder, and the CPU time one tick on the "Encoder Position" page costs beyond
// its exchange. The simulator runs in a child process, so the process CPU clock
// counts the program's own work only.
//
//   loop_bench [TICKS]      (default 3000)

#include "link/U380_BiSS_bidirectional.h"
#include "sim/PtyServer.h"
#include "window/Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTabWidget>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr double GoalMsPerTick = 1.0;

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The simulator in a child process that serves until its pipe closes.
class TChildSimulator {
 public:
  bool start(const std::string &linkPath) {
    int ready[2], hold[2];
    if (pipe(ready) != 0 || pipe(hold) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      close(ready[0]);
      close(hold[1]);
      sim::Options options;
      options.profile = "nivux";
      options.shaftRpm = 6.0;
      options.linkPath = linkPath;
      sim::PtyServer server(options);
      const char status = server.start() ? '1' : '0';
      (void)!write(ready[1], &status, 1);
      char ignored;
      while (read(hold[0], &ignored, 1) > 0) {
      }
      server.stop();
      _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    hold_ = hold[1];
    char status = '0';
    const bool answered = read(ready[0], &status, 1) == 1;
    close(ready[0]);
    return answered && status == '1';
  }
  ~TChildSimulator() {
    if (pid_ <= 0) return;
    close(hold_);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
};

struct TTickCost {
  double CpuMs;
  double WallMs;
};

template <class Step>
TTickCost Measure(int count, Step step) {
  QElapsedTimer wall;
  wall.start();
  const double cpu0 = ProcessCpuSeconds();
  for (int i = 0; i < count; ++i) step();
  return {(ProcessCpuSeconds() - cpu0) * 1e3 / count,
          static_cast<double>(wall.nsecsElapsed()) * 1e-6 / count};
}

}  // namespace

int main(int argc, char *argv[]) {
  const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
  const std::string link = "/tmp/lumivatra-loop-bench-" + std::to_string(getpid());
  TChildSimulator simulator;
  if (!simulator.start(link)) {
    std::fprintf(stderr, "the simulator did not start\n");
    return 1;
  }

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("LUMIVATRA_PORTS", "/nonexistent/lumivatra-bench-port");
  QApplication app(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));

  // Start-up as the user sees it: window created, the timers find the interface and
  // the main loop identifies the encoder.
  QElapsedTimer startup;
  startup.start();
  TMainForm window;
  window.ExtraPorts = {QString::fromStdString(link)};
  window.show();
  while (!window.EncoderConnected && startup.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const qint64 identifiedMs = startup.elapsed();
  if (!window.EncoderConnected) {
    std::fprintf(stderr, "no encoder identified within 10 s\n");
    return 1;
  }
  window.LoopTimer->stop();

  // The same without the timers' waits: one discovery tick and one identifying tick.
  ClosePort(InterfacePort);
  window.EncoderConnected = false;
  QElapsedTimer direct;
  direct.start();
  window.initTimerTimer();
  window.LoopTimerTimer();
  const double directMs = static_cast<double>(direct.nsecsElapsed()) * 1e-6;
  window.LoopTimer->stop();

  window.SelectPage(window.TabPosition);
  window.LoopTimerTimer();
  window.LoopTimer->stop();

  // A tick with its repaint, against the position exchange on its own.
  const TTickCost tick = Measure(ticks, [&] {
    window.LoopTimerTimer();
    window.LoopTimer->stop();
    QCoreApplication::processEvents();
  });
  const bool ticksOk = window.lblStatus->text() == QLatin1String("Comm OK");
  const TTickCost exchange = Measure(ticks, [] { RequestPosition(); });
  const bool exchangesOk = EncoderPosition.ErrComm == TransactOk && !EncoderPosition.ErrTimeout;
  const double beyondMs = tick.CpuMs - exchange.CpuMs;

  window.SelectPage(window.TabSettings);
  const TTickCost readout = Measure(std::max(1, ticks / 10), [&] {
    window.LoopTimerTimer();
    window.LoopTimer->stop();
    QCoreApplication::processEvents();
  });

  std::printf("start to identified encoder (timers of 250 + 50 ms included): %lld ms\n",
              static_cast<long long>(identifiedMs));
  std::printf("discovery tick + identifying tick, called directly:          %.2f ms\n", directMs);
  std::printf("\"Encoder Position\" tick with repaint (%d ticks):  CPU %.3f ms, wall %.3f ms\n", ticks,
              tick.CpuMs, tick.WallMs);
  std::printf("position exchange alone:                          CPU %.3f ms, wall %.3f ms\n", exchange.CpuMs,
              exchange.WallMs);
  std::printf("CPU per tick beyond its exchange:                 %.3f ms (goal < %.1f ms: %s)\n", beyondMs,
              GoalMsPerTick, beyondMs < GoalMsPerTick ? "met" : "MISSED");
  std::printf("\"Interface Settings\" tick (10 exchanges):        CPU %.3f ms, wall %.3f ms\n", readout.CpuMs,
              readout.WallMs);
  if (!exchangesOk) std::printf("warning: the position exchanges failed: %s\n", qPrintable(CommErrorText));
  if (!ticksOk) std::printf("warning: the last position tick did not end with \"Comm OK\"\n");
  ClosePort(InterfacePort);
  return beyondMs < GoalMsPerTick && ticksOk ? 0 : 2;
}
