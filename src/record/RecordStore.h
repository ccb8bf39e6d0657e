#pragma once

// The production record's database: one connection of this process to an SQLite file
// or a PostgreSQL server. A record is inserted as "unfinished" before the operation
// writes to the encoder and updated with its outcome afterwards, each in a transaction
// of its own, so a program killed in between leaves "unfinished" and never "done".
//
// SQLite runs in WAL mode with a busy timeout, and every statement is retried while
// another process holds the lock (record/RecordExec.h): many programs may write one
// file at once. Each record carries a unique id made by its writer, so a statement
// run again after a lost reply cannot record an operation twice.

#include "record/RecordLocation.h"
#include "record/RecordSchema.h"
#include "record/RecordTypes.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// Who runs the operations of this process.
struct TRecordContext {
  QString Station{};         // the host name
  QString OsUser{};          // the operating-system user
  QString ProgramVersion{};  // the program's file version
};
TRecordContext CurrentRecordContext();

class TRecordStore {
 public:
  explicit TRecordStore(TRecordLocation location, TRecordContext context = CurrentRecordContext());
  ~TRecordStore();
  TRecordStore(const TRecordStore &) = delete;
  TRecordStore &operator=(const TRecordStore &) = delete;

  const TRecordLocation &Location() const { return Place; }
  TRecordDialect Dialect() const { return Kind; }

  // Connects, creating the file's folder, the database's schema or bringing it up to
  // date, unless connected already. False with the reason in error.
  bool Open(QString *error);
  bool IsOpen() const { return Opened; }
  // Drops the connection; the next Open connects again.
  void Close();

  // Inserts the record as unfinished and gives its id, or nullopt with the reason.
  std::optional<QString> Start(const TRecordStart &start, QString *error);
  // Sets the outcome of the unfinished record uid. False with the reason when it could
  // not be written, or when no unfinished record of that id exists.
  bool Complete(const QString &uid, const TRecordEnd &end, QString *error);

  // The connection, open or not, for queries over the records.
  QSqlDatabase Database() const;

 private:
  using TBindings = QList<std::pair<QString, QVariant>>;
  bool Connect(QString *error);
  // Runs one statement in a transaction of its own, the values bound to its
  // placeholders; rowsAffected, unless null, takes how many records it changed.
  bool Write(const QString &statement, const TBindings &bindings, int *rowsAffected, QString *error);

  TRecordLocation Place;
  TRecordContext Context;
  TRecordDialect Kind;
  QString ConnectionName;
  bool Opened = false;
};
