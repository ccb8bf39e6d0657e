/*
 * Connects the Qt front ends to the simulator. It lists profile names as Qt strings and starts a
 * PtyServer. The server's options come from the chosen profile, the optional firmware and part
 * number, a fixed slow shaft speed, and a link path in the per-user runtime directory or the temp
 * directory.
 */
#include "sim/InProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// A slow turn, so the position readout visibly moves without blurring.
constexpr double DemoShaftRpm = 6.0;

QString LinkDirectory() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // The runtime directory is used only when it is set and names an existing directory.
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime;
  return QDir::tempPath();
}

}  // namespace

QStringList SimulatorProfiles() {
  QStringList names;
  for (const std::string &name : sim::profileNames()) names << QString::fromStdString(name);
  return names;
}

std::unique_ptr<sim::PtyServer> StartSimulation(const QString &profile, QString *error,
                                                const QString &firmware, const QString &partNumber) {
  sim::Options options;
  options.profile = profile.toStdString();
  if (!firmware.isEmpty()) options.variant.firmware = sim::parse_firmware(firmware.toStdString());
  if (!partNumber.isEmpty()) options.variant.partNumber = partNumber.toStdString();
  options.shaftRpm = DemoShaftRpm;
  // The link name includes the process id, so each running front end gets its own link, and it
  // stays fixed for the life of the process.
  options.linkPath = QDir(LinkDirectory())
                         .filePath(QStringLiteral("lumivatra-sim-%1").arg(QCoreApplication::applicationPid()))
                         .toStdString();
  auto server = std::make_unique<sim::PtyServer>(options);
  std::string reason;
  // On failure the server is returned as nullptr and is destroyed when its unique_ptr goes out of
  // scope.
  if (!server->start(&reason)) {
    if (error != nullptr) *error = QString::fromStdString(reason);
    return nullptr;
  }
  return server;
}
