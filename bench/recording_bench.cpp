// Recording against the simulator over a pseudo-terminal:
//  1. the super-fast recording's frames per second, beside a minimal POSIX client
//     exchanging the position command on the same port (the floor);
//  2. a Fast recording with the main loop at 1 ms: CPU time per tick with the
//     recording step, against the same ticks without a recording.
// The simulator runs in a child process on its own CPU, so the process CPU clock
// counts only the program.
//
//   recording_bench [SECONDS]      (default 1 per run)

#include <sys/wait.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FloorClient.h"
#include "link/U380_BiSS_bidirectional.h"
#include "window/FormInternals.h"
#include "window/Main.h"

namespace {

constexpr int Rounds = 5;
constexpr int Pairs = 10;  // even
constexpr double GoalFrameRatio = 0.9;
constexpr double GoalStepMs = 0.2;

struct TRate {
  double PerSecond = 0;
  double CpuMicroseconds = 1e9;  // per exchange
};

void KeepBest(TRate &best, const TRate &run) {
  best.PerSecond = std::max(best.PerSecond, run.PerSecond);
  best.CpuMicroseconds = std::min(best.CpuMicroseconds, run.CpuMicroseconds);
}

TRate FloorRate(TFloorClient &client, double seconds) {
  const double start = Seconds(CLOCK_MONOTONIC);
  const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  long count = 0;
  while (Seconds(CLOCK_MONOTONIC) - start < seconds) {
    if (client.exchange("4", 1) != 17) return {};
    ++count;
  }
  return {count / (Seconds(CLOCK_MONOTONIC) - start),
          (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu) * 1e6 / count};
}

// One super-fast recording of the given length: its frame rate as the page reports it.
TRate SuperFastRate(TMainForm &window, int seconds) {
  window.seCasShranjevanja->setValue(seconds);
  const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  window.cbShranjujMeritvePosFAST->setChecked(true);
  const double cpuSpent = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
  window.LoopTimer->stop();
  static const QRegularExpression finished(
      QStringLiteral("Number of samples: (\\d+)\\. Frame rate: (\\d+) Hz"));
  const QRegularExpressionMatch match = finished.match(window.lblShraniElapsedTimeMs->text());
  if (!match.hasMatch()) return {};
  return {match.captured(2).toDouble(), cpuSpent * 1e6 / match.captured(1).toDouble()};
}

struct TLoopFigures {
  double CpuMsPerTick = 1e9;
  double TicksPerSecond = 0;
};

// Lets LoopTimer tick for the given time; CPU time per tick.
TLoopFigures RunLoop(TMainForm &window, double seconds) {
  long ticks = 0;
  const QMetaObject::Connection counter =
      QObject::connect(window.LoopTimer, &QTimer::timeout, [&] { ++ticks; });
  window.LoopTimer->start();
  const double wall = Seconds(CLOCK_MONOTONIC);
  const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  while (Seconds(CLOCK_MONOTONIC) - wall < seconds)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  const double cpuSpent = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
  const double wallSpent = Seconds(CLOCK_MONOTONIC) - wall;
  window.LoopTimer->stop();
  QObject::disconnect(counter);
  if (ticks == 0) return {};
  return {cpuSpent * 1e3 / ticks, ticks / wallSpent};
}

void KeepBest(TLoopFigures &best, const TLoopFigures &run) {
  if (run.CpuMsPerTick < best.CpuMsPerTick) best = run;
}

}  // namespace

int main(int argc, char *argv[]) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  pid_t simulator = -1;
  const std::string link = StartSimulator(sim::Options{.profile = "nivux", .shaftRpm = 6.0}, simulator);
  if (link.empty()) {
    std::fprintf(stderr, "the simulator did not start\n");
    return 1;
  }
  PinToCpu(0);

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("LUMIVATRA_PORTS", "/nonexistent/lumivatra-bench-port");
  QApplication app(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));
  QTemporaryDir folder;

  TMainForm window;
  window.initTimer->stop();
  window.ExtraPorts = {QString::fromStdString(link)};
  window.show();
  window.initTimerTimer();
  window.LoopTimerTimer();
  window.LoopTimer->stop();
  if (!window.EncoderConnected) {
    std::fprintf(stderr, "no encoder identified\n");
    kill(simulator, SIGTERM);
    return 1;
  }
  TFormInternals(window).RecordingDirectory() = folder.path();
  window.SelectPage(window.TabPosition);

  // 1. Super-fast frames per second against the floor. A neighbour's load drifts
  // over a run: each super-fast run is paired with a floor run next to it, which
  // goes first alternating, and the median of the pairs' ratios counts.
  TFloorClient floorClient(link);
  TRate superFast, floor;
  std::vector<double> ratios;
  for (int pair = 0; pair < Pairs; ++pair) {
    TRate recorded;
    if (pair % 2 == 0) recorded = SuperFastRate(window, seconds);
    const TRate exchanged = FloorRate(floorClient, seconds);
    if (pair % 2 == 1) recorded = SuperFastRate(window, seconds);
    KeepBest(superFast, recorded);
    KeepBest(floor, exchanged);
    ratios.push_back(exchanged.PerSecond > 0 ? recorded.PerSecond / exchanged.PerSecond : 0);
  }
  std::sort(ratios.begin(), ratios.end());
  const double frameRatio = (ratios[Pairs / 2 - 1] + ratios[Pairs / 2]) / 2;

  // 2. The main loop at 1 ms, with and without a Fast recording.
  window.btnDbgMaxUpdateClick();
  window.LoopTimerTimer();
  window.LoopTimer->stop();
  TLoopFigures plain, recording;
  long linesRecorded = 0;
  for (int round = 0; round < Rounds; ++round) {
    KeepBest(plain, RunLoop(window, seconds));
    window.cbShranjujMeritvePos->setChecked(true);
    window.LoopTimer->stop();
    KeepBest(recording, RunLoop(window, seconds));
    window.cbShranjujMeritvePos->setChecked(false);
    QFile file(window.mmShranjujIme->toPlainText());
    if (file.open(QIODevice::ReadOnly)) linesRecorded = file.readAll().count('\n') - 1;
  }
  const double stepMs = recording.CpuMsPerTick - plain.CpuMsPerTick;
  const bool ticksOk = window.lblStatus->text() == QLatin1String("Comm OK");

  std::printf("runs of %d s; simulator in a child process on its own CPU\n", seconds);
  std::printf("super-fast recording against the floor, %d pairs of runs (best rates):\n", Pairs);
  std::printf("super-fast recording:        %8.0f frames/s,    CPU %6.1f us per frame\n", superFast.PerSecond,
              superFast.CpuMicroseconds);
  std::printf("floor client, position \"4\": %8.0f exchanges/s, CPU %6.1f us per exchange\n", floor.PerSecond,
              floor.CpuMicroseconds);
  std::printf("ratio, median of the pairs:  %8.2f   (lowest %.2f, highest %.2f; goal >= %.1f: %s)\n",
              frameRatio, ratios.front(), ratios.back(), GoalFrameRatio,
              frameRatio >= GoalFrameRatio ? "met" : "MISSED");
  std::printf("main loop at 1 ms, \"Encoder Position\" page, best of %d runs:\n", Rounds);
  std::printf("  without recording:  CPU %.3f ms per tick, %.0f ticks/s\n", plain.CpuMsPerTick,
              plain.TicksPerSecond);
  std::printf("  Fast recording:     CPU %.3f ms per tick, %.0f ticks/s (%ld lines in the last file)\n",
              recording.CpuMsPerTick, recording.TicksPerSecond, linesRecorded);
  std::printf("  recording step:     CPU %.3f ms per tick (goal < %.1f ms: %s)\n", stepMs, GoalStepMs,
              stepMs < GoalStepMs ? "met" : "MISSED");
  if (!ticksOk) std::printf("warning: the last tick did not end with \"Comm OK\"\n");

  ClosePort(InterfacePort);
  kill(simulator, SIGTERM);
  waitpid(simulator, nullptr, 0);
  return frameRatio >= GoalFrameRatio && stepMs < GoalStepMs && ticksOk ? 0 : 2;
}
