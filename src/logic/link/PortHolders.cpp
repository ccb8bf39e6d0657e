/*
 * Finds the processes holding a device by scanning a proc-style folder. Every numeric subfolder is
 * a process: its fd links are compared with the device path, and its comm file supplies the name.
 * Holders come back sorted by process id, and PortHoldersText joins them into one line.
 */
#include "logic/link/PortHolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The name a process folder's "comm" file gives: one line, the newline taken off.
QString ProgramName(const QString &processFolder) {
  QFile comm(processFolder + QStringLiteral("/comm"));
  if (!comm.open(QIODevice::ReadOnly)) return {};
  // At most 256 bytes are read. An unreadable comm file gives an empty name.
  return QString::fromLocal8Bit(comm.readLine(256)).trimmed();
}

bool HoldsDevice(const QString &processFolder, const QString &device) {
  const QDir descriptors(processFolder + QStringLiteral("/fd"));
  // QDir::System is needed because these links point at devices, sockets and pipes, which are not
  // listed otherwise. An fd folder that cannot be read lists nothing, so the process counts as not
  // holding the device.
  const QStringList links = descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  return std::any_of(links.cbegin(), links.cend(), [&](const QString &link) {
    // The comparison is exact, so device must already be the resolved absolute path.
    return QFile::symLinkTarget(descriptors.filePath(link)) == device;
  });
}

}  // namespace

QList<TPortHolder> PortHoldersIn(const QString &procRoot, const QString &device) {
  QList<TPortHolder> holders;
  const QStringList folders = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString &folder : folders) {
    bool isProcess = false;
    const qint64 processId = folder.toLongLong(&isProcess);
    // Non-numeric folders such as "self", and ids of zero or less, are skipped.
    if (!isProcess || processId <= 0) continue;
    const QString processFolder = procRoot + QLatin1Char('/') + folder;
    if (HoldsDevice(processFolder, device)) holders.append({ProgramName(processFolder), processId});
  }
  // The directory listing's order is not relied on, so the holders are sorted by id.
  std::sort(holders.begin(), holders.end(),
            [](const TPortHolder &a, const TPortHolder &b) { return a.ProcessId < b.ProcessId; });
  return holders;
}

QString PortHoldersText(const QList<TPortHolder> &holders) {
  QStringList texts;
  for (const TPortHolder &holder : holders)
    texts << QStringLiteral("%1 (process %2)")
                 .arg(holder.Program.isEmpty() ? QStringLiteral("a program") : holder.Program)
                 .arg(holder.ProcessId);
  return texts.join(QStringLiteral(", "));
}
