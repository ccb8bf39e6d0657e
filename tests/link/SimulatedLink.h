#pragma once

// The in-process simulator with InterfacePort open on it, for tests of the link and
// of the operations without a window. One per test; the port closes with it.

#include "link/U380_BiSS_bidirectional.h"
#include "sim/PtyServer.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <functional>
#include <string>

struct TSimulatedLink {
  explicit TSimulatedLink(const std::string &profile, const sim::Faults &faults = {})
      : TSimulatedLink(sim::Options{.profile = profile, .faults = faults}) {}
  explicit TSimulatedLink(sim::Options options)
      // A link of its own, so QSerialPort's lock on the name never meets a test beside it.
      : server(withLink(std::move(options), linkDirectory.filePath("u380").toStdString())) {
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
  static sim::Options withLink(sim::Options options, std::string link) {
    options.linkPath = std::move(link);
    return options;
  }
};
