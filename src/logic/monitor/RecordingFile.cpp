#include "logic/monitor/RecordingFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Why no file can be created in folder, empty when one can: the only test that also
// holds for read-only mounts and access rules beyond the mode bits.
QString CannotCreateFilesIn(const QString &folder) {
  QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".lumivatra-probe-XXXXXX")));
  return probe.open() ? QString() : probe.errorString();
}

// The system's words for its last error.
QString SystemError() { return QString::fromStdString(std::generic_category().message(errno)); }

bool SyncToDisk(const QFile &file) {
#ifdef Q_OS_WIN
  return _commit(file.handle()) == 0;
#else
  return fsync(file.handle()) == 0;
#endif
}

}  // namespace

TRecordingFolder RecordingFolder(const QString &programFolder, const QString &documentsFolder) {
  const QString programProblem = CannotCreateFilesIn(programFolder);
  if (programProblem.isEmpty()) return {.Path = QDir(programFolder).absolutePath(), .Error = {}};
  const QString folder = QDir(documentsFolder).absoluteFilePath(QStringLiteral("Lumivatra"));
  std::error_code made;
  std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), made);
  const QString documentsProblem =
      made ? QString::fromStdString(made.message()) : CannotCreateFilesIn(folder);
  if (documentsProblem.isEmpty()) return {.Path = folder, .Error = {}};
  return {.Path = folder,
          .Error = QStringLiteral("No folder can take the recording: the program's folder %1 (%2), the "
                                  "documents folder %3 (%4).")
                       .arg(QDir::toNativeSeparators(QDir(programFolder).absolutePath()), programProblem,
                            QDir::toNativeSeparators(folder), documentsProblem)};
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
  pending_.clear();
  pending_.reserve(PendingLimit);
  file_.setFileName(path);
  // Unbuffered: the lines gather here, and a write that fails names its reason (a
  // buffered file that fills the disk half-way through its buffer says "Unknown error").
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
    error_ = file_.errorString();
    return false;
  }
  pending_ = header.toLocal8Bit() + "\r\n";
  if (flushToDisk()) return true;
  file_.close();
  return false;
}

bool TRecordingFile::writeLine(const QString &line) { return writeEncodedLine(line.toLocal8Bit()); }

bool TRecordingFile::writeEncodedLine(QByteArrayView line) {
  if (!file_.isOpen()) {
    if (error_.isEmpty()) error_ = QStringLiteral("no recording file is open");
    return false;
  }
  pending_.append(line);
  pending_.append("\r\n", 2);
  if (pending_.size() >= PendingLimit && !writePending()) return false;
  // A loop that blocks the window keeps the timer from firing: the line flushes.
  const qint64 due = FlushIntervalMs - sinceFlush_.elapsed();
  if (due <= 0) return flushToDisk();
  if (!flushTimer_.isActive()) flushTimer_.start(static_cast<int>(due));
  return error_.isEmpty();
}

bool TRecordingFile::close() {
  if (!file_.isOpen()) return true;
  const bool flushed = flushToDisk();
  file_.close();
  return flushed;
}

bool TRecordingFile::writePending() {
  const char *data = pending_.constData();
  qint64 left = pending_.size();
  while (left > 0) {
    // A write that stops short (the disk filled up) is followed by one that fails
    // and says why.
    const qint64 written = file_.write(data, left);
    if (written <= 0) {
      if (error_.isEmpty()) error_ = file_.errorString();
      pending_.clear();
      return false;
    }
    data += written;
    left -= written;
  }
  pending_.clear();
  return true;
}

bool TRecordingFile::flushToDisk() {
  flushTimer_.stop();
  sinceFlush_.start();
  if (!file_.isOpen()) return false;
  if (!writePending()) return false;
  // The first failure's reason stays: the later ones follow from it.
  if (!SyncToDisk(file_)) {
    if (error_.isEmpty()) error_ = SystemError();
    return false;
  }
  return error_.isEmpty();
}
