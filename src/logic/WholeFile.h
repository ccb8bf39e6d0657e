#pragma once

// Files written whole or not at all: the data goes to a temporary file beside the
// target, which replaces the target only once everything was written, so a failure
// or a crash halfway never leaves a cut file nor destroys an older one. Also what a page
// says of a file it saved: the full path, or why it was not saved.

#include <QByteArray>
#include <QString>

// Writes data to fileName whole or not at all: when the write fails, an older file of
// that name stays as it was. False with the reason in error.
bool WriteFileWhole(const QString &fileName, const QByteArray &data, QString *error);

// What a page says once a file was saved: "Saved to " and the full path, then on a line
// of its own why the file is incomplete, when it is.
QString SavedFileText(const QString &fileName, const QString &incomplete = {});
// What it says when a file was not saved: "Not saved to " the full path and the reason;
// without a name (none was chosen), "Not saved: " and the reason.
QString NotSavedFileText(const QString &fileName, const QString &reason);
