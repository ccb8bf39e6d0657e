// The family NivUX status tick while the air-gap chart fills up.
//
// A window on the offscreen platform connects to the built-in simulator, identifies the
// nivux encoder and shows the "NivUX Status" page with drawing on. For charts holding
// 1,000, 10,000 and 100,000 points it runs main-loop ticks with the shaft turning, each
// tick followed by the event processing that performs the replot it queued, and prints
// the main thread's CPU time per tick, the part of it beyond the tick's three exchanges,
// and the peak resident memory.
//
//   status_bench [ticks per size, default 300] [PNG file for a picture of the final chart]

#include <qcustomplot.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "link/U380_BiSS_bidirectional.h"
#include "sim/PtyServer.h"
#include "window/Main.h"
#include "window/shell/ChartSeries.h"

namespace {

double ThreadCpuUs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

double WallUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct Figures {
  double cpuUs;
  double wallUs;
};

class Bench {
 public:
  Bench(TMainForm &form, sim::PtyServer &server) : form_(form), server_(server) {
    QObject::connect(form_.chartAinstall, &QCustomPlot::afterReplot, [this] { ++replots_; });
  }

  // The exchanges of one tick on their own: the position request and the two reads.
  Figures exchangesOnly(int ticks) {
    const double cpu = ThreadCpuUs(), wall = WallUs();
    int failures = 0;
    for (int i = 0; i < ticks; ++i) {
      RequestPosition();
      failures += EncoderPosition.ErrComm != 0;
      failures += !ReadRegisters(0x4A, 2);
      failures += !ReadRegisters(0x4C, 7);
    }
    const Figures figures{(ThreadCpuUs() - cpu) / ticks, (WallUs() - wall) / ticks};
    if (failures > 0) std::fprintf(stderr, "warning: %d exchanges failed\n", failures);
    return figures;
  }

  // Refills the chart with points spread over one turn, as a slow turn leaves them.
  void fillChart(int points) {
    form_.btnAinstallClearClick();
    for (int i = 0; i < points; ++i) {
      const double angle = 360.0 * i / points;
      const double gap = 300.0 + 40.0 * std::cos((angle - 40.0) * M_PI / 180.0);
      form_.serSignal->addPoint(angle, gap,
                                i % 50 == 0 ? QColor(0xFF, 0xAA, 0x00) : QColor(0x45, 0x66, 0xA3));
    }
    settle();
  }

  // One synchronous replot of the chart and the repaint that follows, for the breakdown.
  Figures replots(int count) {
    const double cpu = ThreadCpuUs(), wall = WallUs();
    for (int i = 0; i < count; ++i) {
      form_.chartAinstall->replot();
      settle();
    }
    return {(ThreadCpuUs() - cpu) / count, (WallUs() - wall) / count};
  }

  Figures ticks(int count) {
    const bool drawing = form_.cbAinstallDraw->isChecked();
    double cpu = 0, wall = 0;
    for (int i = 0; i < count; ++i) {
      // The shaft turns on, and the signal level wanders a little, so every tick's point
      // lands on a pixel of its own and the tick pays for a replot: the worst case.
      angle_ = std::fmod(angle_ + 7.3, 360.0);
      const double level = 2500.0 * (1.0 + 0.2 * std::sin(++tick_ * 0.37));
      server_.withModel([this, level](sim::Model &model) {
        model.setShaftAngle(angle_);
        model.setSignalLevel(level, 0.15, 40.0);
      });
      const int replotsBefore = replots_;
      const double cpu0 = ThreadCpuUs(), wall0 = WallUs();
      form_.LoopTimerTimer();
      form_.LoopTimer->stop();
      settle();
      cpu += ThreadCpuUs() - cpu0;
      wall += WallUs() - wall0;
      if (!form_.lblStatus->text().startsWith(QLatin1String("Comm OK")))
        std::fprintf(stderr, "warning: a tick failed: %s\n", qPrintable(form_.lblStatus->text()));
      else if (drawing && replots_ == replotsBefore)
        std::fprintf(stderr, "warning: a tick caused no replot\n");
    }
    return {cpu / count, wall / count};
  }

 private:
  // Runs the queued replot and the repaint it asks for.
  void settle() {
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
  }

  TMainForm &form_;
  sim::PtyServer &server_;
  int replots_ = 0;
  int tick_ = 0;
  double angle_ = 0;
};

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int ticksPerSize = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;

  sim::PtyServer server(sim::Options{.profile = "nivux"});
  std::string error;
  if (!server.start(&error)) {
    std::fprintf(stderr, "simulator: %s\n", error.c_str());
    return 1;
  }
  qputenv("LUMIVATRA_PORTS", "");
  TMainForm form;
  form.ExtraPorts = {QString::fromStdString(server.portPath())};
  form.show();
  form.initTimerTimer();
  form.LoopTimer->stop();
  form.LoopTimerTimer();  // identifies the encoder
  form.LoopTimer->stop();
  if (!form.EncoderConnected) {
    std::fprintf(stderr, "the simulated encoder was not identified\n");
    return 1;
  }
  form.SelectPage(form.TabNivUXStatus);
  form.cbAinstallDraw->setChecked(true);

  Bench bench(form, server);
  const Figures exchanges = bench.exchangesOnly(ticksPerSize);
  std::printf("NivUX status tick, %d ticks per chart size (main thread CPU, offscreen window)\n",
              ticksPerSize);
  std::printf("exchanges alone (position + 2 reads): %7.0f us CPU, %7.0f us wall\n", exchanges.cpuUs,
              exchanges.wallUs);
  form.cbAinstallDraw->setChecked(false);
  const Figures withoutChart = bench.ticks(ticksPerSize);
  form.cbAinstallDraw->setChecked(true);
  std::printf("tick without drawing:                 %7.0f us CPU, %7.0f us wall\n", withoutChart.cpuUs,
              withoutChart.wallUs);
  std::printf("%10s %14s %18s %12s %12s %14s\n", "points", "tick CPU us", "beyond exch. us", "wall us",
              "replot us", "peak RSS MiB");

  double beyondAt1000 = 0, beyondAt100000 = 0;
  for (const int points : {1000, 10000, 100000}) {
    bench.fillChart(points);
    bench.ticks(20);  // warm-up
    const Figures tick = bench.ticks(ticksPerSize);
    const Figures replot = bench.replots(ticksPerSize / 4 + 1);
    const double beyond = tick.cpuUs - exchanges.cpuUs;
    if (points == 1000) beyondAt1000 = beyond;
    if (points == 100000) beyondAt100000 = beyond;
    std::printf("%10d %14.0f %18.0f %12.0f %12.0f %14.1f\n", points, tick.cpuUs, beyond, tick.wallUs,
                replot.cpuUs, PeakRssKiB() / 1024.0);
  }
  if (argc > 2) form.chartAinstall->grab().save(QString::fromLocal8Bit(argv[2]));
  const double ratio = beyondAt100000 / beyondAt1000;
  std::printf("goal: under 4000 us beyond the exchanges at 100,000 points: %s (%.0f us)\n",
              beyondAt100000 < 4000 ? "met" : "MISSED", beyondAt100000);
  std::printf("goal: at most 3x the cost at 1,000 points: %s (%.2fx)\n", ratio <= 3.0 ? "met" : "MISSED",
              ratio);
  return 0;
}
