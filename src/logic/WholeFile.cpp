/*
 * Writes files through QSaveFile, which replaces the target only on commit, and words what a page
 * shows after a save or a failed one, with the absolute path in native separators.
 */
#include "logic/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString FullPath(const QString &fileName) {
  return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

}  // namespace

bool WriteFileWhole(const QString &fileName, const QByteArray &data, QString *error) {
  QSaveFile file(fileName);
  // A short write also fails, before commit is reached.
  if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit()) return true;
  *error = file.errorString();
  return false;
}

QString SavedFileText(const QString &fileName, const QString &incomplete) {
  const QString saved = QStringLiteral("Saved to ") + FullPath(fileName);
  return incomplete.isEmpty() ? saved : saved + QStringLiteral("\r\nIncomplete: ") + incomplete;
}

QString NotSavedFileText(const QString &fileName, const QString &reason) {
  if (fileName.isEmpty()) return QStringLiteral("Not saved: ") + reason;
  return QStringLiteral("Not saved to %1: %2").arg(FullPath(fileName), reason);
}
