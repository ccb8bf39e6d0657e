#pragma once

// The interface and the encoder a command works with: the simulator started in this
// process when --simulate asks for it, the port found (--port, the simulator's, or the
// window's search), the encoder supply switched on, and the encoder identified as the
// window identifies it.

#include "cli/CommandLine.h"
#include "cli/Exit.h"
#include "operations/tools/IdentificationOperations.h"
#include "sim/PtyServer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class TCommandRecord;
class TOutput;
class TProgress;
struct TInvocation;

struct TSession {
  TSession() = default;
  // The port is closed before the simulator serving it stops.
  ~TSession();
  TSession(const TSession &) = delete;
  TSession &operator=(const TSession &) = delete;

  std::unique_ptr<sim::PtyServer> Simulator;
  QString PortName;
  QByteArray InterfaceVersion;
  TConnectedEncoder Encoder;
};

// Starts the simulator when the settings ask for it (the only port then tried).
TExit StartSimulatorIfAsked(const TGlobalSettings &settings, TSession &session, TOutput &out);

// The ports to try, in order: --port alone, the simulator's alone, or the window's
// candidates.
QStringList PortsToTry(const TGlobalSettings &settings, const TSession &session);

// Finds the interface, switches the encoder supply on, waits for an encoder to answer
// and identifies it (standard registers, identification block, data sheet).
TExit ConnectEncoder(const TGlobalSettings &settings, TSession &session, TOutput &out);

// What a handler works with.
struct TCommandRun {
  const TInvocation &Call;
  TOutput &Out;
  TProgress &Progress;
  TSession &Session;
  TCommandRecord &Record;

  TConnectedEncoder &encoder() { return Session.Encoder; }
};
