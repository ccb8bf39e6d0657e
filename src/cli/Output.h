#pragma once

// What lumivatra-cli prints. A result is a record: a kind and named values in a fixed
// order. As text a record prints its own lines (or "name: value" lines); with --json
// it prints one JSON object on one line, {"record": kind, ...} with its names as keys
// in the same order, so a script reads every result the same way (JSON Lines). Notes
// and errors go to stderr; with --json an error is also a record on stdout.

#include "cli/Exit.h"

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class QIODevice;

class TRecord {
 public:
  explicit TRecord(QString kind) : Kind_(std::move(kind)) {}

  TRecord &add(const QString &name, const QJsonValue &value);
  // The lines text output prints instead of "name: value" lines.
  TRecord &text(const QString &lines);

  const QString &kind() const { return Kind_; }
  // The values by name, as the production record keeps them.
  QVariantMap values() const;
  // One line of JSON, without its line end.
  QByteArray json() const;
  // The text lines with their line ends.
  QString plainText() const;

 private:
  QString Kind_;
  QList<QPair<QString, QJsonValue>> Values_;
  std::optional<QString> Text_;
};

class TOutput {
 public:
  TOutput(QIODevice &out, QIODevice &err, bool json, bool quiet)
      : Out_(out), Err_(err), Json_(json), Quiet_(quiet) {}

  bool json() const { return Json_; }
  bool quiet() const { return Quiet_; }

  void print(const TRecord &record);
  // A note for the person watching (what is about to happen, a warning); none with --quiet.
  void note(const QString &text);
  // A warning that --quiet does not silence (the production record is not written).
  void warn(const QString &text);
  // Says why the command ends with status and gives status. Always on stderr; with
  // --json also as {"record":"error","status":N,"message":...} on stdout.
  TExit fail(TExit status, const QString &message);

  // What the user was shown last: the last result printed, the last failure told.
  const std::optional<TRecord> &lastResult() const { return LastResult_; }
  const QString &lastFailure() const { return LastFailure_; }

 private:
  void write(QIODevice &device, const QByteArray &bytes);

  QIODevice &Out_;
  QIODevice &Err_;
  bool Json_;
  bool Quiet_;
  std::optional<TRecord> LastResult_;
  QString LastFailure_;
};

// A list of texts as a JSON array.
QJsonValue JsonTexts(const QStringList &texts);

// A text of the window's reports with the terminal's line ends ("\r\n" made "\n").
QString PlainText(QString text);
