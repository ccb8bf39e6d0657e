// ports: every candidate port and what it is, from the window's search.

#include "cli/Handlers.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "cli/Session.h"
#include "link/Discovery.h"

namespace {

// Gives the "outcome" field for one probe. No problem means the port answered as the interface.
// The final empty return is reached only for a value outside the listed cases.
QString OutcomeName(const std::optional<TPortProblem> &problem) {
  if (!problem) return QStringLiteral("interface");
  switch (*problem) {
    case TPortProblem::NotFound:
      return QStringLiteral("not-found");
    case TPortProblem::PermissionDenied:
      return QStringLiteral("permission-denied");
    case TPortProblem::InUse:
      return QStringLiteral("in-use");
    case TPortProblem::CannotOpen:
      return QStringLiteral("cannot-open");
    case TPortProblem::NoAnswer:
      return QStringLiteral("no-answer");
    case TPortProblem::NotTheInterface:
      return QStringLiteral("not-the-interface");
  }
  return {};
}

}  // namespace

// Probes every port that PortsToTry lists and does not stop at the first match, because EveryPort
// is passed. It prints one "port" record per probe, in the order the search returns them. The
// progress line is finished before printing so it does not mix with the records.
TExit RunPorts(TCommandRun &run) {
  const QStringList ports = PortsToTry(run.Call.Global, run.Session);
  const TInterfaceSearch search =
      SearchInterface(ports, TSearchExtent::EveryPort,
                      [&run](const QString &port) { run.Progress.show(QStringLiteral("Trying ") + port); });
  run.Progress.finish();
  for (const TPortProbe &probe : search.Probes) {
    // The raw reply is read as Latin-1 and trimmed. It goes into the record as is, and it is the
    // whole message when the probe had no problem, as in "COM3: <reply>".
    const QString reply = QString::fromLatin1(probe.Reply).trimmed();
    const QString message = probe.Problem ? PortProblemText(probe.Port, *probe.Problem, probe.Reply)
                                          : QStringLiteral("%1: %2").arg(probe.Port, reply);
    run.Out.print(TRecord(QStringLiteral("port"))
                      .add(QStringLiteral("port"), probe.Port)
                      .add(QStringLiteral("outcome"), OutcomeName(probe.Problem))
                      .add(QStringLiteral("reply"), reply)
                      .add(QStringLiteral("message"), message)
                      .text(message));
  }
  // An empty PortName means no probe matched. The message tells an empty port list apart from
  // ports that were tried and rejected.
  if (search.PortName.isEmpty())
    return run.Out.fail(TExit::NoInterface, ports.isEmpty() ? QStringLiteral("No serial port to try.")
                                                            : QStringLiteral("No U380-4K interface found."));
  return TExit::Done;
}
