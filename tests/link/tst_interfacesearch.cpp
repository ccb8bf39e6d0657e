// The interface search without a window: every candidate port's outcome, the port
// kept open for the interface found first, and the "every port" survey that closes
// them all again.

#include "link/Discovery.h"
#include "sim/PtyServer.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

struct TSimulatedPort {
  explicit TSimulatedPort(sim::Faults faults = {})
      : server(sim::Options{
            .profile = "nivux", .linkPath = directory.filePath("u380").toStdString(), .faults = faults}) {
    // Stops the whole run at once, because no test here can go on without its port.
    if (!server.start()) qFatal("simulator did not start");
  }
  QString path() const { return QString::fromStdString(server.portPath()); }
  // Declared before server because members are built in declaration order, and the server's
  // initializer already uses this directory's path.
  QTemporaryDir directory;
  sim::PtyServer server;
};

}  // namespace

class TestInterfaceSearch : public QObject {
  Q_OBJECT

 private slots:
  // 300 ms keeps the probes of silent or garbage-sending ports short.
  void init() { ReplyTimeoutMs = 300; }

  void everyPortTriedUntilTheInterface() {
    // Answers every request with garbage, so the port replies, but not as the interface.
    TSimulatedPort stranger(sim::Faults{.garbageProbability = 1.0});
    TSimulatedPort interface;
    TSimulatedPort later;
    const QString missing = QStringLiteral("/nonexistent/ttyACM9");
    QStringList tried;
    TInterfaceSearch search =
        SearchInterface({missing, stranger.path(), interface.path(), later.path()},
                        TSearchExtent::FirstInterface, [&](const QString &port) { tried << port; });
    // FirstInterface stops at the first port that answers as the interface, so later is never
    // tried and gets no probe.
    QCOMPARE(tried, (QStringList{missing, stranger.path(), interface.path()}));
    QCOMPARE(search.Probes.size(), std::size_t(3));
    // A missing path is NotFound, the stranger's reply is kept with its probe, and the interface's
    // probe has no problem.
    QCOMPARE(search.Probes[0].Problem, std::optional(TPortProblem::NotFound));
    QCOMPARE(search.Probes[1].Problem, std::optional(TPortProblem::NotTheInterface));
    QVERIFY(!search.Probes[1].Reply.isEmpty());
    QCOMPARE(search.Probes[2].Problem, std::nullopt);
    QVERIFY(search.Port != InvalidPortHandle);
    QCOMPARE(search.PortName, interface.path());
    QVERIFY(search.Version.startsWith("U380-4K"));

    // The port stays open for the caller: another program cannot have it.
    TPortProblem problem{};
    QCOMPARE(OpenPort(interface.path(), &problem), InvalidPortHandle);
    QCOMPARE(problem, TPortProblem::InUse);
    ClosePort(search.Port);
  }

  void surveyClosesEveryPort() {
    TSimulatedPort first;
    TSimulatedPort silent(sim::Faults{.dropProbability = 1.0});
    // EveryPort probes all the ports but leaves none of them open. PortName still names the first
    // interface found.
    TInterfaceSearch search = SearchInterface({first.path(), silent.path()}, TSearchExtent::EveryPort);
    QCOMPARE(search.Probes.size(), std::size_t(2));
    QCOMPARE(search.Probes[0].Problem, std::nullopt);
    QCOMPARE(search.Probes[1].Problem, std::optional(TPortProblem::NoAnswer));
    QCOMPARE(search.Port, InvalidPortHandle);
    QCOMPARE(search.PortName, first.path());
    TPortHandle again = OpenPort(first.path());
    QVERIFY(again != InvalidPortHandle);
    ClosePort(again);
  }

  void portHeldByAnotherProgramIsInUse() {
    TSimulatedPort interface;
    TPortHandle holder = OpenPort(interface.path());
    QVERIFY(holder != InvalidPortHandle);
    const TInterfaceSearch search = SearchInterface({interface.path()});
    // The search cannot open a port another handle holds, so it reports InUse and lists the
    // holders. Here the only holder is this test process.
    QCOMPARE(search.Probes.front().Problem, std::optional(TPortProblem::InUse));
    // This process holds it, and the system says so.
    const QList<TPortHolder> holders = search.Probes.front().Holders;
    QCOMPARE(holders.size(), 1);
    QCOMPARE(holders.front().ProcessId, QCoreApplication::applicationPid());
    // The system keeps the program's first 15 characters.
    QCOMPARE(holders.front().Program, QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15));
    // A port held elsewhere is never handed back as the found interface.
    QCOMPARE(search.Port, InvalidPortHandle);
    ClosePort(holder);
  }

  // Every interface is found, the first kept open, the others closed again, so the
  // user can choose another.
  void everyInterfaceKeepsTheFirst() {
    TSimulatedPort first;
    TSimulatedPort silent(sim::Faults{.dropProbability = 1.0});
    TSimulatedPort second;
    TInterfaceSearch search =
        SearchInterface({first.path(), silent.path(), second.path()}, TSearchExtent::EveryInterface);
    // InterfacePorts lists only the ports whose probe found the interface, so the silent port is
    // left out.
    QCOMPARE(InterfacePorts(search), (QStringList{first.path(), second.path()}));
    QCOMPARE(search.PortName, first.path());
    QVERIFY(search.Port != InvalidPortHandle);
    // The first port stays held by the search, while the second was closed again and can be
    // reopened.
    QCOMPARE(OpenPort(first.path()), InvalidPortHandle);
    TPortHandle again = OpenPort(second.path());
    QVERIFY(again != InvalidPortHandle);
    ClosePort(again);
    ClosePort(search.Port);
  }

  void interfaceRepliesAreRecognised_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("interface");
    QTest::addColumn<bool>("old");
    QTest::newRow("current") << QByteArray("U380-4K BiSS C master V1.14") << true << false;
    // V0.02 counts as an old version, and V1.14 does not.
    QTest::newRow("old version") << QByteArray("U380-4K BiSS C master V0.02") << true << true;
    QTest::newRow("another device") << QByteArray("OK") << false << false;
    // The model name must begin the reply. Found later in the reply, it does not count.
    QTest::newRow("model in the middle") << QByteArray("my U380-4K") << false << false;
  }
  void interfaceRepliesAreRecognised() {
    QFETCH(QByteArray, reply);
    QTEST(IsInterfaceReply(reply), "interface");
    QTEST(IsOldInterfaceVersion(reply), "old");
  }
};

QTEST_GUILESS_MAIN(TestInterfaceSearch)
#include "tst_interfacesearch.moc"
