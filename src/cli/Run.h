#pragma once

// lumivatra-cli from its arguments to its exit status: help, version and completion
// texts, usage errors, the simulator when asked for, the connection, and the command.

#include "cli/Exit.h"

#include <QStringList>

class QIODevice;

// arguments without the program name; out and err stand for stdout and stderr, and
// errIsTerminal lets progress draw its bar there.
TExit RunCommandLine(const QStringList &arguments, QIODevice &out, QIODevice &err, bool errIsTerminal);
