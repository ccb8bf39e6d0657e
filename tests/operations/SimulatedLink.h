#pragma once

// The in-process simulator with InterfacePort open on it, for tests of the link and
// of the operations without a window. One per test; the port closes with it.

#include "link/EncoderCommands.h"
#include "link/U380_BiSS_bidirectional.h"
#include "operations/config/ConfigurationOperations.h"
#include "sim/PtyServer.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <functional>
#include <string>

struct TSimulatedLink {
  explicit TSimulatedLink(const std::string &profile, const sim::Faults &faults = {})
      : TSimulatedLink(sim::Options{.profile = profile, .faults = faults}) {}
  // Any simulator options (firmware, boot delay, ...); the link path is the fixture's.
  explicit TSimulatedLink(sim::Options options) : server(WithLink(std::move(options), linkDirectory)) {
    std::string error;
    if (!server.start(&error)) qFatal("simulator: %s", error.c_str());
    InterfacePort = OpenPort(QString::fromStdString(server.portPath()));
    ReplyTimeoutMs = 5000;
    CommErrorText.clear();
  }
  ~TSimulatedLink() { ShutdownProtocol(); }

  bool open() const { return InterfacePort != InvalidPortHandle; }
  void withModel(const std::function<void(sim::Model &)> &change) { server.withModel(change); }

  QTemporaryDir linkDirectory;
  sim::PtyServer server;

 private:
  // A link of its own, so QSerialPort's lock on the name never meets a test beside it.
  static sim::Options WithLink(sim::Options options, const QTemporaryDir &directory) {
    options.linkPath = directory.filePath("u380").toStdString();
    return options;
  }
};

// A restart without its pauses: the simulator restarts at once.
inline TRestartSteps NoPauses() {
  return {.Wait = [](quint32) {}, .Supply = SwitchSupply};
}
