// The lumivatra program itself, run as a process: its command line, how it ends, and
// what it tells on the terminal. The simulator serves the interface from this process.

#include "link/Serial_driver.h"
#include "sim/PtyServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int ProgramTimeoutMs = 60000;

// The program with its own environment: headless, only the given port to search, and
// a state folder of its own for its run logs.
struct TProgram {
  explicit TProgram(const QString &port) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LUMIVATRA_PORTS"), port);
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    process.setProcessEnvironment(environment);
    process.setProgram(QStringLiteral(LUMIVATRA_PROGRAM));
  }
  // Runs to its end; false when it did not end in time.
  bool run(const QStringList &arguments) {
    process.setArguments(arguments);
    process.start();
    return process.waitForFinished(ProgramTimeoutMs);
  }
  QString output() { return QString::fromLocal8Bit(process.readAllStandardOutput()); }
  QString errors() { return QString::fromLocal8Bit(process.readAllStandardError()); }
  QStringList runLogs() const {
    return QDir(state.filePath(QStringLiteral("lumivatra"))).entryList({"*.log"}, QDir::Files);
  }

  QTemporaryDir state;
  QProcess process;
};

QString FileText(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The simulated interface behind a link of its own name.
struct TInterface {
  explicit TInterface(const std::string &profile)
      : server(sim::Options{.profile = profile,
                            .linkPath = directory.filePath("lumivatra-u380").toStdString()}) {
    if (!server.start()) qFatal("the simulator could not start");
  }
  QString port() const { return QString::fromStdString(server.portPath()); }

  // Whether the port is free for the next program: not left in exclusive mode (which
  // keeps every other user out) and openable.
  bool isFree() const {
    const int descriptor = ::open(server.ptyPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) return false;
    int exclusive = 0;
    const bool notExclusive = ::ioctl(descriptor, TIOCGEXCL, &exclusive) == 0 && exclusive == 0;
    ::close(descriptor);
    TPortHandle handle = OpenPort(port());
    const bool opens = handle != InvalidPortHandle;
    ClosePort(handle);
    return notExclusive && opens;
  }

  QTemporaryDir directory;
  sim::PtyServer server;
};

}  // namespace

class TestProgram : public QObject {
  Q_OBJECT

 private slots:
  void versionIsPrinted() {
    TProgram program(QStringLiteral("/nonexistent/port"));
    QVERIFY(program.run({"--version"}));
    QCOMPARE(program.process.exitCode(), 0);
    QVERIFY(program.output().startsWith(QLatin1String("Lumivatra for U380-4K ")));
  }

  void unknownOptionIsRefusedWithTheUsage_data() {
    QTest::addColumn<QString>("option");
    QTest::newRow("unknown") << "--frobnicate";
    QTest::newRow("misspelt") << "--simulat";
  }
  void unknownOptionIsRefusedWithTheUsage() {
    QFETCH(QString, option);
    TProgram program(QStringLiteral("/nonexistent/port"));
    QVERIFY(program.run({option}));
    QCOMPARE(program.process.exitCode(), 2);
    const QString errors = program.errors();
    QVERIFY(errors.contains(option));
    QVERIFY(errors.contains(QLatin1String("Usage: lumivatra")));
  }

  // The record's location: its default shown by --help, a mistaken one refused before
  // the window opens, and a password in an address never repeated.
  void recordLocationAtTheStart_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");  // LUMIVATRA_RECORD
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    QTest::newRow("default in the help")
        << QStringList{"--help"} << "" << 0 << "/xdg-data/Lumivatra/lumivatra-record.sqlite";
    QTest::newRow("password in the option")
        << QStringList{"--record", "postgresql://line:s3cret@db/production"} << "" << 2 << "holds a password";
    QTest::newRow("password in the environment")
        << QStringList{} << "postgresql://line:s3cret@db/production" << 2 << "holds a password";
    QTest::newRow("option without a location") << QStringList{"--record"} << "" << 2 << "--record needs";
  }
  void recordLocationAtTheStart() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(int, status);
    QFETCH(QString, told);
    TProgram program(QStringLiteral("/nonexistent/port"));
    QProcessEnvironment variables = program.process.processEnvironment();
    variables.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/xdg-data"));
    if (!environment.isEmpty()) variables.insert(QStringLiteral("LUMIVATRA_RECORD"), environment);
    program.process.setProcessEnvironment(variables);
    QVERIFY(program.run(arguments));
    QCOMPARE(program.process.exitCode(), status);
    const QString output = program.output() + program.errors();
    QVERIFY2(output.contains(told), qPrintable(output));
    QVERIFY(!output.contains(QLatin1String("s3cret")));
  }

  // However the program ends, the next one (of any user) can open the interface.
  void portIsFreeAfterTheProgram_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("terminate");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    QTest::newRow("screenshot of an identified encoder") << "nivux" << false << 0 << "Screenshot saved";
    QTest::newRow("--quit-after without an encoder") << "none" << false << 2 << "No encoder was identified";
    QTest::newRow("terminated") << "nivux" << true << 0 << "Interface found";
  }
  void portIsFreeAfterTheProgram() {
    QFETCH(QString, profile);
    QFETCH(bool, terminate);
    QFETCH(int, status);
    QFETCH(QString, told);
    TInterface interface(profile.toStdString());
    TProgram program(interface.port());
    QTemporaryDir shots;
    if (terminate) {
      program.process.start(QStringLiteral(LUMIVATRA_PROGRAM), {});
      QByteArray errors;
      QTRY_VERIFY_WITH_TIMEOUT((errors += program.process.readAllStandardError()).contains("Interface found"),
                               ProgramTimeoutMs);
      program.process.terminate();
      QVERIFY(program.process.waitForFinished(ProgramTimeoutMs));
      QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    } else {
      // The run ends once the encoder is identified; the limit only ends a run without one,
      // so with an encoder it is long enough for a loaded machine.
      const QString limit = status == 0 ? QStringLiteral("20000") : QStringLiteral("3000");
      QVERIFY(program.run({"--screenshot", shots.filePath("shot.png"), "--quit-after", limit}));
      QVERIFY(program.errors().contains(told));
    }
    QCOMPARE(program.process.exitCode(), status);
    QVERIFY(interface.isFree());
  }

  // --port names the one port to search: the interface there is found although
  // LUMIVATRA_PORTS names none.
  void portOptionNamesThePort() {
    TInterface interface("nivux");
    TProgram program(QStringLiteral("/nonexistent/port"));
    QTemporaryDir shots;
    QVERIFY(program.run({"--port", interface.port(), "--screenshot", shots.filePath("shot.png")}));
    QCOMPARE(program.process.exitCode(), 0);
    QVERIFY(program.errors().contains(QLatin1String("Interface found on ") + interface.port()));
  }

  // Each run leaves a log in the state folder, with time stamps; --log-file puts it
  // elsewhere.
  void everyRunIsLogged() {
    TProgram program(QStringLiteral("/nonexistent/port"));
    QTemporaryDir shots;
    QVERIFY(program.run({"--screenshot", shots.filePath("shot.png"), "--quit-after", "500"}));
    const QStringList logs = program.runLogs();
    QCOMPARE(logs.size(), 1);
    const QString log = FileText(program.state.filePath("lumivatra/" + logs.front()));
    static const QRegularExpression stamped(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  /nonexistent/port: not found$"),
        QRegularExpression::MultilineOption);
    QVERIFY2(stamped.match(log).hasMatch(), qPrintable(log));
    QVERIFY(log.contains(QLatin1String("started with: --screenshot")));
    QVERIFY(log.contains(QLatin1String("No interface found")));

    const QString elsewhere = program.state.filePath("elsewhere/run.log");
    QVERIFY(program.run(
        {"--log-file", elsewhere, "--screenshot", shots.filePath("shot.png"), "--quit-after", "500"}));
    QVERIFY(FileText(elsewhere).contains(QLatin1String("/nonexistent/port: not found")));
    QCOMPARE(program.runLogs(), logs);
  }

  void screenshotRunTellsWhatWasMissing() {
    QTemporaryDir shots;
    TProgram program(QStringLiteral("/nonexistent/port"));
    QVERIFY(program.run({"--screenshot", shots.filePath("shot.png"), "--quit-after", "1000"}));
    QCOMPARE(program.process.exitCode(), 3);
    const QString errors = program.errors();
    QVERIFY(errors.contains(QLatin1String("/nonexistent/port: not found")));
    QVERIFY(errors.contains(QLatin1String("No interface found")));
    QVERIFY(!errors.contains(QLatin1String("No encoder was identified")));
  }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
