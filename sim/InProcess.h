#pragma once

// The built-in simulator of the U380-4K and its encoder, served inside a front end's
// process on a pseudo-terminal, so the window and the command line can be tried and
// demonstrated without hardware. Both front ends start it through these functions.

#include "sim/PtyServer.h"

#include <QString>
#include <QStringList>
#include <memory>

QStringList SimulatorProfiles();

// Starts the simulator with a slowly turning shaft; firmware ("A.B.C.D") and
// partNumber, when not empty, replace the profile's own. Its port is reached through a
// link whose name stays the same when the simulated cable is pulled and plugged
// again. nullptr, with the reason in error, when it cannot start.
std::unique_ptr<sim::PtyServer> StartSimulation(const QString &profile, QString *error,
                                                const QString &firmware = {}, const QString &partNumber = {});
