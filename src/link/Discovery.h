#pragma once

// Finding the U380-4K among candidate ports, without a window: each port is opened
// at 115200 8N1, emptied of what an earlier session left, and asked "v"; the
// interface is the first whose reply begins with "U380-4K". The window's search and
// the command line's "ports" call the same function and word its outcome themselves.

#include "link/Serial_driver.h"
#include "logic/link/PortHolders.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// One candidate port as the search found it.
struct TPortProbe {
  QString Port;
  std::optional<TPortProblem> Problem;  // nullopt: the interface answered here
  QByteArray Reply;                     // the answer to "v", when the port gave one
  QList<TPortHolder> Holders;           // who holds a port in use, when the system tells
};

struct TInterfaceSearch {
  std::vector<TPortProbe> Probes;  // every port tried, in the order tried
  // The first interface found: its name and its answer to "v" ("U380-4K BiSS C master
  // V1.14"); its port open when the search stopped there, else invalid.
  TPortHandle Port = InvalidPortHandle;
  QString PortName;
  QByteArray Version;
};

enum class TSearchExtent {
  FirstInterface,  // stop at the first interface and keep its port open
  EveryInterface,  // keep the first interface's port open, and try every other candidate too
  EveryPort,       // try every candidate and close every port again
};

// Told the port the search is about to open.
using TPortTrying = std::function<void(const QString &port)>;

// Tries the candidates in order (InterfacePort is left alone).
TInterfaceSearch SearchInterface(const QStringList &candidates,
                                 TSearchExtent extent = TSearchExtent::FirstInterface,
                                 const TPortTrying &trying = {});

// The ports where an interface answered, in the order tried.
QStringList InterfacePorts(const TInterfaceSearch &search);

// Whether a reply to "v" comes from the interface, and whether that interface is the
// old version whose behaviour is faulty.
bool IsInterfaceReply(QByteArrayView reply);
bool IsOldInterfaceVersion(QByteArrayView version);
