/*
 * Probes candidate ports for the interface. Each port is opened, purged and sent "v", and a reply
 * starting with the interface's name marks an interface. Every tried port leaves one probe, whose
 * Problem is empty only where the interface answered. The search extent decides whether the first
 * interface's port stays open and whether the search goes on. InterfacePorts then lists the ports
 * whose probe has no problem.
 */
#include "link/Discovery.h"

#include "link/PortList.h"

bool IsInterfaceReply(QByteArrayView reply) { return reply.startsWith("U380-4K"); }

bool IsOldInterfaceVersion(QByteArrayView version) { return version.contains("0.02"); }

TInterfaceSearch SearchInterface(const QStringList &candidates, TSearchExtent extent,
                                 const TPortTrying &trying) {
  TInterfaceSearch search;
  for (const QString &candidate : candidates) {
    if (trying) trying(candidate);
    TPortProbe probe{.Port = candidate, .Problem = TPortProblem::CannotOpen, .Reply = {}, .Holders = {}};
    TPortProblem problem = TPortProblem::CannotOpen;
    TPortHandle port = OpenPort(candidate, &problem);
    if (port == InvalidPortHandle) {
      probe.Problem = problem;
      // The processes holding a port are looked up only when opening failed because the port is in
      // use; other failures leave Holders empty.
      if (problem == TPortProblem::InUse) probe.Holders = PortHolders(candidate);
      search.Probes.push_back(probe);
      continue;
    }
    // A reply an earlier session left unread would answer "v" and shift every later
    // reply by one.
    PurgePort(port);
    const qint32 status = Transact(port, QByteArrayLiteral("v"), 0, probe.Reply);
    if (status == TransactOk && IsInterfaceReply(probe.Reply)) {
      probe.Problem.reset();
      search.Probes.push_back(probe);
      // Only the first interface found fills PortName and Version; a later interface still gets a
      // problem-free probe, but its port is closed below.
      if (search.PortName.isEmpty()) {
        search.PortName = candidate;
        search.Version = probe.Reply;
        if (extent != TSearchExtent::EveryPort) {
          search.Port = port;
          // With FirstInterface the search returns here with the port open. With EveryInterface
          // the continue skips the close, so the port stays open in search.Port while the other
          // candidates are tried.
          if (extent == TSearchExtent::FirstInterface) return search;
          continue;
        }
      }
    } else {
      // A reply that arrived but does not begin with the interface's name counts as another
      // device; a failed exchange counts as no answer.
      probe.Problem = status == TransactOk ? TPortProblem::NotTheInterface : TPortProblem::NoAnswer;
      search.Probes.push_back(probe);
    }
    ClosePort(port);
  }
  return search;
}

QStringList InterfacePorts(const TInterfaceSearch &search) {
  QStringList ports;
  for (const TPortProbe &probe : search.Probes)
    if (!probe.Problem) ports << probe.Port;
  return ports;
}
