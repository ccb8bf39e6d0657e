#pragma once

// Where recordings go and the open recording itself: a text file written line by line
// in CR LF, whose lines reach the disk within about a second, so that a crash or a
// power loss during a long recording costs at most its last second.

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

// The program's folder when a file can be created there; an installed program's
// folder is write-protected, so otherwise a "Lumivatra" folder in the documents
// folder (created when missing). When neither can take a file, Error names both
// folders with the system's reason for each.
struct TRecordingFolder {
  QString Path;
  QString Error;
};
TRecordingFolder RecordingFolder(const QString &programFolder, const QString &documentsFolder);

// folder + fileName, or, when such a file exists (one started in the same second),
// the name with "_2" (then "_3", ...) before its extension, so nothing is overwritten.
QString FreeRecordingPath(const QString &folder, const QString &fileName);

class TRecordingFile : public QObject {
  Q_OBJECT

 public:
  // Lines older than this are on the disk.
  static constexpr int FlushIntervalMs = 1000;

  explicit TRecordingFile(QObject *parent = nullptr);
  ~TRecordingFile() override;

  // Creates the file at path (the caller chose a free name) with its header line.
  bool create(const QString &path, const QString &header);
  // Appends the line and CR LF; false when the file could not be written (now or at
  // the last flush), see errorString. The bytes are in the system's 8-bit code page.
  bool writeLine(const QString &line);
  bool writeEncodedLine(QByteArrayView line);
  // Writes everything out and closes; nothing happens when no file is open. False when
  // the last lines could not be written, see errorString.
  bool close();

  bool isOpen() const { return file_.isOpen(); }
  QString path() const { return file_.fileName(); }
  QString errorString() const { return error_; }

 private:
  // Lines gather up to this many bytes between two flushes.
  static constexpr qsizetype PendingLimit = 64 * 1024;

  // The lines gathered into the file.
  bool writePending();
  // The lines so far into the file and onto the disk.
  bool flushToDisk();

  QFile file_;
  QByteArray pending_;
  QElapsedTimer sinceFlush_;
  // Flushes lines that no later line pushes out, e.g. when the loop stalls; a loop
  // that blocks the window flushes from writeLine instead.
  QTimer flushTimer_;
  QString error_;
};
