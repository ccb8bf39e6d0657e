/*
 * Runs a throwaway PostgreSQL cluster for tests, and start() must come first. start() finds the
 * server programs, picks a run-as account when running as root, and picks a port. It then writes
 * the password files and runs initdb, and resume() launches the server with pg_ctl. stop() and
 * resume() can then cycle the same cluster on the same port and socket folder, with Running
 * guarding against a second stop. Every failure goes through fail(), so error() holds the latest
 * reason.
 */
#pragma once

// A private PostgreSQL server for the record's tests: a cluster in a temporary folder,
// run by an unprivileged user (the "postgres" or "nobody" account when the tests run
// as root), listening on a free loopback port and on a Unix socket in that folder.
// Clients log in as "lumivatra" with a password that reaches libpq only through the
// PGPASSFILE this fixture sets, as a station's would. Stopped when destroyed.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

class TPostgresServer {
 public:
  TPostgresServer() = default;
  ~TPostgresServer() { stop(); }
  TPostgresServer(const TPostgresServer &) = delete;
  TPostgresServer &operator=(const TPostgresServer &) = delete;

  // Creates the cluster and starts it; false with the reason in error().
  bool start() {
    if (!Folder.isValid()) return fail(QStringLiteral("no temporary folder"));
    BinDir = ServerBinDir();
    if (BinDir.isEmpty())
      return fail(QStringLiteral("no PostgreSQL server found (install the Debian package postgresql)"));
    // Only root needs another account; otherwise ServerUid and ServerGid stay 0 and are never
    // used, because RunAsServerUser and GiveToServerUser both check geteuid first.
    if (::geteuid() == 0 && !FindUnprivilegedUser()) return fail(QStringLiteral("no unprivileged user"));
    // The port is fixed here once, so resume() after stop() brings the server back at the same
    // address that tests already hold.
    Port = FreeLoopbackPort();
    if (Port == 0) return fail(QStringLiteral("no free loopback port"));

    const QString passwordFile = Folder.filePath(QStringLiteral("password"));
    // initdb reads this file through --pwfile to set the superuser's password.
    if (!WriteFile(passwordFile, QByteArray(Password) + '\n'))
      return fail(QStringLiteral("cannot write the password file"));
    const QString passFile = Folder.filePath(QStringLiteral("pgpass"));
    // The pattern *:*:*:lumivatra matches any host, port and database for that user.
    if (!WriteFile(passFile,
                   QStringLiteral("*:*:*:lumivatra:%1\n").arg(QString::fromLatin1(Password)).toUtf8()))
      return fail(QStringLiteral("cannot write the pgpass file"));
    // libpq ignores a password file that the group or others can read.
    QFile::setPermissions(passFile, QFile::ReadOwner | QFile::WriteOwner);
    // The variable is set for this whole test process, so every QPSQL connection opened later
    // finds the password without it appearing in an address.
    qputenv("PGPASSFILE", passFile.toLocal8Bit());
    // The folder itself must belong to the server's user so the server can create the data folder,
    // log and socket there. The pgpass file stays with the caller, who is the client.
    if (!GiveToServerUser(Folder.path()) || !GiveToServerUser(passwordFile))
      return fail(QStringLiteral("cannot hand the folder to the server's user"));

    // On failure RunAsServerUser has already filled Error through fail(), so this only returns
    // false.
    if (!RunAsServerUser(QStringLiteral("initdb"),
                         {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QStringLiteral("lumivatra"),
                          QStringLiteral("--auth=scram-sha-256"), QStringLiteral("--pwfile=") + passwordFile,
                          QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C")}))
      return false;
    return resume();
  }

  // Stops a running server (fast: open connections are cut).
  void stop() {
    if (!Running) return;
    // The result is not checked, and Running is cleared either way.
    RunAsServerUser(QStringLiteral("pg_ctl"),
                    {QStringLiteral("stop"), QStringLiteral("-w"), QStringLiteral("-m"),
                     QStringLiteral("fast"), QStringLiteral("-D"), dataDir()});
    Running = false;
  }

  // Starts the stopped server again.
  bool resume() {
    // For example, with Port 5433 this gives "-p 5433 -k <folder> …", which puts the Unix socket
    // inside the temporary folder. Turning fsync off trades durability for test speed.
    const QString options =
        QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(Port).arg(Folder.path());
    if (!RunAsServerUser(QStringLiteral("pg_ctl"),
                         {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-D"), dataDir(),
                          QStringLiteral("-l"), Folder.filePath(QStringLiteral("server.log")),
                          QStringLiteral("-o"), options}))
      return false;
    Running = true;
    return true;
  }

  // A new, empty database; its address for the record.
  QString createDatabase(const QString &name) {
    {
      // This connects over TCP to the maintenance database, with the password coming from
      // PGPASSFILE.
      QSqlDatabase admin =
          QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("postgres-admin"));
      admin.setHostName(QStringLiteral("127.0.0.1"));
      admin.setPort(Port);
      admin.setUserName(QStringLiteral("lumivatra"));
      admin.setDatabaseName(QStringLiteral("postgres"));
      if (!admin.open()) {
        Error = admin.lastError().text();
      } else {
        QSqlQuery query(admin);
        // The name goes into the statement as it is, so it must be a plain identifier such as
        // record_3.
        if (!query.exec(QStringLiteral("CREATE DATABASE ") + name)) Error = query.lastError().text();
        admin.close();
      }
    }
    // The inner block has already destroyed the admin handle, which Qt requires before a named
    // connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("postgres-admin"));
    // The address is returned even on failure, so callers must check error().
    return address(name);
  }

  QString address(const QString &database) const {
    return QStringLiteral("postgresql://lumivatra@127.0.0.1:%1/%2").arg(Port).arg(database);
  }

  const QString &error() const { return Error; }

 private:
  QString dataDir() const { return Folder.filePath(QStringLiteral("data")); }

  // It always returns false, so callers can write return fail(...).
  bool fail(const QString &why) {
    Error = QStringLiteral("The private PostgreSQL server could not be started: ") + why;
    return false;
  }

  // A port the system hands out as free, released again for the server.
  static int FreeLoopbackPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding to port 0, left zero by the value-initialised address, lets the kernel choose a free
    // port, and getsockname reads that port back.
    const bool bound = probe >= 0 &&
                       ::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                       ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    // The probe socket is closed so the server can bind the port itself.
    if (probe >= 0) ::close(probe);
    return bound ? ntohs(address.sin_port) : 0;
  }

  static QString ServerBinDir() {
    QProcess config;
    config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    if (config.waitForFinished(10000)) {
      const QString dir = QString::fromLocal8Bit(config.readAllStandardOutput()).trimmed();
      if (QFile::exists(dir + QStringLiteral("/initdb"))) return dir;
    }
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Versions are sorted numerically in descending order, so with 13 and 16 present, 16 is tried
    // first. A non-numeric name counts as 0 and comes last.
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &version : versions) {
      const QString dir = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
      if (QFile::exists(dir + QStringLiteral("/initdb"))) return dir;
    }
    return {};
  }

  bool FindUnprivilegedUser() {
    // The first account that exists wins, and postgres is preferred over nobody.
    for (const char *name : {"postgres", "nobody"})
      if (const passwd *entry = ::getpwnam(name)) {
        ServerUid = entry->pw_uid;
        ServerGid = entry->pw_gid;
        return true;
      }
    return false;
  }

  bool GiveToServerUser(const QString &path) const {
    if (::geteuid() != 0) return true;
    return ::chown(QFile::encodeName(path).constData(), ServerUid, ServerGid) == 0;
  }

  static bool WriteFile(const QString &path, const QByteArray &data) {
    QFile file(path);
    // A short write counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
  }

  // The server refuses to run as root: as root, its programs run as the server's user.
  bool RunAsServerUser(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString path = BinDir + u'/' + program;
    // setpriv switches the real and effective user and group and drops supplementary groups before
    // running the program.
    if (::geteuid() == 0)
      process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(ServerUid),
                                                           QStringLiteral("--regid=%1").arg(ServerGid),
                                                           QStringLiteral("--clear-groups"), path} +
                                                   arguments);
    else
      process.start(path, arguments);
    // A timeout after 60 seconds, a crash or a nonzero exit all lead to fail() with the last 2000
    // characters of merged output.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0)
      return true;
    return fail(program + QStringLiteral(" failed: ") +
                QString::fromLocal8Bit(process.readAll()).right(2000));
  }

  QTemporaryDir Folder;
  QString BinDir;
  uid_t ServerUid = 0;
  gid_t ServerGid = 0;
  int Port = 0;
  bool Running = false;
  QString Error;
  static constexpr const char *Password = "not-in-any-address";
};
