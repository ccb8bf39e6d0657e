#pragma once

// The serial ports discovery tries, in the order it tries them, and who holds one
// that is in use.

#include "logic/link/PortHolders.h"

#include <QString>
#include <QStringList>

// The candidate ports of this computer, sorted as text, without duplicates: the USB
// CDC-ACM devices (Linux: sysfs; Windows: the registry's "USBSER" serial devices)
// and the paths listed in the environment variable LUMIVATRA_PORTS, separated by
// the platform's path-list separator.
QStringList CandidatePorts();

// The same from a given sysfs root (its class/tty folder is scanned; an empty root
// scans nothing) and a given LUMIVATRA_PORTS text; no registry is read.
QStringList CandidatePorts(const QString &sysfsRoot, const QString &extraPorts);

// The programs that hold the port open, where the system tells (Linux: the process
// folders this user may read); empty elsewhere. port may be a symbolic link.
QList<TPortHolder> PortHolders(const QString &port);
