#pragma once

// Files written whole or not at all: the data goes to a temporary file beside the
// target, which replaces the target only once everything was written, so a failure
// or a crash halfway never leaves a cut file nor destroys an older one.

#include <QByteArray>
#include <QString>

// Writes data to fileName whole or not at all: when the write fails, an older file of
// that name stays as it was. False with the reason in error.
bool WriteFileWhole(const QString &fileName, const QByteArray &data, QString *error);
