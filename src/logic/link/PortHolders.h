#pragma once

// Which programs hold a serial device open, as a Linux process folder (/proc) tells:
// a process holds the device when one of the links in its fd/ folder points at it.
// A folder this user may not read (another user's process) tells nothing, so the
// answer may be empty even for a port that is in use.

#include <QList>
#include <QString>

struct TPortHolder {
  QString Program;  // the process's name ("ModemManager"), empty when unreadable
  qint64 ProcessId = 0;
  bool operator==(const TPortHolder &) const = default;
};

// The holders of device (an absolute path, symbolic links already resolved) found in
// procRoot, in process-id order.
QList<TPortHolder> PortHoldersIn(const QString &procRoot, const QString &device);

// "ModemManager (process 812)", several joined by ", "; empty for none.
QString PortHoldersText(const QList<TPortHolder> &holders);
