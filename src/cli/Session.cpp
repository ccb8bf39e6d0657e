/*
 * Sets up the link to the encoder for a command, one step at a time. A started simulator fixes the
 * one port tried. ConnectEncoder then searches the ports, stores the port it found in the shared
 * InterfacePort and in the session, switches the supply on, polls until an encoder answers, and
 * identifies it into session.Encoder. Each failure is told through TOutput with its exit status.
 */
#include "cli/Session.h"

#include "cli/Output.h"
#include "link/Discovery.h"
#include "link/EncoderCommands.h"
#include "link/PortList.h"
#include "sim/InProcess.h"

#include <QThread>

namespace {

// The window's reply time-out.
constexpr quint32 ReplyTimeout = 500;
// An encoder switched on answers within its start time; until then it is asked again.
constexpr int PresenceAttempts = 6;
// With 6 attempts and a 150 ms pause after each unanswered one, an encoder gets about 0.9 s beyond
// its reply times to start answering.
constexpr unsigned long PresencePauseMs = 150;

}  // namespace

TSession::~TSession() {
  ShutdownProtocol();
  Simulator.reset();
}

TExit StartSimulatorIfAsked(const TGlobalSettings &settings, TSession &session, TOutput &out) {
  if (!settings.Simulate) return TExit::Done;
  QString error;
  session.Simulator = StartSimulation(settings.Profile, &error, settings.Firmware, settings.PartNumber);
  if (!session.Simulator)
    return out.fail(TExit::Failed, QStringLiteral("The simulator could not start: ") + error);
  return TExit::Done;
}

QStringList PortsToTry(const TGlobalSettings &settings, const TSession &session) {
  // The simulator's port takes precedence over --port.
  if (session.Simulator) return {QString::fromStdString(session.Simulator->portPath())};
  if (!settings.Port.isEmpty()) return {settings.Port};
  return CandidatePorts();
}

TExit ConnectEncoder(const TGlobalSettings &settings, TSession &session, TOutput &out) {
  // The shared reply time-out is set before the first request on any port.
  ReplyTimeoutMs = ReplyTimeout;
  const TInterfaceSearch search = SearchInterface(PortsToTry(settings, session));
  if (search.Port == InvalidPortHandle) {
    QStringList problems;
    for (const TPortProbe &probe : search.Probes)
      problems << PortProblemText(probe.Port, probe.Problem.value_or(TPortProblem::CannotOpen), probe.Reply);
    // Only when no port was probed at all, so the message is never empty.
    if (problems.isEmpty()) problems << QStringLiteral("no serial port to try");
    return out.fail(TExit::NoInterface, QStringLiteral("No U380-4K interface found:\n  ") +
                                            problems.join(QStringLiteral("\n  ")));
  }
  InterfacePort = search.Port;
  session.PortName = search.PortName;
  session.InterfaceVersion = search.Version;
  // An old interface version only gets a note, so the connection goes on and --quiet hides the
  // note.
  if (IsOldInterfaceVersion(search.Version))
    out.note(QStringLiteral(
        "Old interface version with faulty behaviour! Please return to KVT for reprogramming."));

  if (!SwitchSupply(true))
    return out.fail(TExit::NoInterface,
                    QStringLiteral("The interface on %1 did not switch the encoder supply on: %2")
                        .arg(search.PortName, CommErrorText));
  TEncoderPresence presence = TEncoderPresence::Silent;
  // Stops at the first answer; if no attempt is answered, presence keeps the last result.
  for (int attempt = 0; attempt < PresenceAttempts; ++attempt) {
    presence = CheckEncoderPresence();
    if (presence == TEncoderPresence::Answers) break;
    QThread::msleep(PresencePauseMs);
    // What a late answer left behind would answer the next request.
    PurgePort(InterfacePort);
  }
  if (presence != TEncoderPresence::Answers)
    return out.fail(TExit::NoEncoder,
                    QStringLiteral("No encoder answers on the interface at %1.").arg(search.PortName));

  switch (IdentifyConnectedEncoder(session.Encoder)) {
    case TIdentityRead::Failed:
      return out.fail(TExit::NoEncoder,
                      QStringLiteral("The encoder did not answer its identification: ") + CommErrorText);
    case TIdentityRead::SignatureFailed:
      return out.fail(
          TExit::Failed,
          QStringLiteral("The encoder's identification block could not be read: ") + CommErrorText);
    // A foreign encoder is accepted like an identified one; only failed reads end the command
    // here.
    case TIdentityRead::Foreign:
    case TIdentityRead::Identified:
      break;
  }
  return TExit::Done;
}
