#pragma once

// Why a candidate port is not the interface, in the words discovery prints for the
// user, so that a search that finds nothing says what it found instead.

#include "logic/link/PortHolders.h"

#include <QByteArrayView>
#include <QString>

enum class TPortProblem {
  NotFound,          // the path does not exist (any more)
  PermissionDenied,  // this user may not open it
  InUse,             // another program holds it
  CannotOpen,        // it could not be opened or set to 115200 8N1 for another reason
  NoAnswer,          // it did not answer "v" within the reply time-out
  NotTheInterface,   // it answered "v" with something other than "U380-4K..."
};

// "<port>: <why>", with the fix where the user has one to make; reply is what a device
// that is not the interface answered, holders the programs that hold a port in use
// (when the system told them).
QString PortProblemText(const QString &port, TPortProblem problem, QByteArrayView reply = {},
                        const QList<TPortHolder> &holders = {});
