// Lumivatra: starts the window, optionally on the built-in simulator.

#include "window/Main.h"
#include "link/U380_BiSS_bidirectional.h"
#include "logic/Version.h"
#include "logic/shell/StartOptions.h"
#include "sim/InProcess.h"
#include "window/shell/Application.h"
#include "window/shell/Screenshot.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[]) {
  // Help and mistakes are answered before Qt needs a display.
  const QStringList profiles = SimulatorProfiles();
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (const TStartOptions early = ParseStartOptions(arguments, profiles); early.Help) {
    std::fputs(qPrintable(StartOptionsHelp(profiles)), stdout);
    return 0;
  } else if (early.Version) {
    std::printf("%s %s\n", TMainForm::WindowCaption, kFileVersion);
    return 0;
  } else if (!early.Error.isEmpty()) {
    std::fprintf(stderr, "%s\n\n%s", qPrintable(early.Error), qPrintable(StartOptionsHelp(profiles)));
    return 2;
  }

  QApplication app(argc, argv);
  SetUpApplication();
  // Qt has taken its own options (such as -platform) out of the arguments by now.
  const TStartOptions options = ParseStartOptions(QApplication::arguments().mid(1), profiles);

  // The simulator outlives the window, whose port it serves.
  std::unique_ptr<sim::PtyServer> simulator;
  if (options.Simulate) {
    QString error;
    simulator = StartSimulation(options.Profile, &error, options.Firmware, options.PartNumber);
    if (!simulator) {
      std::fprintf(stderr, "The simulator could not start: %s\n", qPrintable(error));
      return 1;
    }
    qInfo().noquote() << "Simulated interface with encoder profile" << options.Profile << "on"
                      << QString::fromStdString(simulator->portPath());
  }

  TMainForm window(options.Parameters);
  if (simulator) window.ExtraPorts << QString::fromStdString(simulator->portPath());
  if (!options.ScreenshotFile.isEmpty())
    SaveScreenshotWhenReady(&window, options.ScreenshotFile, options.QuitAfterMs);
  window.show();
  const int status = app.exec();
  // However the loop ended (the window closed, --quit-after, a signal), the port is
  // released, or its lock and exclusive mode would outlast the program.
  ShutdownProtocol();
  return status;
}
