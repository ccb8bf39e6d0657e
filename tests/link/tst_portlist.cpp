// The candidate ports: CDC-ACM devices found in a fake sysfs tree and the paths of
// LUMIVATRA_PORTS, sorted as text without duplicates.

#include "link/PortList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks CandidatePorts against a fake sysfs tree built once in a temporary directory. In that
// tree, each class/tty entry links to a device folder, and each device may link to a named driver
// folder. Only entries whose driver is cdc_acm should come back, as /dev paths. These are merged
// with the extra paths given as one list-separated string, sorted as text, and returned without
// repeats.
class TestPortList : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir sysfs;

  // class/tty/<name>/device/driver -> a driver folder called driverName
  void addTty(const QString &name, const QString &driverName) {
    // The driver folder is created even for an empty driverName, but then no link points to it, as
    // for ttyS0.
    const QString driverFolder = sysfs.filePath(QStringLiteral("bus/drivers/") + driverName);
    QVERIFY(QDir().mkpath(driverFolder));
    const QString device = sysfs.filePath(QStringLiteral("devices/") + name);
    QVERIFY(QDir().mkpath(device));
    if (!driverName.isEmpty()) QVERIFY(QFile::link(driverFolder, device + QStringLiteral("/driver")));
    QVERIFY(QDir().mkpath(sysfs.filePath(QStringLiteral("class/tty"))));
    const QString entry = sysfs.filePath(QStringLiteral("class/tty/") + name);
    QVERIFY(QDir().mkpath(entry));
    QVERIFY(QFile::link(device, entry + QStringLiteral("/device")));
  }

 private slots:
  void initTestCase() {
    QVERIFY(sysfs.isValid());
    addTty(QStringLiteral("ttyACM1"), QStringLiteral("cdc_acm"));
    addTty(QStringLiteral("ttyACM10"), QStringLiteral("cdc_acm"));
    addTty(QStringLiteral("ttyUSB0"), QStringLiteral("ftdi_sio"));
    addTty(QStringLiteral("ttyS0"), QString());  // no driver link at all
  }

  void candidates_data() {
    const QString separator = QDir::listSeparator();
    QTest::addColumn<bool>("withSysfs");
    QTest::addColumn<QString>("extraPorts");
    QTest::addColumn<QStringList>("ports");
    QTest::newRow("only CDC-ACM devices, sorted as text")
        << true << QString() << QStringList{"/dev/ttyACM1", "/dev/ttyACM10"};
    QTest::newRow("extra paths merged without duplicates")
        << true << "/tmp/sim" + separator + "/dev/ttyACM1" + separator + separator + "/dev/a"
        << QStringList{"/dev/a", "/dev/ttyACM1", "/dev/ttyACM10", "/tmp/sim"};
    // An empty sysfs path means no devices are looked up, so only the extra paths are returned.
    QTest::newRow("no sysfs") << false << "/tmp/b" + separator + "/tmp/a" << QStringList{"/tmp/a", "/tmp/b"};
  }
  void candidates() {
    QFETCH(bool, withSysfs);
    QFETCH(QString, extraPorts);
    QFETCH(QStringList, ports);
    QCOMPARE(CandidatePorts(withSysfs ? sysfs.path() : QString(), extraPorts), ports);
  }

  void missingTreeGivesNoDevices() {
    QCOMPARE(CandidatePorts(sysfs.filePath(QStringLiteral("nothing")), QString()), QStringList{});
  }

  void environmentVariableIsRead() {
    qputenv("LUMIVATRA_PORTS", "/tmp/lumivatra-test-port");
    // With no arguments this reads the real system's tree as well, so the test checks only that
    // the variable's path is among the results.
    const QStringList ports = CandidatePorts();
    qunsetenv("LUMIVATRA_PORTS");
    QVERIFY(ports.contains(QStringLiteral("/tmp/lumivatra-test-port")));
  }
};

QTEST_GUILESS_MAIN(TestPortList)
#include "tst_portlist.moc"
