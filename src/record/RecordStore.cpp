#include "record/RecordStore.h"

#include "logic/Version.h"
#include "record/RecordExec.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUuid>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// SQLite waits this long for another writer's lock before a statement reports busy;
// RecordExec then retries it.
constexpr int SqliteBusyTimeoutMs = 5000;
constexpr int PostgreSqlConnectTimeoutS = 5;

QString NewConnectionName() {
  static QAtomicInteger<quint32> next;
  return QStringLiteral("lumivatra-record-%1").arg(next.fetchAndAddRelaxed(1));
}

QString OsUserName() {
#ifdef Q_OS_UNIX
  if (const passwd *entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr)
    return QString::fromLocal8Bit(entry->pw_name);
  return qEnvironmentVariable("USER");
#else
  return qEnvironmentVariable("USERNAME");
#endif
}

// The file, or the folder that would hold it, may be written: by the permissions and
// the file system (a read-only mount), as the system checks them for this user.
bool IsWritable(const QString &file) {
  const QFileInfo info(file);
  return info.exists() ? info.isWritable() : QFileInfo(info.absolutePath()).isWritable();
}

QString UtcNow() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

}  // namespace

TRecordContext CurrentRecordContext() {
  return {.Station = QSysInfo::machineHostName(),
          .OsUser = OsUserName(),
          .ProgramVersion = QString::fromLatin1(kFileVersion)};
}

TRecordStore::TRecordStore(TRecordLocation location, TRecordContext context)
    : Place(std::move(location)),
      Context(std::move(context)),
      Kind(Place.Kind == TRecordLocation::TKind::SqliteFile ? TRecordDialect::Sqlite
                                                            : TRecordDialect::PostgreSql),
      ConnectionName(NewConnectionName()) {
  QSqlDatabase::addDatabase(
      Kind == TRecordDialect::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), ConnectionName);
}

TRecordStore::~TRecordStore() {
  Close();
  QSqlDatabase::removeDatabase(ConnectionName);
}

QSqlDatabase TRecordStore::Database() const { return QSqlDatabase::database(ConnectionName, false); }

void TRecordStore::Close() {
  QSqlDatabase db = Database();
  db.close();
  Opened = false;
}

bool TRecordStore::Open(QString *error) {
  if (Opened) return true;
  QSqlDatabase db = Database();
  if (!Connect(error) || !EnsureRecordSchema(db, Kind, error)) {
    Close();
    // SQLite's words for a write-protected file name no cause ("unable to open
    // database file"): the user is told it.
    if (Kind == TRecordDialect::Sqlite && !IsWritable(Place.FilePath))
      *error += QStringLiteral("; the file or its folder is write-protected");
    return false;
  }
  Opened = true;
  return true;
}

bool TRecordStore::Connect(QString *error) {
  QSqlDatabase db = Database();
  if (!db.isValid()) {
    *error =
        QStringLiteral("the %1 driver of Qt SQL is not installed")
            .arg(Kind == TRecordDialect::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"));
    return false;
  }
  if (Kind == TRecordDialect::Sqlite) {
    const QString folder = QFileInfo(Place.FilePath).absolutePath();
    if (!QDir().mkpath(folder)) {
      *error = QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(folder));
      return false;
    }
    db.setDatabaseName(Place.FilePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteBusyTimeoutMs));
  } else {
    db.setHostName(Place.Host);
    if (Place.Port > 0) db.setPort(Place.Port);
    db.setDatabaseName(Place.Database);
    db.setUserName(Place.User);
    db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(PostgreSqlConnectTimeoutS));
  }
  if (!db.open()) {
    *error = RecordErrorText(db.lastError());
    return false;
  }
  if (Kind == TRecordDialect::PostgreSql) return true;
  // WAL: readers never wait for the writer, and a writer's commit is one append.
  // synchronous NORMAL: a commit is not flushed to the disk on its own (FULL costs a
  // flush of several milliseconds each). A committed record survives the program's
  // crash or kill; a power cut may lose the last commits, but only from the end of the
  // log, so a completion is never kept without its start: "done" is never claimed
  // falsely.
  QSqlQuery query(db);
  return ExecRecordStatement(query, QStringLiteral("PRAGMA journal_mode = WAL"), Kind, error) &&
         ExecRecordStatement(query, QStringLiteral("PRAGMA synchronous = NORMAL"), Kind, error);
}

bool TRecordStore::Write(const QString &statement, const TBindings &bindings, int *rowsAffected,
                         QString *error) {
  if (!Open(error)) return false;
  bool written = false;
  {
    QSqlQuery query(Database());
    query.prepare(statement);
    for (const auto &[name, value] : bindings)
      // A null text would be bound as NULL: the columns hold empty texts instead.
      query.bindValue(name, value.typeId() == QMetaType::QString && value.toString().isNull()
                                ? QVariant(QStringLiteral(""))
                                : value);
    written = ExecRecordQuery(query, Kind, error);
    if (written && rowsAffected) *rowsAffected = query.numRowsAffected();
  }
  // The server may be gone: the next operation connects again. (After the query is
  // gone, which would free its statement on the connection.)
  if (!written && Kind == TRecordDialect::PostgreSql) Close();
  return written;
}

std::optional<QString> TRecordStore::Start(const TRecordStart &start, QString *error) {
  const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
  const TRecordedEncoder &encoder = start.Encoder;
  // A retry after a reply that was lost finds its own uid and inserts nothing.
  if (!Write(
          QStringLiteral(
              "INSERT INTO records (uid, started_utc, completed_utc, station, os_user, program_version, "
              "interface_port, interface_version, family, part_number, serial, biss_serial, extended_serial, "
              "firmware, operation, parameters, values_before, values_after, outcome, message) "
              "VALUES (:uid, :started, NULL, :station, :user, :version, :port, :interface, :family, :part, "
              ":serial, :biss, :extended, :firmware, :operation, :parameters, :before, '{}', :outcome, '') "
              "ON CONFLICT (uid) DO NOTHING"),
          {{QStringLiteral(":uid"), uid},
           {QStringLiteral(":started"), UtcNow()},
           {QStringLiteral(":station"), Context.Station},
           {QStringLiteral(":user"), Context.OsUser},
           {QStringLiteral(":version"), Context.ProgramVersion},
           {QStringLiteral(":port"), start.Interface.Port},
           {QStringLiteral(":interface"), start.Interface.Version},
           {QStringLiteral(":family"), int(encoder.Family)},
           {QStringLiteral(":part"), encoder.PartNumber},
           {QStringLiteral(":serial"), encoder.Serial},
           {QStringLiteral(":biss"), BissSerialText(encoder.BissSerial)},
           {QStringLiteral(":extended"), encoder.ExtendedSerial},
           {QStringLiteral(":firmware"), encoder.Firmware},
           {QStringLiteral(":operation"), RecordOperationName(start.Operation)},
           {QStringLiteral(":parameters"), RecordValuesText(start.Parameters)},
           {QStringLiteral(":before"), RecordValuesText(start.Before)},
           {QStringLiteral(":outcome"), RecordOutcomeName(TRecordOutcome::Unfinished)}},
          nullptr, error))
    return std::nullopt;
  return uid;
}

bool TRecordStore::Complete(const QString &uid, const TRecordEnd &end, QString *error) {
  if (end.Outcome == TRecordOutcome::Unfinished) {
    *error = QStringLiteral("a record is completed with its outcome, not as unfinished");
    return false;
  }
  int updated = 0;
  // Only an unfinished record takes an outcome: none is ever changed afterwards.
  if (!Write(QStringLiteral("UPDATE records SET completed_utc = :completed, values_before = :before, "
                            "values_after = :after, outcome = :outcome, message = :message "
                            "WHERE uid = :uid AND outcome = :unfinished"),
             {{QStringLiteral(":completed"), UtcNow()},
              {QStringLiteral(":before"), RecordValuesText(end.Before)},
              {QStringLiteral(":after"), RecordValuesText(end.After)},
              {QStringLiteral(":outcome"), RecordOutcomeName(end.Outcome)},
              {QStringLiteral(":message"), end.Message},
              {QStringLiteral(":uid"), uid},
              {QStringLiteral(":unfinished"), RecordOutcomeName(TRecordOutcome::Unfinished)}},
             &updated, error))
    return false;
  if (updated != 1) {
    *error = QStringLiteral("the record holds no unfinished operation %1").arg(uid);
    return false;
  }
  return true;
}
