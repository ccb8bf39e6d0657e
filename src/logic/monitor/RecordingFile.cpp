#include "logic/monitor/RecordingFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Whether a file can be created in folder: the only test that also holds for
// read-only mounts and access rules beyond the mode bits.
bool CanCreateFilesIn(const QString &folder) {
  QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".lumivatra-probe-XXXXXX")));
  return probe.open();
}

bool SyncToDisk(const QFile &file) {
#ifdef Q_OS_WIN
  return _commit(file.handle()) == 0;
#else
  return fsync(file.handle()) == 0;
#endif
}

}  // namespace

QString RecordingFolder(const QString &programFolder, const QString &documentsFolder) {
  if (CanCreateFilesIn(programFolder)) return QDir(programFolder).absolutePath();
  QDir documents(documentsFolder);
  documents.mkpath(QStringLiteral("Lumivatra"));
  return documents.absoluteFilePath(QStringLiteral("Lumivatra"));
}

QString FreeRecordingPath(const QString &folder, const QString &fileName) {
  const QDir dir(folder);
  QString path = dir.absoluteFilePath(fileName);
  const QFileInfo name(fileName);
  for (int copy = 2; QFileInfo::exists(path); ++copy)
    path = dir.absoluteFilePath(
        QStringLiteral("%1_%2.%3").arg(name.completeBaseName()).arg(copy).arg(name.suffix()));
  return path;
}

TRecordingFile::TRecordingFile(QObject *parent) : QObject(parent) {
  flushTimer_.setSingleShot(true);
  connect(&flushTimer_, &QTimer::timeout, this, [this] { flushToDisk(); });
}

TRecordingFile::~TRecordingFile() { close(); }

bool TRecordingFile::create(const QString &path, const QString &header) {
  close();
  error_.clear();
  file_.setFileName(path);
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    error_ = file_.errorString();
    return false;
  }
  if (write(header.toLocal8Bit() + "\r\n") && flushToDisk()) return true;
  file_.close();
  return false;
}

bool TRecordingFile::writeLine(const QString &line) {
  QByteArray bytes = line.toLocal8Bit();
  bytes.append("\r\n", 2);
  if (!write(bytes)) return false;
  const qint64 due = FlushIntervalMs - sinceFlush_.elapsed();
  if (due <= 0) return flushToDisk();
  if (!flushTimer_.isActive()) flushTimer_.start(static_cast<int>(due));
  return error_.isEmpty();
}

void TRecordingFile::close() {
  if (!file_.isOpen()) return;
  flushToDisk();
  file_.close();
}

bool TRecordingFile::write(const QByteArray &bytes) {
  if (!file_.isOpen()) {
    error_ = QStringLiteral("no recording file is open");
    return false;
  }
  if (file_.write(bytes) == bytes.size()) return true;
  error_ = file_.errorString();
  return false;
}

bool TRecordingFile::flushToDisk() {
  flushTimer_.stop();
  sinceFlush_.start();
  if (!file_.isOpen()) return false;
  if (!file_.flush() || !SyncToDisk(file_)) {
    if (error_.isEmpty()) error_ = file_.errorString();
    return false;
  }
  return true;
}
