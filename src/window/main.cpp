// Lumivatra: starts the window, optionally on the built-in simulator.

#include "window/Main.h"
#include "link/U380_BiSS_bidirectional.h"
#include "logic/Version.h"
#include "logic/shell/RunLog.h"
#include "logic/shell/StartOptions.h"
#include "record/RecordLocation.h"
#include "window/shell/Application.h"
#include "window/shell/Screenshot.h"
#include "window/shell/Simulation.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char *argv[]) {
  // Help and mistakes are answered before Qt needs a display.
  const QStringList profiles = SimulatorProfiles();
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const QString help = StartOptionsHelp(profiles, DefaultRecordFile());
  const TStartOptions early = ParseStartOptions(arguments, profiles);
  // The record's location as the option or the environment gives it.
  const TRecordLocationParse record = ChooseRecordLocation(early.RecordLocation);
  if (early.Help) {
    std::fputs(qPrintable(help), stdout);
    return 0;
  } else if (early.Version) {
    std::printf("%s %s\n", TMainForm::WindowCaption, kFileVersion);
    return 0;
  } else if (const QString error = early.Error.isEmpty() ? record.Error : early.Error; !error.isEmpty()) {
    std::fprintf(stderr, "%s\n\n%s", qPrintable(error), qPrintable(help));
    return 2;
  }

  QApplication app(argc, argv);
  SetUpApplication();
  // Qt has taken its own options (such as -platform) out of the arguments by now.
  const TStartOptions options = ParseStartOptions(QApplication::arguments().mid(1), profiles);

  // Every run leaves its record; one that cannot be written does not stop the program.
  QString logError;
  const QString logPath =
      options.LogFile.isEmpty()
          ? StartRunLogIn(RunLogFolder(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath()), &logError)
          : (StartRunLog(options.LogFile, &logError) ? options.LogFile : QString());
  if (logPath.isEmpty())
    qWarning().noquote() << "This run is not logged:" << logError;
  else
    AppendToRunLog(QStringLiteral("%1 %2, started with: %3")
                       .arg(QString::fromLatin1(TMainForm::WindowCaption), QString::fromLatin1(kFileVersion),
                            QApplication::arguments().mid(1).join(QLatin1Char(' '))));

  // The simulator outlives the window, whose port it serves.
  std::unique_ptr<sim::PtyServer> simulator;
  if (options.Simulate) {
    QString error;
    simulator = StartSimulation(options.Profile, &error, options.Firmware, options.PartNumber);
    if (!simulator) {
      qCritical().noquote() << "The simulator could not start:" << error;
      return 1;
    }
    qInfo().noquote() << "Simulated interface with encoder profile" << options.Profile << "on"
                      << QString::fromStdString(simulator->portPath());
  }

  TMainForm window(options.Parameters);
  window.UseRecord(record.Location, options.RequireRecord);
  if (simulator) window.ExtraPorts << QString::fromStdString(simulator->portPath());
  window.OnlyPort = options.Port;
  if (!options.ScreenshotFile.isEmpty())
    SaveScreenshotWhenReady(&window, options.ScreenshotFile, options.QuitAfterMs);
  window.show();
  const int status = app.exec();
  // However the loop ended (the window closed, --quit-after, a signal), the port is
  // released, or its lock and exclusive mode would outlast the program.
  ShutdownProtocol();
  StopRunLog();
  return status;
}
